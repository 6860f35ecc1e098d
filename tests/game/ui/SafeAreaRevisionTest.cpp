/*
 * Checks how a panel is fitted to screens of different shapes and notches. Each case sets the
 * screen, builds a fresh panel with a SafeAreaRevision on it, lets a frame pass and compares the
 * whole layout with the expected one. The same panel is then turned to portrait and back, which
 * shows that a fit starts from the original layout and does not build on the previous one. The
 * screen size has to be set before the safe area, because a new size drops the old area.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/ui/SafeAreaRevision.h"
#include "tarn/tests/game/ui/UiFixture.h"

using namespace Tarn;
using UiTest::UiFixture;

namespace {

// The layout values that a fit may change. The scale is a single number because x and y must stay
// equal.
struct Layout {
    Engine::Vector2 anchorMin, anchorMax, pivot, sizeDelta;
    float scale;
};

// A full-screen panel as the scene lays it out.
const Layout kStretched{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, 1.f};

// One screen with one set of options. An empty safeArea means that only the size is set, so the
// whole screen is usable.
struct Case {
    const char* name;
    int width, height;
    std::optional<Engine::Rect> safeArea;
    SafeAreaRevisionType type;
    bool isRevisionX, isFit, isLetterBox;
    Layout expected;
};

}  // namespace

class SafeAreaRevisionTest : public UiFixture {};

TEST_F(SafeAreaRevisionTest, FitsEachKindOfScreenAndFitsAgainWhenItTurns) {
    const Engine::Rect notchX{132, 63, 2172, 1062};  // a notched phone, landscape, 2436 x 1125
    // The usable share of the height, 1062 / 1125 = 0.944, which becomes the panel's scale.
    const float sX = 1062.f / 1125.f;
    // The usable share of the width is 2172 / 2436 = 0.892, so the margin at each side is (0.944 -
    // 0.892) / 2, about 0.026 of the width.
    const float mX = (sX - 2172.f / 2436.f) * 0.5f;
    const float sWide = 1040.f / 1080.f;
    // The shape decides the case: the design is 1334 / 750 = 1.78 wide for its height and the
    // widest design 1624 / 750 = 2.17. A tablet at 1.33 gets a strip 750 high, and 2400 x 1080 at
    // 2.22 is held to 1624 x 750. In the fitted notch case the size is divided by the scale, about
    // 1720 x 794, so that it comes out at 1624 x 750 once scaled by 0.944.
    const Case cases[] = {
        {"design size, no notch", 1334, 750, std::nullopt, SafeAreaRevisionType::Scale, true, false, true, kStretched},
        {"tablet: letterbox only, even with a smaller safe area", 1024, 768, Engine::Rect{0, 20, 1024, 748},
         SafeAreaRevisionType::Scale, true, false, true, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 750}, 1.f}},
        {"tablet without letterbox and no notch", 1024, 768, std::nullopt, SafeAreaRevisionType::Scale, true, false,
         false, kStretched},
        {"notch, scaled", 2436, 1125, notchX, SafeAreaRevisionType::Scale, true, false, true,
         {{mX, 0}, {1 - mX, 1}, {0.5f, 1}, {0, 0}, sX}},
        {"notch, scaled to fit", 2436, 1125, notchX, SafeAreaRevisionType::Scale, true, true, true,
         {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {750.f / 1125.f * 2436.f / sX, 750.f / sX}, sX}},
        {"notch, anchored to the safe area", 2436, 1125, notchX, SafeAreaRevisionType::Anchor, true, false, true,
         {{132.f / 2436.f, 63.f / 1125.f}, {2304.f / 2436.f, 1.f}, {0.5f, 0.5f}, {0, 0}, 1.f}},
        {"notch, revision off", 2436, 1125, notchX, SafeAreaRevisionType::Scale, false, false, true, kStretched},
        {"wider than the widest design", 2400, 1080, std::nullopt, SafeAreaRevisionType::Scale, true, false, true,
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1624, 750}, 1.f}},
        {"wider with a notch: scaled, then the widest design", 2400, 1080, Engine::Rect{120, 40, 2160, 1040},
         SafeAreaRevisionType::Scale, true, false, true, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1624, 750}, sWide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without a safe area rely on this call to clear the one that the previous case set.
        Engine::Screen::SetPlatformSize(c.width, c.height);
        if (c.safeArea) Engine::Screen::SetSafeArea(*c.safeArea);
        auto* parent = Engine::RectTransform::Create("Screen");
        parent->SetSizeDelta({1334, 750});
        auto* rect = Engine::RectTransform::Create("Panel", parent);
        rect->SetLayoutValues(kStretched.anchorMin, kStretched.anchorMax, kStretched.pivot, kStretched.sizeDelta);
        auto* fit = rect->gameObject()->AddComponent<SafeAreaRevision>();
        // The options are all set before the first Step, so the first fit already uses them.
        fit->SetRevisionType(c.type);
        fit->SetIsRevisionX(c.isRevisionX);
        fit->SetIsFit(c.isFit);
        fit->SetIsLetterBox(c.isLetterBox);
        Step();

        // Both components must be within 0.001, since the expected values are computed in floats.
        auto near = [](Engine::Vector2 a, Engine::Vector2 b) { return glm::all(glm::lessThan(glm::abs(a - b), Engine::Vector2(1e-3f))); };
        // Reads the panel again at each call, so one check serves the first fit, the turn and the
        // return. The position must stay at zero throughout.
        auto expectLayout = [&](const Layout& expected) {
            EXPECT_PRED2(near, rect->anchorMin(), expected.anchorMin);
            EXPECT_PRED2(near, rect->anchorMax(), expected.anchorMax);
            EXPECT_PRED2(near, rect->pivot(), expected.pivot);
            EXPECT_PRED2(near, rect->sizeDelta(), expected.sizeDelta);
            EXPECT_PRED2(near, rect->anchoredPosition(), Engine::Vector2(0, 0));
            EXPECT_NEAR(rect->localScale().x, expected.scale, 1e-4f);
            EXPECT_NEAR(rect->localScale().y, expected.scale, 1e-4f);
        };
        expectLayout(c.expected);

        // The screen turns to a portrait phone without a notch: nothing of the first fit is left,
        // only what that shape asks for (a letterbox, being narrower than the design size).
        Engine::Screen::SetPlatformSize(1080, 2340);
        Step();
        {
            SCOPED_TRACE("turned to portrait");
            // 1080 / 2340 = 0.46 is narrower than the design, so a letterbox applies whatever the
            // revision options are; without one the panel is stretched again.
            expectLayout(c.isLetterBox ? Layout{{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 750}, 1.f} : kStretched);
        }
        // And back: the same fit as when it started that way.
        Engine::Screen::SetPlatformSize(c.width, c.height);
        // The area is set again because turning the screen dropped it.
        if (c.safeArea) Engine::Screen::SetSafeArea(*c.safeArea);
        Step();
        {
            SCOPED_TRACE("turned back");
            expectLayout(c.expected);
        }
        // Removed at once and not at the end of a frame, so the next case's screen change finds no
        // panel left from this one.
        Engine::DestroyImmediate(parent->gameObject());
    }
}
