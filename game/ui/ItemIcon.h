#pragma once
#include <cstdint>
#include <memory>

#include "tarn/engine/ui/Sprite.h"

namespace Tarn {

// The item configuration's icons for an item type: Icon01 for import lists, Icon02 for the
// player's row. Null (logged) when the configuration has no entry or no such icon for the type.
std::shared_ptr<Engine::Sprite> ItemIcon01(std::int32_t type);
std::shared_ptr<Engine::Sprite> ItemIcon02(std::int32_t type);

}  // namespace Tarn
