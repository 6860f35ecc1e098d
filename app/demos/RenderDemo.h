#pragma once
#include "tarn/app/demos/DemoOptions.h"

namespace Demos {

// The render module's sample scene (content/demo/scenes/RenderDemo.json): every built-in shape,
// shapes made of parts, a material swap, moving objects, particle effects and a camera rig that
// blends between two set-ups. In a window until it is closed; headless it writes the screenshot.
// Returns the process exit code.
int RunRender(const DemoOptions& options);

}  // namespace Demos
