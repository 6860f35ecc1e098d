#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/FrameLoop.h"
#include "tarn/engine/render/OffscreenSurface.h"
#include "tarn/engine/render/WindowSurface.h"

namespace Engine {

class Runtime;

// Opening a surface and attaching it to a runtime: from then on every rt.Step() ends by drawing
// a frame into it. A runtime without a surface draws nothing and pays nothing for rendering.
//
//     Engine::Runtime rt(options);
//     std::string error;
//     auto window = Engine::Graphics::OpenWindow(rt, {}, error);      // or OpenOffscreen(rt, {}, error)
//     if (!window) { fprintf(stderr, "%s\n", error.c_str()); return 1; }
//     Engine::Graphics::RunWindowLoop(rt, *window);
namespace Graphics {

std::unique_ptr<WindowSurface> OpenWindow(Runtime& rt, const WindowOptions& options, std::string& error);
std::unique_ptr<OffscreenSurface> OpenOffscreen(Runtime& rt, const OffscreenOptions& options, std::string& error);

struct LoopOptions {
    long maxFrames = -1;          // stop after this many frames (-1: until closed or quit)
    float maxDeltaTime = FrameLoopOptions{}.maxDeltaTime;  // a long stall counts as this much time
};

// Steps `rt` with the engine's frame loop (real time, see FrameLoop) until the window is closed,
// Application::Quit is called or maxFrames have run. Honours Application::targetFrameRate()
// (otherwise the swap interval paces it). Returns the number of frames run.
long RunWindowLoop(Runtime& rt, WindowSurface& window, const LoopOptions& options = {});

}  // namespace Graphics

}  // namespace Engine
