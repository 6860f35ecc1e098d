#include "app/demos/RenderDemo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/demos/DemoComponents.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/content/Register.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Graphics.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSystem.h"

namespace Demos {

using namespace Engine;

void RegisterDemoComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<DemoSpinner>("DemoSpinner");
    r.Register<DemoBouncer>("DemoBouncer");
    r.Register<DemoMaterialCycler>("DemoMaterialCycler");
    r.Register<DemoEffectPulse>("DemoEffectPulse");
    r.Register<DemoCameraDirector>("DemoCameraDirector");
}

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarn: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RunRender(const DemoOptions& o) {
    RegisterContentComponents();
    RegisterRenderComponents();
    RegisterDemoComponents();

    std::string root = (o.contentDir.empty() ? std::string(TARN_SOURCE_DIR) + "/content" : o.contentDir) + "/demo";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return Fail("the demo content is missing: " + root);
    if (o.screenshotFrame < 1) return Fail("--screenshot-frame must be 1 or more");

    RuntimeOptions ro;
    ro.contentPath = root;
    ro.screenWidth = o.width;
    ro.screenHeight = o.height;
    Runtime rt(ro);
    Content::Install(rt, root);

    std::string error;
    std::unique_ptr<Surface> surface;
    WindowSurface* window = nullptr;
    if (o.headless) {
        surface = Graphics::OpenOffscreen(rt, {o.width, o.height, 4}, error);
        if (!surface) return Fail("cannot draw offscreen: " + error);
    } else {
        auto w = Graphics::OpenWindow(rt, {"Tarn - render demo", o.width, o.height, 4, true, true}, error);
        if (!w) return Fail(error + "; use --headless to run without one");
        window = w.get();
        surface = std::move(w);
    }
    if (!rt.StartFirstScene("RenderDemo")) return Fail("the demo scene could not be loaded");

    auto& render = rt.Service<RenderSystem>();
    bool shotWritten = false;
    auto requestShot = [&](long frame) {
        if (o.screenshotFile.empty() || frame != o.screenshotFrame) return;
        std::string file = o.screenshotFile;
        render.CaptureNextFrame([&shotWritten, file](const Image& img) {
            shotWritten = img.WritePng(file);
            if (shotWritten) Log::InfoF("Screenshot written to {}", file);
        });
    };

    if (o.headless) {
        long last = o.screenshotFile.empty() ? o.frames.value_or(1) : std::max(o.screenshotFrame, o.frames.value_or(0));
        for (long frame = 1; frame <= last && !rt.quitRequested; ++frame) {
            requestShot(frame);
            rt.Step(1.f / 60.f);
        }
        if (!o.screenshotFile.empty() && !shotWritten) return Fail("the screenshot could not be written");
        return rt.exitCode;
    }

    // A frame-rate line every few seconds, and in the title, so a run shows how fast it draws.
    using Clock = std::chrono::steady_clock;
    auto windowStart = Clock::now();
    long windowFrames = 0, frame = 0;
    rt.AddSystem(FramePhase::EndOfFrame, 0, [&] {
        ++frame;
        ++windowFrames;
        requestShot(frame + 1);
        double seconds = std::chrono::duration<double>(Clock::now() - windowStart).count();
        if (seconds >= 3.0) {
            double fps = windowFrames / seconds;
            Log::InfoF("Render demo: {:.1f} fps at {}x{} ({} triangles, {} draw calls)", fps, surface->width(),
                       surface->height(), render.triangles(), render.drawCalls());
            window->SetTitle(fmt::format("Tarn - render demo - {:.0f} fps", fps));
            windowStart = Clock::now();
            windowFrames = 0;
        }
    });
    requestShot(1);
    Graphics::LoopOptions loop;
    loop.maxFrames = o.frames.value_or(-1);
    Graphics::RunWindowLoop(rt, *window, loop);
    return rt.exitCode;
}

}  // namespace Demos
