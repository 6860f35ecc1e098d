#include "app/demos/UiDemo.h"

#include <cstdio>
#include <filesystem>

#include "engine/content/Content.h"
#include "engine/content/Register.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Register.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Register.h"
#include "engine/ui/UiGallery.h"

namespace Demos {

using namespace Engine;

namespace {
int Fail(const std::string& message) {
    std::fprintf(stderr, "tarn: %s\n", message.c_str());
    return 1;
}
}  // namespace

int RunUi(const DemoOptions& o) {
    RegisterContentComponents();
    RegisterRenderComponents();
    RegisterUiComponents();

    std::string root = o.contentDir.empty() ? std::string(TARN_SOURCE_DIR) + "/content" : o.contentDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(root + "/ui", ec)) return Fail("the UI content is missing: " + root + "/ui");
    if (o.screenshotFrame < 1) return Fail("--screenshot-frame must be 1 or more");

    RuntimeOptions ro;
    ro.contentPath = root;
    ro.screenWidth = o.width;
    ro.screenHeight = o.height;
    Runtime rt(ro);
    // The sample is built in code: an empty first scene, then the content for assets by address.
    rt.StartFirstScene("UiDemo");
    Content::Install(rt, root);

    std::string error;
    std::unique_ptr<Surface> surface;
    WindowSurface* window = nullptr;
    if (o.headless) {
        surface = Graphics::OpenOffscreen(rt, {o.width, o.height, 4}, error);
        if (!surface) return Fail("cannot draw offscreen: " + error);
    } else {
        auto w = Graphics::OpenWindow(rt, {"Tarn - UI demo", o.width, o.height, 4, true, true}, error);
        if (!w) return Fail(error + "; use --headless to run without one");
        window = w.get();
        surface = std::move(w);
    }
    auto* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.2f, 0.26f, 0.37f, 1});
    UI::UiGallery gallery = UI::UiGallery::Build(root, cam);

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

    long frame = 0;
    rt.AddSystem(FramePhase::EndOfFrame, 0, [&] { requestShot(++frame + 1); });
    requestShot(1);
    Graphics::LoopOptions loop;
    loop.maxFrames = o.frames.value_or(-1);
    Graphics::RunWindowLoop(rt, *window, loop);
    return rt.exitCode;
}

}  // namespace Demos
