#include <gtest/gtest.h>

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/engine/ui/UiSystem.h"

using namespace Engine;
using UI::CanvasScaler;

namespace {

struct ScalerCase {
    int width, height;
    float match;
    float factor;        // expected scale factor
    Vector2 canvasSize;  // expected canvas size in canvas units
};

// A portrait design of 750 x 1334: phones taller than it match the width, tablets wider than it
// the height (the banner canvas decides which by the screen's aspect).
const ScalerCase kCases[] = {
    {750, 1334, 0, 1.f, {750, 1334}},
    {1080, 2400, 0, 1.44f, {750, 2400 / 1.44f}},
    {1536, 2048, 1, 2048.f / 1334.f, {1536 / (2048.f / 1334.f), 1334}},
    {1536, 2048, 0.5f, std::sqrt((1536.f / 750.f) * (2048.f / 1334.f)), {0, 0}},
    {375, 667, 1, 667.f / 1334.f, {375 / (667.f / 1334.f), 1334}},
};

}  // namespace

TEST(CanvasScalerTest, MatchWidthOrHeightOnPhoneAndTabletScreens) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* canvasRt = RectTransform::Create("Canvas");
    auto* canvas = canvasRt->gameObject()->AddComponent<Canvas>();
    auto* scaler = canvasRt->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({750, 1334});
    for (const auto& c : kCases) {
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler->ComputeScaleFactor(Vector2(c.width, c.height), 96), c.factor, 1e-4f) << c.width << "x" << c.height;
        Screen::SetPlatformSize(c.width, c.height);
        rt.Step(1.f / 60);
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
        if (c.canvasSize.x > 0) {
            EXPECT_NEAR(canvasRt->rect().width, c.canvasSize.x, 0.01f) << c.width << "x" << c.height;
            EXPECT_NEAR(canvasRt->rect().height, c.canvasSize.y, 0.01f) << c.width << "x" << c.height;
        }
    }
}

TEST(CanvasScalerTest, OtherModesAndDegenerateScreensGiveUsableFactors) {
    Runtime rt;
    CanvasScaler* s = RectTransform::Create("C")->gameObject()->AddComponent<CanvasScaler>();
    s->SetScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({640, 480}, 96), 1.5f);
    s->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s->SetReferenceResolution({800, 600});
    s->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({1600, 900}, 96), 1.5f);
    s->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({1600, 900}, 96), 2.f);
    // A minimised window has no size; the layout must not turn into NaN or collapse.
    s->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({0, 0}, 96), 1.f);
    s->SetReferenceResolution({0, 600});
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({1600, 900}, 96), 1.f);
}

TEST(CanvasTest, RootCanvasesDrawBySortingLayerThenOrder) {
    Runtime rt;
    rt.StartFirstScene("Test");
    SortingLayer::Add("Popups");
    auto make = [](const char* name, int order, const char* layer) {
        auto* c = RectTransform::Create(name)->gameObject()->AddComponent<Canvas>();
        c->SetSortingOrder(order);
        c->SetSortingLayerName(layer);
        return c;
    };
    Canvas* popups = make("Popups", -5, "Popups");
    Canvas* hud = make("Hud", 10, "Default");
    Canvas* back = make("Back", 0, "Default");
    // A canvas inside another draws with it, not on its own.
    auto* nested = RectTransform::Create("Nested", hud->rectTransform())->gameObject()->AddComponent<Canvas>();
    std::vector<Canvas*> order = UI::UiSystem::Get().RootCanvases();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], back);
    EXPECT_EQ(order[1], hud);
    EXPECT_EQ(order[2], popups);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), hud);
    // An unknown layer name is refused and the canvas keeps its layer.
    back->SetSortingLayerName("NoSuchLayer");
    EXPECT_EQ(back->sortingLayerName(), "Default");
}

TEST(SafeAreaTest, PanelFollowsTheNotchAndScreenChanges) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Screen::SetPlatformSize(1000, 500);
    auto* canvasRt = RectTransform::Create("Canvas");
    canvasRt->gameObject()->AddComponent<Canvas>();
    auto* panel = RectTransform::Create("SafeAre", canvasRt);
    auto* fitter = canvasRt->gameObject()->AddComponent<UI::SafeArea>();
    fitter->SetPanel(panel);
    rt.Step(1.f / 60);
    // No notch: the panel covers the canvas.
    EXPECT_EQ(panel->anchorMin(), Vector2(0, 0));
    EXPECT_EQ(panel->anchorMax(), Vector2(1, 1));
    EXPECT_NEAR(panel->rect().width, 1000, 1e-3f);

    Screen::SetSafeArea({44, 21, 1000 - 88, 500 - 21});
    rt.Step(1.f / 60);
    EXPECT_NEAR(panel->anchorMin().x, 0.044f, 1e-5f);
    EXPECT_NEAR(panel->anchorMin().y, 0.042f, 1e-5f);
    EXPECT_NEAR(panel->anchorMax().x, 0.956f, 1e-5f);
    EXPECT_NEAR(panel->anchorMax().y, 1.f, 1e-5f);
    std::array<Vector3, 4> corners;
    panel->GetWorldCorners(corners);  // overlay canvas: world units are pixels
    EXPECT_NEAR(corners[0].x, 44, 1e-3f);
    EXPECT_NEAR(corners[0].y, 21, 1e-3f);

    // A rotated screen (new size) drops the old safe area; the panel covers the screen again.
    Screen::SetPlatformSize(500, 1000);
    rt.Step(1.f / 60);
    EXPECT_EQ(panel->anchorMin(), Vector2(0, 0));
    EXPECT_EQ(panel->anchorMax(), Vector2(1, 1));
    EXPECT_NEAR(panel->rect().height, 1000, 1e-3f);
}
