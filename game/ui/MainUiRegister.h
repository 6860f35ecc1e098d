#pragma once

namespace Tarn {

// Registers the main game UI, the popups, the loading view, the screen fitting and the build
// label with the content registry.
void RegisterMainUiComponents();

}  // namespace Tarn
