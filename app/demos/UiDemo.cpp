/*
 * Shows the widget gallery on a canvas in front of its own camera and returns the process exit
 * code. Nothing is loaded as a scene file: the camera and the gallery are created by code in an
 * empty first scene, so that scene has to be started before either is made. The surface is opened
 * in between, and RunDemoFrames then drives everything without a per-frame callback.
 */
#include "tarn/app/demos/UiDemo.h"

#include "tarn/app/demos/DemoRunner.h"

#include <cstdio>
#include <filesystem>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Register.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/ui/Register.h"
#include "tarn/app/demos/UiGallery.h"

namespace Demos {

using namespace Engine;


int RunUi(const DemoOptions& o) {
    RegisterContentComponents();
    RegisterRenderComponents();
    RegisterUiComponents();

    const std::string& root = o.contentDir;
    std::error_code ec;
    // Checks the ui folder rather than the root, so a content directory without UI art is refused
    // before a runtime is made.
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
    DemoSurface demo;
    if (!OpenDemoSurface(rt, o, "Tarn - UI demo", demo, error)) return Fail(error);
    auto* camGo = GameObject::Create("UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.2f, 0.26f, 0.37f, 1});
    // Kept in a local until the frames have run, because it carries the handle of the
    // immediate-mode window.
    UI::UiGallery gallery = UI::UiGallery::Build(root, cam);

    return RunDemoFrames(rt, o, demo);
}

}  // namespace Demos
