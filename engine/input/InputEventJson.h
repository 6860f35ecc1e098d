#pragma once
#include <nlohmann/json.hpp>

#include <string>

#include "tarn/engine/input/InputEvents.h"

namespace Engine {

// The JSON form of one raw event, as stored in input recordings:
//   {"t":"pointer","k":"down"|"move"|"up"|"cancel","src":"mouse"|"touch","id":0,"p":[x,y]}
//   {"t":"key","down":true,"key":"Escape","repeat":false}
//   {"t":"text","s":"utf-8 text"}
//   {"t":"wheel","d":[x,y]}
//   {"t":"focus","on":false}
// Numbers are written with enough digits to read back the same float.
nlohmann::json InputEventToJson(const InputEvent& event);
// False with a reason for anything that is not one of the forms above.
bool InputEventFromJson(const nlohmann::json& j, InputEvent& out, std::string& error);

// [x, y] of two finite numbers.
bool ReadVector2(const nlohmann::json& j, Vector2& out);

}  // namespace Engine
