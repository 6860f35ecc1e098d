/*
 * Draws real frames into an offscreen surface, reads the pixels back and judges them by counting
 * colours in screen rectangles instead of comparing with a stored picture. Each test opens an
 * Offscreen, sets up its content, steps some frames and only then calls ReadPixels. The first test
 * builds the gallery, taps its button and looks at several widgets; the second draws a single
 * ImGui window. Both write their picture to the build directory, so a failed count can be looked
 * at.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/app/demos/UiGallery.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// A runtime with a surface to draw on. Members are destroyed in reverse order, so the surface goes
// before the runtime it was opened with. The constructor does not report failure itself: a test
// must check surface first and print error if it is null.
struct Offscreen {
    Runtime rt;
    std::unique_ptr<OffscreenSurface> surface;
    std::string error;
    explicit Offscreen(int w, int h) {
        surface = Graphics::OpenOffscreen(rt, {w, h, 4}, error);
        rt.StartFirstScene("Test");
    }
};

Camera* UiCamera(Color background) {
    auto* go = GameObject::Create("UICamera");
    auto* cam = go->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(background);
    return cam;
}

// Corners 0 and 2 lie diagonally opposite, so half their sum is the middle of the rectangle, which
// the camera then maps to screen pixels.
Vector2 ScreenCentre(RectTransform* r, Camera* cam) {
    std::array<Vector3, 4> c;
    r->GetWorldCorners(c);
    return RectTransformUtility::WorldToScreenPoint(cam, (c[0] + c[2]) * 0.5f);
}

// Pixels in a screen rectangle (bottom-left origin) matching a test.
template <class F>
int CountPixels(const Engine::Image& img, int x0, int y0, int x1, int y1, F&& test) {
    // The upper bounds are exclusive and the rectangle is clipped to the image, so one that hangs
    // over an edge is counted in part and never reads outside. A true test result adds 1.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += test(img.At(x, y));
    return n;
}

}  // namespace

TEST(ScreenshotTest, SampleCanvasWithEveryWidgetAndTheGuiWindowDrawsOffscreen) {
    Offscreen o(1280, 720);
    ASSERT_TRUE(o.surface) << o.error;
    Camera* cam = UiCamera({0.2f, 0.26f, 0.37f, 1});
    UiGallery g = UiGallery::Build(std::string(TARN_SOURCE_DIR) + "/content", cam);

    // A tap on the button shows on the label before the picture is taken.
    o.rt.Step(1.f / 60);
    // The same point serves twice: the script taps it, and the pixel checks further down are
    // placed around it.
    Vector2 button = ScreenCentre(g.button->GetComponent<RectTransform>(), cam);
    auto script = ScriptedInput::Create();
    script->Tap(1, button);
    script->Start();
    o.rt.StepFrames(4);
    EXPECT_EQ(g.clicksLabel->text(), "Clicks: 1");
    Engine::Image img = o.rt.Service<RenderSystem>().ReadPixels();
    ASSERT_EQ(img.width, 1280);
    ASSERT_TRUE(img.WritePng(std::string(TARN_BINARY_DIR) + "/ui-gallery.png"));

    // The button face has its light blue tint; its label is dark ink on it.
    Color32 face = img.At(static_cast<int>(button.x) - 90, static_cast<int>(button.y));
    EXPECT_GT(face.b, 200);
    EXPECT_LT(face.r, 190);
    int bx = static_cast<int>(button.x), by = static_cast<int>(button.y);
    EXPECT_GT(CountPixels(img, bx - 60, by - 12, bx + 60, by + 12, [](Color32 c) { return c.r < 90 && c.b < 120; }), 80);

    // The Japanese title is drawn (dark strokes on the light panel).
    Vector2 ja = ScreenCentre(g.japanese->rectTransform(), cam);
    int jx = static_cast<int>(ja.x), jy = static_cast<int>(ja.y);
    int strokes = CountPixels(img, jx - 180, jy - 16, jx + 180, jy + 16, [](Color32 c) { return c.r < 100 && c.g < 100; });
    EXPECT_GT(strokes, 300);

    // The progress bar is filled 37 %: orange at a quarter of its width, none at half.
    RectTransform* bar = g.progress->rectTransform();
    std::array<Vector3, 4> bc;
    bar->GetWorldCorners(bc);
    // lo is the lower left and hi the upper right corner on screen. For a bar 200 pixels wide the
    // fill would end at 74, so the samples at 50 and 120 fall clearly on either side of it.
    Vector2 lo = RectTransformUtility::WorldToScreenPoint(cam, bc[0]), hi = RectTransformUtility::WorldToScreenPoint(cam, bc[2]);
    int midY = static_cast<int>((lo.y + hi.y) * 0.5f);
    Color32 filled = img.At(static_cast<int>(lo.x + (hi.x - lo.x) * 0.25f), midY);
    Color32 empty = img.At(static_cast<int>(lo.x + (hi.x - lo.x) * 0.6f), midY);
    EXPECT_GT(filled.r, 200);
    EXPECT_GT(filled.g, 120);
    EXPECT_LT(empty.r, 80);

    // The GUI window, bottom right: its dark background, and red text for the tagged error line.
    int red = CountPixels(img, 1280 - 444, 24, 1280 - 24, 284, [](Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; });
    // This box is 410 by 250, or 102500 pixels, so the limit asks for roughly a fifth of it to be
    // dark and leaves room for the window's other content.
    int windowBg = CountPixels(img, 1280 - 440, 30, 1280 - 30, 280, [](Color32 c) { return c.r < 40 && c.g < 40 && c.b < 40; });
    EXPECT_GT(red, 40);
    EXPECT_GT(windowBg, 20000);
}

TEST(ScreenshotTest, GuiWindowDrawnHeadlessIntoAPicture) {
    Offscreen o(640, 400);
    ASSERT_TRUE(o.surface) << o.error;
    auto drawer = ImGuiLayer::Get().AddDrawer([] {
        ImGui::SetNextWindowPos({40, 40});
        ImGui::SetNextWindowSize({400, 200});
        ImGui::Begin("\u30c7\u30d0\u30c3\u30b0 Debug");
        Gui::RichText("<color=red>Error</color> and <color=#00ff00>green</color> \u30ed\u30b0");
        ImGui::Button("Close", {78, 38});
        ImGui::End();
    });
    o.rt.StepFrames(2);
    Engine::Image img = o.rt.Service<RenderSystem>().ReadPixels();
    ASSERT_TRUE(img.WritePng(std::string(TARN_BINARY_DIR) + "/ui-imgui.png"));
    // Window area (GUI y 40..240 is screen y 160..360): the title bar's blue and the text colours.
    int title = CountPixels(img, 40, 340, 440, 360, [](Color32 c) { return c.b > c.r + 40; });
    int red = CountPixels(img, 40, 160, 440, 360, [](Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; });
    int green = CountPixels(img, 40, 160, 440, 360, [](Color32 c) { return c.g > 200 && c.r < 60 && c.b < 60; });
    // Starts 20 pixels right of the window's edge at x 440 and ends 10 below its bottom at y 160,
    // so no part of the window reaches in and the limit can be exactly zero.
    int outside = CountPixels(img, 460, 0, 640, 150, [](Color32 c) { return c.r > 60 || c.g > 60 || c.b > 60; });
    EXPECT_GT(title, 2000);
    EXPECT_GT(red, 30);
    EXPECT_GT(green, 30);
    EXPECT_EQ(outside, 0) << "nothing drawn outside the window";
}
