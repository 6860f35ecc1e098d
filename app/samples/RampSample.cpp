/*
 * Start loads two ramp textures by address, shows them as strips on the page, and gives them as
 * main textures to a sphere and a cylinder that stand below it. Update turns the two shapes. The
 * names, the loaded textures and the shapes are matched by index, so list, shapes and ramps_ have
 * to keep the same order and length.
 */
#include "tarn/app/samples/RampSample.h"

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

using namespace Engine;

void RampSample::Start() {
    Camera* cam = FindObjectOfType<Camera>();
    if (cam) {
        // Aimed above the shapes, so that they stand below the page.
        cam->transform()->SetPosition({0, 1.4f, -7.5f});
        cam->transform()->LookAt({0, 2.6f, 0});
    }
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Euler(40, -20, 0));
    sun->AddComponent<Light>();

    SamplePage page("Colour ramps", "Textures written by tarn-ramp from a list of colour stops, loaded by address "
                                    "and used as the main texture of a material.",
                    cam, 560);
    struct Ramp {
        const char* name;
        const char* what;
    };
    // The name serves as the last part of the texture address, as the file name in the command
    // shown, and as the name of the object and its material.
    const Ramp list[] = {{"Sunset", "five stops, blended"}, {"Toon", "three bands, stepped"}};
    for (const Ramp& r : list) {
        auto texture = Assets::Load<Texture2D>(std::string("Textures/Ramps/") + r.name);
        // A ramp's two ends are different colours: repeating would blend them into each other.
        if (texture) texture->SetWrapMode(TextureWrapMode::Clamp);
        page.Label(std::string(r.name) + ": " + r.what, 24, 30);
        // The strip is an empty row of the page; the image is added to the row's own object and so
        // takes its size.
        RectTransform* strip = page.Space(44);
        auto* image = strip->gameObject()->AddComponent<UI::Image>();
        // A ramp that failed to load shows as a plain red strip, so the gap is seen on the page.
        if (texture) image->SetSprite(Sprite::FromTexture(texture));
        else image->SetColor(SamplePage::Bad);
        page.Label(std::string("tarn-ramp content/ramps/") + r.name + ".json --out content/ramps/" + r.name + ".png", 18, 26)
            ->SetColor(SamplePage::Muted);
        // Pushed even when null: leaving a failed texture out would shift the next one onto the
        // wrong name and shape in the loop below.
        ramps_.push_back(texture);
    }

    const PrimitiveType shapes[] = {PrimitiveType::Sphere, PrimitiveType::Cylinder};
    // Bounded by ramps_ but also indexing list and shapes, so a third ramp needs a third entry in
    // shapes. The position knows two places as well: -1.1 for the first and 1.1 for any other.
    for (std::size_t i = 0; i < ramps_.size(); ++i) {
        auto* go = GameObject::Create(list[i].name);
        go->transform()->SetPosition({i == 0 ? -1.1f : 1.1f, 0.6f, 0});
        go->transform()->SetLocalScale({1.1f, 1.1f, 1.1f});
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->SetPrimitive(shapes[i]);
        auto material = std::make_shared<Material>(list[i].name, Color::White());
        material->SetMainTexture(ramps_[i]);
        renderer->SetSharedMaterial(material);
        shapes_.emplace_back(go);
    }
}

// Scaling by the frame time keeps the turn at 30 degrees a second whatever the frame rate, a full
// turn in 12 seconds. A shape whose reference no longer resolves is passed over.
void RampSample::Update() {
    // Turning shows the ramp running round the shapes.
    for (auto& s : shapes_)
        if (GameObject* go = s.Get()) go->transform()->Rotate({0, 30 * Time::deltaTime(), 0});
}

}  // namespace Samples
