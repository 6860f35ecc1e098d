#pragma once
#include "tarn/app/demos/DemoOptions.h"

namespace Demos {

// The UI module's sample canvas: every widget with the game's UI art and item icons, rich-text
// colour tags, Japanese labels and an immediate-mode window, on a canvas in front of a UI camera.
// In a window until it is closed (the widgets answer the mouse, touches and the keyboard);
// headless it draws offscreen and writes the screenshot. Returns the process exit code.
int RunUi(const DemoOptions& options);

}  // namespace Demos
