/*
 * Checks two small labels: the build version text, which exists in debug builds only, and the
 * stage progress bar with its two numbers. The progress tests follow one path: Initialize sets the
 * stage, SetBarValue sets the target, and the frames then carry the shown fill towards it. The
 * target and the shown fill are read separately, so a wrong formula can be told from a wrong
 * movement.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/ui/BuildVersionText.h"
#include "tarn/game/ui/ProgressUI.h"
#include "tarn/tests/game/ui/UiFixture.h"

using namespace Tarn;
using UiTest::UiFixture;

class LabelsTest : public UiFixture {
protected:
    Engine::UI::Text* MakeBuildLabel() {
        auto* rect = Engine::RectTransform::Create("BuildVersionText");
        auto* text = rect->gameObject()->AddComponent<Engine::UI::Text>();
        rect->gameObject()->AddComponent<BuildVersionText>();
        return text;
    }
    // Builds the widget from an inline template whose fields refer to the children by name. It
    // starts inactive, so the later check that it is active proves that Initialize turns it on.
    ProgressUI* MakeProgress() {
        std::string error;
        auto tmpl = Engine::Template::Parse(nlohmann::json::parse(R"({
            "name": "ProgressUI", "active": false,
            "components": [{"type": "RectTransform"},
                           {"type": "ProgressUI", "fields": {"barImage": "Bar", "currentStageText": "Current", "nextStageText": "Next"}}],
            "children": [
                {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"type": 3}}]},
                {"name": "Current", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Text"}]}
            ]})"), "ProgressUI.json", error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? Engine::Instantiate<ProgressUI>(*tmpl) : nullptr;
    }
};

TEST_F(LabelsTest, BuildLabelShowsVersionAndBuildNumberInDebugBuildsOnly) {
    basic->SetBuildNumber("57");
    Engine::UI::Text* label = MakeBuildLabel();
    Step();
    EXPECT_EQ(label->text(), "Ver.1.2.0(#57)");

    basic->SetIsDebugMode(false);
    // The label is destroyed during the step, so it is held by a Ref, which then tests false; a
    // raw pointer would be left dangling.
    Engine::Ref<Engine::UI::Text> release(MakeBuildLabel());
    Step();
    EXPECT_FALSE(release) << "a release build has no build label";
}

TEST_F(LabelsTest, ProgressShowsStageNumbersAndFillsFromATenth) {
    ProgressUI* progress = MakeProgress();
    ASSERT_TRUE(progress);
    auto* bar = progress->transform()->Find("Bar")->gameObject()->GetComponent<Engine::UI::Image>();
    auto text = [&](const char* path) { return progress->transform()->Find(path)->gameObject()->GetComponent<Engine::UI::Text>()->text(); };

    progress->Initialize(7);
    EXPECT_TRUE(progress->gameObject()->activeSelf());
    EXPECT_EQ(text("Current"), "7");
    EXPECT_EQ(text("Next"), "8");

    // The bar runs to each value within a second.
    struct Fill { float current, all, expected; };
    // The fill is 0.1 + 0.9 * current / all: 3 of 10 gives 0.37 and 1 of 3 gives 0.4. With 0 of 0
    // it stays at 0.1 instead of dividing by zero.
    for (Fill f : {Fill{3, 10, 0.37f}, Fill{0, 10, 0.1f}, Fill{10, 10, 1.f}, Fill{1, 3, 0.4f}, Fill{0, 0, 0.1f}}) {
        progress->SetBarValue(static_cast<int>(f.current), static_cast<int>(f.all));
        EXPECT_NEAR(progress->TargetFillAmount(), f.expected, 1e-5f) << f.current << "/" << f.all;
        Step(60);
        EXPECT_NEAR(bar->fillAmount(), f.expected, 1e-5f) << f.current << "/" << f.all;
        // The same values through the float overload must leave the bar where the int overload
        // brought it.
        progress->SetBarValue(f.current, f.all);
        Step(60);
        EXPECT_NEAR(bar->fillAmount(), f.expected, 1e-5f) << f.current << "/" << f.all << " (float)";
    }
}

// A payment moves the bar over a few frames, never past the new value, and arrives there in the
// same time at any frame rate; a new stage starts from its own value at once.
TEST_F(LabelsTest, ProgressBarTicksTowardANewValueInsteadOfJumping) {
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        ProgressUI* progress = MakeProgress();
        ASSERT_TRUE(progress);
        progress->Initialize(1);
        progress->SetBarValue(2, 10);
        EXPECT_NEAR(progress->FillAmount(), 0.28f, 1e-5f) << "the first value of a stage shows at once";

        // 0.1 + 0.9 * 7 / 10 = 0.73, up from the 0.28 of 2 of 10.
        progress->SetBarValue(7, 10);  // aims at 0.73
        const float dt = 1.f / static_cast<float>(fps);
        float last = progress->FillAmount();
        float arrived = -1.f;
        // Runs for two seconds of game time at most, whatever the rate, so a bar that never
        // arrives fails the assertion below instead of looping for ever.
        for (int i = 1; i <= fps * 2 && arrived < 0; ++i) {
            rt->Step(dt);
            const float now = progress->FillAmount();
            EXPECT_GE(now, last) << "frame " << i;
            EXPECT_LE(now, 0.73f + 1e-6f) << "frame " << i;
            if (i == 1) EXPECT_LT(now, 0.5f) << "no jump in the first frame";
            // Exact equality on purpose: the bar has to land on the target, not just come close to
            // it.
            if (now == 0.73f) arrived = static_cast<float>(i) * dt;
            last = now;
        }
        ASSERT_GT(arrived, 0.f) << "the bar never arrived";
        EXPECT_GT(arrived, 0.2f);
        EXPECT_LT(arrived, 1.2f);

        // The bar stands at 0.73 here. Initialize makes the next value count as a first one, so
        // 0.1 shows without a step.
        progress->Initialize(2);
        progress->SetBarValue(0, 10);
        EXPECT_NEAR(progress->FillAmount(), 0.1f, 1e-5f) << "a new stage does not run back";
        Engine::Destroy(progress->gameObject());
        // Lets the deferred destruction finish before the next rate makes its own bar.
        Step();
    }
}
