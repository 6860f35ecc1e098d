#include <gtest/gtest.h>

#include <utility>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/TrackingConsent.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/services/ATTManager.h"
#include "tarn/game/services/BannerAreaCanvas.h"
#include "ServicesFixture.h"

using namespace Tarn;

TEST_F(ServicesFixture, TrackingConsentManagerComesFromItsTemplateOnceAndPassesTheAnswerOn) {
    StartSandbox();
    ATTManager* att = ATTManager::Instance();
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(ATTManager::Instance(), att);
    EXPECT_EQ(att->gameObject()->Name(), "ATTManager");
    // Living in the persistent scene is what lets the object outlast the LoadScene at the end of
    // this test.
    EXPECT_EQ(att->gameObject()->scene(), &rt->PersistentScene());
    EXPECT_FALSE(EngineLogContains("gave no ATTManager")) << "the template of the resources folder was used";

    int completed = 0;
    att->Initialize([&] { ++completed; });
    EXPECT_EQ(completed, 1) << "at once";

    int answered = 0;
    att->onIOSCompleted = [&] { ++answered; };
    // The native side's answer arrives through the platform hook.
    Engine::TrackingConsent::Get().answered.Invoke(Engine::TrackingConsentStatus::Authorized);
    EXPECT_EQ(answered, 1);
    // A cleared callback is a legal state, so the handler has to check it before calling.
    att->onIOSCompleted = nullptr;
    EXPECT_NO_THROW(att->OnTrackingAnswered());

    Engine::SceneManager::LoadScene("Other");
    rt->Step(1 / 60.f);
    EXPECT_EQ(ATTManager::Instance(), att) << "survives scene loads";
}

TEST(BannerAreaCanvasMatch, WiderScreensThanTheReferenceMatchHeight) {
    struct Case { int w, h; float match; };
    // The reference 750x1334 has a width/height ratio of about 0.56. 1080x2400 gives 0.45, which
    // is narrower, so the match is 0; 1536x2048 gives 0.75, which is wider, so it is 1. An equal
    // ratio counts as not wider.
    for (Case c : {Case{1080, 2400, 0.f}, Case{1536, 2048, 1.f}, Case{750, 1334, 0.f}, Case{1280, 720, 1.f}}) {
        EXPECT_EQ(BannerAreaCanvas::MatchFor(c.w, c.h, 750, 1334), c.match) << c.w << "x" << c.h;
    }
}

namespace {

// A canvas scaled as the game's banner canvas, holding a strip of the given size, and the component that fits both.
std::pair<Engine::UI::CanvasScaler*, Engine::RectTransform*> MakeBannerCanvas(Engine::Vector2 stripSize) {
    Engine::Runtime::ConstructionScope scope;
    auto* canvasRect = Engine::RectTransform::Create("BannerCanvas");
    canvasRect->gameObject()->AddComponent<Engine::Canvas>();
    auto* scaler = canvasRect->gameObject()->AddComponent<Engine::UI::CanvasScaler>();
    // As the game's banner canvas is set up.
    scaler->SetUiScaleMode(Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({750, 1334});
    auto* strip = Engine::RectTransform::Create("BannerArea", canvasRect);
    strip->SetSizeDelta(stripSize);
    auto* area = canvasRect->gameObject()->AddComponent<BannerAreaCanvas>();
    area->bannerAreaImageTr = strip;
    return {scaler, strip};
}

}  // namespace

// The strip is as tall as a standard phone banner, 50 density-independent pixels with a phone's
// shorter side counted as 360 of them, plus what the safe area leaves out at the bottom; the
// width is kept.
TEST(BannerAreaCanvasStrip, IsAsTallAsAPhoneBannerPlusTheBottomInset) {
    struct Case {
        int w, h;
        float inset, pixels;
    };
    for (const Case& c : {Case{720, 1280, 0, 100}, Case{1080, 2340, 60, 210}, Case{1280, 720, 0, 100}, Case{1536, 2048, 0, 213.3f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Engine::Runtime rt;
        rt.StartFirstScene("Sandbox");
        Engine::Screen::SetPlatformSize(c.w, c.h);
        if (c.inset > 0) Engine::Screen::SetSafeArea({0, c.inset, static_cast<float>(c.w), c.h - c.inset});
        auto [scaler, strip] = MakeBannerCanvas({750, 40});
        rt.Step(1.f / 60.f);
        EXPECT_EQ(strip->sizeDelta().x, 750) << "the width is kept";
        const float scale = scaler->GetComponent<Engine::Canvas>()->scaleFactor();
        EXPECT_NEAR(strip->sizeDelta().y * scale, c.pixels, 1.6f);
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.h * 750 < c.w * 1334 ? 1.f : 0.f);
    }
}

// A phone turned (or a window resized) after start: the scaler fits the new shape, or a strip
// sized for a portrait width would fill half of a landscape screen.
TEST(BannerAreaCanvasStrip, FitsTheScalerAgainWhenTheScreenTurns) {
    Engine::Runtime rt;
    rt.StartFirstScene("Sandbox");
    Engine::Screen::SetPlatformSize(780, 1688);
    auto [scaler, strip] = MakeBannerCanvas({0, 0});
    rt.Step(1.f / 60.f);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0.f);
    Engine::Screen::SetPlatformSize(1688, 780);
    rt.Step(1.f / 60.f);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1.f) << "turned to landscape";
    const float scale = scaler->GetComponent<Engine::Canvas>()->scaleFactor();
    EXPECT_NEAR(strip->sizeDelta().y * scale, 50.f * 780 / 360, 1.6f) << "a banner's height on the turned screen";
    Engine::Screen::SetPlatformSize(780, 1688);
    rt.Step(1.f / 60.f);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0.f) << "turned back";
}
