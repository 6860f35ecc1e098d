#pragma once
#include <string>

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace QV::detail {

// A copy of a live object tree under `parent` (the scene root when null): names, activity,
// local placement, tags, layers and every registered component with its fields; references
// between objects of the tree point into the copy. Components of unregistered types cannot be
// copied and are left out (one warning each). Null with `error` when the copy cannot be built.
Engine::GameObject* CopyObject(const Engine::GameObject& source, Engine::Transform* parent, std::string& error);

}  // namespace QV::detail
