#include "engine/render/Graphics.h"

#include <chrono>
#include <thread>

#include "engine/core/Runtime.h"

namespace Engine::Graphics {

std::unique_ptr<WindowSurface> OpenWindow(Runtime& rt, const WindowOptions& options, std::string& error) {
    auto w = WindowSurface::Create(options, error);
    if (w) w->AttachTo(rt);
    return w;
}

std::unique_ptr<OffscreenSurface> OpenOffscreen(Runtime& rt, const OffscreenOptions& options, std::string& error) {
    auto s = OffscreenSurface::Create(options, error);
    if (s) s->AttachTo(rt);
    return s;
}

long RunWindowLoop(Runtime& rt, WindowSurface& window, const LoopOptions& o) {
    using Clock = std::chrono::steady_clock;
    long frames = 0;
    auto last = Clock::now();
    while (!rt.quitRequested && (o.maxFrames < 0 || frames < o.maxFrames)) {
        if (!window.PumpEvents()) break;
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // The first frame has no previous one; it counts as a regular frame.
        if (frames == 0 || dt <= 0) dt = 1.f / 60.f;
        rt.Step(std::min(dt, o.maxDeltaTime));
        ++frames;
        int fps = Application::targetFrameRate();
        if (fps > 0) {
            auto budget = std::chrono::duration<double>(1.0 / fps);
            auto spent = Clock::now() - now;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    return frames;
}

}  // namespace Engine::Graphics
