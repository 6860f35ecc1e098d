#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/InputEvents.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/OffscreenSurface.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/tests/engine/render/OffscreenRequired.h"

// The real game from the boot scene on a screen of a given size (offscreen), from a save record
// with a given clear count, in a fresh data folder.
class GameRun {
public:
    struct Screen {
        int width = 1280, height = 720;
        // Pixels the platform keeps for a notch (top) and a home bar (bottom).
        int notch = 0, homeBar = 0;
        std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
    };

    // Without `draw` nothing is rendered (much faster; no screenshots).
    GameRun(Screen s, int clearCount, const std::string& tag, bool draw = true) : screen(s) {
        dataDir = std::filesystem::temp_directory_path() / ("tarn-run-" + std::to_string(::getpid()) + "-" + tag);
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        MakeRuntime();
        std::string error;
        if (draw) {
            surface = Engine::Graphics::OpenOffscreen(*rt, {s.width, s.height, 0}, error);
            if (!surface) {
                skipReason = error;
                // Its tests skip on this reason; under CI=true they fail as well.
                if (TarnTest::OffscreenRequired()) ADD_FAILURE() << "no offscreen surface (CI=true): " << error;
            }
        }
        Engine::Screen::SetPlatformSize(s.width, s.height);
        KeepSafeArea();
        if (clearCount > 0) {
            Tarn::UserSaveData save;
            save.SetDefault();
            save.SetClearCount(clearCount);
            save.Save();
        }
    }
    ~GameRun() {
        surface.reset();
        rt.reset();
        std::filesystem::remove_all(dataDir);
    }

    bool Boot() { return rt->StartFirstScene("Boot"); }

    // Ends the program and starts it again on the same data folder (without drawing).
    void Restart() {
        surface.reset();
        rt.reset();
        MakeRuntime();
        Engine::Screen::SetPlatformSize(screen.width, screen.height);
    }

    void MakeRuntime() {
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        o.dataPath = dataDir.string();
        rt = std::make_unique<Engine::Runtime>(o);
        Tarn::InstallGame(*rt);
    }

    // Steps until the main game plays a stage (or `frames` pass); null when it never does.
    Tarn::MainGameScene* UntilPlaying(int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            auto* scene = Engine::FindObjectOfType<Tarn::MainGameScene>();
            if (scene && scene->State() == Tarn::MainGameScene::GameState::Main && scene->Stage()) return scene;
            Step();
        }
        return nullptr;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            KeepSafeArea();
            rt->Step(1.f / 60.f);
        }
    }
    // The platform reports the notch again after the game changes the resolution.
    void KeepSafeArea() {
        if (!screen.notch && !screen.homeBar) return;
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const float k = h / static_cast<float>(screen.height);
        Engine::Screen::SetSafeArea({0, screen.homeBar * k, w, h - (screen.notch + screen.homeBar) * k});
    }

    // Presses a button with a touch in the middle of it, as a player would.
    void Tap(const Engine::Component& button) {
        auto* rect = button.GetComponent<Engine::RectTransform>();
        auto* canvas = button.GetComponentInParent<Engine::Canvas>();
        std::array<Engine::Vector3, 4> corners;
        rect->GetWorldCorners(corners);
        Engine::Vector2 at = Engine::RectTransformUtility::WorldToScreenPoint(
            canvas ? canvas->rootCanvas()->eventCamera() : nullptr, (corners[0] + corners[2]) * 0.5f);
        Engine::Input::Submit(Engine::InputEvents::TouchDown(9, at));
        Step();
        Engine::Input::Submit(Engine::InputEvents::TouchUp(9, at));
        Step();
    }

    // Where a UI element lies on the screen, in pixels (x, y lower left; z, w upper right).
    static Engine::Vector4 ScreenBounds(const Engine::Component& element) {
        auto* rect = element.GetComponent<Engine::RectTransform>();
        auto* canvas = element.GetComponentInParent<Engine::Canvas>();
        Engine::Camera* camera = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
        std::array<Engine::Vector3, 4> corners;
        rect->GetWorldCorners(corners);
        const Engine::Vector2 lo = Engine::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
        const Engine::Vector2 hi = Engine::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
        return {lo.x, lo.y, hi.x, hi.y};
    }

    // Writes the next frame to `<build>/screens/<name>-<W>x<H>.png` and returns its path.
    // A run made without drawing opens its picture for this one frame only.
    std::string Shoot(const std::string& name) {
        bool borrowed = false;
        if (!surface) {
            std::string error;
            surface = Engine::Graphics::OpenOffscreen(*rt, {screen.width, screen.height, 0}, error);
            if (!surface) {
                ADD_FAILURE() << "cannot draw offscreen: " << error;
                return "";
            }
            borrowed = true;
        }
        std::string path = Capture(name);
        if (borrowed) surface.reset();
        return path;
    }

    std::string Capture(const std::string& name) {
        auto dir = std::filesystem::path(TARN_BINARY_DIR) / "screens";
        std::filesystem::create_directories(dir);
        std::string path = (dir / (name + "-" + screen.Name() + ".png")).string();
        rt->Service<Engine::RenderSystem>().CaptureScreenshot(path);
        Step();
        return path;
    }

    Screen screen;
    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> rt;
    std::unique_ptr<Engine::OffscreenSurface> surface;
    std::string skipReason;
};
