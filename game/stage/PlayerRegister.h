#pragma once

namespace Tarn {

// Registers the player, companion, swipe, item, pile, layout and camera components (and the
// physics, animation and render components their templates use) with the content registry.
void RegisterPlayerComponents();

}  // namespace Tarn
