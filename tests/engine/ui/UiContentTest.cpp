/*
 * Builds UI from template data and by hand, then checks the result through the live components.
 * The first test goes the whole way: JSON text becomes a template, the template becomes objects,
 * and a scripted tap has to reach the button's click stream through stepped frames. The second
 * starts from a plain object and checks that making it a UI element does not move it. Both tests
 * start a Runtime and its first scene before they create objects.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Register.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"

using namespace Engine;

// A popup as a level designer would write it: the UI parts and their fields, by name.
TEST(UiContentTest, TemplateBuildsAWorkingCanvasFromData) {
    // The template names its components by string, so the render and UI types are registered
    // before it is parsed and instantiated.
    RegisterRenderComponents();
    RegisterUiComponents();
    Runtime rt;
    rt.StartFirstScene("Test");
    Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
    // The screen has the size of the scaler's referenceResolution, which makes the scale 1 and
    // lets template units be read as pixels.
    Screen::SetPlatformSize(750, 1334);

    const char* json = R"({
      "name": "Popup",
      "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "fields": {"sortingOrder": 10}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [750, 1334], "matchWidthOrHeight": 0}}
      ],
      "children": [{
        "name": "OkButton",
        "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                               "anchoredPosition": [0, 100], "sizeDelta": [300, 80]}},
          {"type": "Image", "fields": {"sprite": "UI/Button", "type": 1, "color": "#88ccff"}},
          {"type": "Button", "fields": {"interactable": true}}
        ],
        "children": [{
          "name": "Label",
          "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Text", "fields": {"text": "<color=red>OK</color>", "fontSize": 40, "alignment": 4, "raycastTarget": false}}
          ]
        }]
      }]
    })";
    std::string error;
    auto tmpl = Template::Parse(nlohmann::json::parse(json), "Popup.json", error);
    ASSERT_TRUE(tmpl) << error;
    GameObject* popup = Instantiate(*tmpl);
    ASSERT_TRUE(popup);
    auto* button = popup->transform()->Find("OkButton")->gameObject()->GetComponent<UI::Button>();
    auto* image = button->GetComponent<UI::Image>();
    ASSERT_TRUE(image->sprite());
    // The template gives just the sprite's name; the border comes with the sprite from the
    // installed content.
    EXPECT_EQ(image->sprite()->border(), Vector4(22, 22, 22, 22));
    EXPECT_EQ(image->type(), UI::Image::Type::Sliced);
    EXPECT_EQ(popup->GetComponent<Canvas>()->sortingOrder(), 10);

    int clicks = 0;
    button->OnClickAsObservable().Subscribe([&] { ++clicks; });
    rt.Step(1.f / 60);
    // 750-wide reference on a 750-wide screen: the button's centre is 140 pixels up.
    auto script = ScriptedInput::Create();
    // Anchor and pivot are at the bottom middle, so x is 0.5 * 750 = 375, and y is the offset of
    // 100 plus half the height of 80.
    script->Tap(1, {375, 140});
    script->Start();
    rt.StepFrames(3);
    EXPECT_EQ(clicks, 1);

    // A type that is not there, or a field of the wrong type, is a clear error naming the place.
    auto bad = Template::Parse(nlohmann::json::parse(R"({"components": [{"type": "Image", "fields": {"fillAmount": "full"}}]})"),
                               "Bad.json", error);
    // Either step may notice the wrong type. If Parse accepts the template, instantiating it must
    // fail, and error has to name the field in both cases.
    if (bad) {
        GameObject* out = nullptr;
        EXPECT_FALSE(TryInstantiate(*bad, nullptr, out, error));
    }
    EXPECT_NE(error.find("fillAmount"), std::string::npos) << error;
}

TEST(UiContentTest, ObjectsPlacedByTheirTransformKeepThePlaceAsUiElements) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* parent = RectTransform::Create("Parent");
    parent->SetSizeDelta({200, 200});
    auto* go = GameObject::Create("Placed", parent->transform());
    // The position is set while the object still has its plain transform, so the RectTransform
    // added next has to take it over.
    go->transform()->SetLocalPosition({30, -40, 0});
    auto* rect = go->AddComponent<RectTransform>();
    EXPECT_NEAR(rect->localPosition().x, 30, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().y, -40, 1e-4f);
}
