/*
 * Gives drawing tests a small offscreen surface with a camera and one light, and helpers to place
 * coloured shapes and read pixels back. SetUp opens the surface before it creates the scene's
 * objects. A test then adds shapes, calls Frame to step and read the picture, and checks pixels
 * with At and the colour helpers.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/RenderSettings.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/Renderer.h"

namespace RenderTest {

using namespace Engine;

// A runtime drawing into a small offscreen picture, with a main camera 8 units in front of the
// origin looking at it over a plain background.
class OffscreenScene : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    // Its blue of 153 out of 255 keeps the background from passing as reddish or greenish.
    const Color kBackground{0.1f, 0.2f, 0.6f, 1};

    void SetUp() override {
        std::string error;
        surface = Graphics::OpenOffscreen(rt, {kWidth, kHeight, 0}, error);
        ASSERT_TRUE(surface) << error;
        auto* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 0, -8});
        camera = camGo->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(kBackground);
        auto* sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Euler(50, -30, 0));
        sun->AddComponent<Light>();
        // Fog would blend surface colours with its own and upset the colour checks.
        RenderSettings::Current().fog = false;
    }

    // Each call makes a new material, so changing one shape's material leaves the other shapes
    // alone. The renderer belongs to its object; callers only borrow the pointer.
    MeshRenderer* AddShape(const char* name, PrimitiveType type, const Vector3& at, const Color& color) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetPrimitive(type);
        r->SetSharedMaterial(std::make_shared<Material>(name, color));
        return r;
    }

    // Every call also advances the scene by a sixtieth of a second, so two calls give two
    // different moments.
    Image Frame() {
        rt.Step(1.f / 60.f);
        return rt.Service<RenderSystem>().ReadPixels();
    }

    // Takes a screen point such as a camera projection gives; z is ignored and fractions are cut
    // off, so x = 160.7 reads column 160. The point must lie inside the picture.
    static Color32 At(const Image& img, const Vector3& screen) {
        return img.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // One step of slack per channel absorbs rounding: red 0.1 is 25.5 of 255 and may come out as
    // 25 or 26. Alpha is not compared.
    static bool IsBackground(Color32 c, const Color& bg) {
        Color32 b = Color32::From(bg);
        return std::abs(c.r - b.r) <= 1 && std::abs(c.g - b.g) <= 1 && std::abs(c.b - b.b) <= 1;
    }
    // Mostly of one channel: the lit colour of a pure red, green or blue surface.
    static bool IsReddish(Color32 c) { return c.r > 120 && c.g < 40 && c.b < 40; }
    static bool IsGreenish(Color32 c) { return c.g > 120 && c.r < 40 && c.b < 40; }

    // Declared before the surface, so the surface is destroyed first, while the runtime still
    // exists.
    Runtime rt;
    std::unique_ptr<OffscreenSurface> surface;
    Camera* camera = nullptr;
};

}  // namespace RenderTest
