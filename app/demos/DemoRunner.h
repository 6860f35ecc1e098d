#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tarn/app/demos/DemoOptions.h"
#include "tarn/engine/render/Surface.h"
#include "tarn/engine/render/WindowSurface.h"

namespace Engine {
class Runtime;
}

namespace Demos {

// Writes the message for the user and returns the failing exit code.
int Fail(const std::string& message);

// The surface a demo draws into: offscreen when headless, else a window titled `title`.
struct DemoSurface {
    std::unique_ptr<Engine::Surface> surface;
    Engine::WindowSurface* window = nullptr;  // null offscreen
};
bool OpenDemoSurface(Engine::Runtime& rt, const DemoOptions& o, const std::string& title, DemoSurface& out,
                     std::string& error);

// Runs the demo's frames: headless up to the screenshot (or the frame limit), then returns; in a window
// until it is closed. `everyWindowFrame` runs at the end of each window frame. The screenshot of
// frame `o.screenshotFrame` is written if asked for.
int RunDemoFrames(Engine::Runtime& rt, const DemoOptions& o, DemoSurface& s,
                  std::function<void()> everyWindowFrame = {});

}  // namespace Demos
