/*
 * Plays a scene from the demo content and returns the process exit code. The component types are
 * registered first, then the runtime is made, the content installed, the surface opened and the
 * scene started, each step resting on the ones before it. A step that is checked and fails leaves
 * through Fail with its message, so the frame loop starts only with a surface and a loaded scene.
 */
#include "tarn/app/demos/RenderDemo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "tarn/app/demos/DemoComponents.h"
#include "tarn/app/demos/DemoRunner.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Register.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Demos {

using namespace Engine;


int RunRender(const DemoOptions& o) {
    RegisterContentComponents();
    RegisterRenderComponents();
    RegisterDemoComponents();

    std::string root = o.contentDir + "/demo";
    std::error_code ec;
    // The error_code overload does not throw: a missing or unreadable path simply counts as no
    // directory.
    if (!std::filesystem::is_directory(root, ec)) return Fail("the demo content is missing: " + root);
    // Frames count from 1. The check also applies to a run in a window.
    if (o.screenshotFrame < 1) return Fail("--screenshot-frame must be 1 or more");

    RuntimeOptions ro;
    ro.contentPath = root;
    ro.screenWidth = o.width;
    ro.screenHeight = o.height;
    Runtime rt(ro);
    // Must come before StartFirstScene below, which looks the scene up by name in this content.
    Content::Install(rt, root);

    std::string error;
    // Declared after rt, so it is destroyed first and the surface goes while the runtime still
    // exists.
    DemoSurface demo;
    if (!OpenDemoSurface(rt, o, "Tarn - render demo", demo, error)) return Fail(error);
    if (!rt.StartFirstScene("RenderDemo")) return Fail("the demo scene could not be loaded");

    auto& render = rt.Service<RenderSystem>();
    // A frame-rate line every few seconds, and in the title, so a run shows how fast it draws.
    using Clock = std::chrono::steady_clock;
    auto windowStart = Clock::now();
    long windowFrames = 0;
    // The callback holds the locals by reference, which works because RunDemoFrames returns before
    // they go out of scope.
    return RunDemoFrames(rt, o, demo, [&] {
        ++windowFrames;
        double seconds = std::chrono::duration<double>(Clock::now() - windowStart).count();
        // Divides by the time really elapsed, not by 3, as the last frame overshoots the mark: 182
        // frames in 3.02 s give 60.3 fps. Both counters then restart, so each line averages its
        // own stretch only.
        if (seconds >= 3.0) {
            double fps = windowFrames / seconds;
            Log::InfoF("Render demo: {:.1f} fps at {}x{} ({} triangles, {} draw calls)", fps, demo.surface->width(),
                       demo.surface->height(), render.triangles(), render.drawCalls());
            // The window pointer is null offscreen. It can be used here because this callback runs
            // for window frames only.
            demo.window->SetTitle(fmt::format("Tarn - render demo - {:.0f} fps", fps));
            windowStart = Clock::now();
            windowFrames = 0;
        }
    });
}

}  // namespace Demos
