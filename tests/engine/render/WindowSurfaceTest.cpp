/*
 * Checks opening an SDL window, turning its events into touches, running the frame loop and
 * capturing a picture. One test removes the display variables and expects a clear error. The
 * others open a window on SDL's offscreen driver: events pushed into SDL's queue are read by
 * PumpEvents or the loop, and Input shows them after the next runtime step. ScopedEnv keeps these
 * environment changes inside each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/Renderer.h"

namespace {

using namespace Engine;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // A null value removes the variable.
    void Set(const char* name, const char* value) {
        // Only the first call for a name saves the old value; a second call would otherwise save
        // the test's own value and restore that.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied because setenv may invalidate the pointer from getenv. An empty
            // optional records that the variable was not set, which differs from being set to an
            // empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(WindowSurface, WithoutADisplayItSaysSoInsteadOfOpeningAnInvisibleWindow) {
    ScopedEnv env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    // A driver chosen from outside, such as the offscreen one, could open a window without any
    // display.
    env.Set("SDL_VIDEODRIVER", nullptr);
    Runtime rt;
    std::string error;
    auto w = Graphics::OpenWindow(rt, {}, error);
    EXPECT_FALSE(w);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(error.rfind("no display is available", 0), 0u) << error;
    EXPECT_EQ(RenderSystem::Active(), nullptr);
}

// SDL's offscreen video driver gives a real window object and GL context without a display, so
// the window path (events, drawable size, frames) runs here as it does on a desktop.
class OffscreenDriverWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before OpenWindow, because SDL reads the variable when its video part starts.
        env.Set("SDL_VIDEODRIVER", "offscreen");
        std::string error;
        window = Graphics::OpenWindow(rt, {"test", 320, 200, 0, true, false}, error);
        ASSERT_TRUE(window) << error;
    }
    // SDL copies the event into its queue, so passing a local is fine.
    void Push(SDL_Event e) { SDL_PushEvent(&e); }

    // Members are destroyed in reverse order: the window goes first, then the runtime, and the
    // environment is restored last.
    ScopedEnv env;
    Runtime rt;
    std::unique_ptr<WindowSurface> window;
};

TEST_F(OffscreenDriverWindow, ReportsItsDrawableSizeAsTheScreen) {
    EXPECT_GT(window->width(), 0);
    EXPECT_EQ(Screen::width(), window->width());
    EXPECT_EQ(Screen::height(), window->height());
    EXPECT_NE(RenderSystem::Active(), nullptr);
}

TEST_F(OffscreenDriverWindow, MouseDragIsTouchZeroAndFingersMapToTouches) {
    // Mouse events carry window units, and pixelScale turns them into pixels. At scale 1 and
    // height 200 the point (10, 20) becomes (10, 180).
    const float s = window->pixelScale();
    const float h = static_cast<float>(window->height());
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    Push(down);
    ASSERT_TRUE(window->PumpEvents());
    rt.Step(1.f / 60.f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Window points from the top become pixels from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10 * s, h - 20 * s));

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Push(up);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    window->PumpEvents();
    rt.Step(1.f / 60.f);
    // The released mouse touch can still be counted in the frame where it ends; after a second
    // step only the finger is left.
    rt.Step(1.f / 60.f);
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL gives finger positions as fractions of the window from the top, so y = 0.25 becomes 0.75
    // of the height from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(0.5f * window->width(), 0.75f * h));
}

TEST_F(OffscreenDriverWindow, ClosingTheWindowEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Graphics::LoopOptions loop;
    // The limit ends the loop even if the quit event were not noticed.
    loop.maxFrames = 100;
    // The result is the number of frames run. The quit is already queued, so the loop ends before
    // the first.
    EXPECT_EQ(Graphics::RunWindowLoop(rt, *window, loop), 0);
    EXPECT_TRUE(window->closeRequested());
}

TEST_F(OffscreenDriverWindow, DrawsFramesThatCanBeCaptured) {
    auto* cam = GameObject::Create("Cam");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -6});
    cam->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
    cam->GetComponent<Camera>()->SetBackgroundColor(Color::Black());
    auto* box = GameObject::Create("Box")->AddComponent<MeshRenderer>();
    box->SetPrimitive(PrimitiveType::Box);
    // A black surface with red emission shows pure red without any light, so the pixel can be
    // compared exactly.
    box->SetSharedMaterial(std::make_shared<Material>("Glow", Color::Black()));
    box->sharedMaterial()->SetEmission(Color::Red());
    Image shot;
    // Asked for before the loop starts, so a frame drawn by the loop answers it. The picture is
    // copied out to outlive the callback.
    rt.Service<RenderSystem>().CaptureNextFrame([&](const Image& img) { shot = img; });
    Graphics::LoopOptions loop;
    loop.maxFrames = 2;
    EXPECT_EQ(Graphics::RunWindowLoop(rt, *window, loop), 2);
    ASSERT_EQ(shot.width, window->width());
    // Projects the box's centre to find its pixel. The corner pixel (1, 1) lies outside the box
    // and must keep the clear colour.
    Vector3 c = cam->GetComponent<Camera>()->WorldToScreenPoint({0, 0, 0});
    EXPECT_EQ(shot.At(static_cast<int>(c.x), static_cast<int>(c.y)), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(shot.At(1, 1), (Color32{0, 0, 0, 255}));
}

}  // namespace
