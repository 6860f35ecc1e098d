/*
 * Creates surfaces, attaches them to a runtime, and runs the frame loop that drives a window.
 */
#include "tarn/engine/render/Graphics.h"

#include "tarn/engine/core/FrameLoop.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine::Graphics {

std::unique_ptr<WindowSurface> OpenWindow(Runtime& rt, const WindowOptions& options, std::string& error) {
    auto w = WindowSurface::Create(options, error);
    // A null surface is returned unattached, leaving the caller to report the error.
    if (w) w->AttachTo(rt);
    return w;
}

std::unique_ptr<OffscreenSurface> OpenOffscreen(Runtime& rt, const OffscreenOptions& options, std::string& error) {
    auto s = OffscreenSurface::Create(options, error);
    if (s) s->AttachTo(rt);
    return s;
}

long RunWindowLoop(Runtime& rt, WindowSurface& window, const LoopOptions& o) {
    FrameLoopOptions options;
    options.maxFrames = o.maxFrames;
    options.maxDeltaTime = o.maxDeltaTime;
    FrameLoop loop(rt, options);
    // Events are pumped ahead of each frame, and the result goes back to the loop.
    loop.beforeFrame = [&window] { return window.PumpEvents(); };
    return loop.Run();
}

}  // namespace Engine::Graphics
