#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/BuildVersionText.h"
#include "game/ui/ProgressUI.h"
#include "tests/game/ui/UiFixture.h"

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
};

TEST_F(LabelsTest, BuildLabelShowsVersionAndBuildNumberInDebugBuildsOnly) {
    basic->SetBuildNumber("57");
    Engine::UI::Text* label = MakeBuildLabel();
    Step();
    EXPECT_EQ(label->text(), "Ver.1.2.0(#57)");

    basic->SetIsDebugMode(false);
    Engine::Ref<Engine::UI::Text> release(MakeBuildLabel());
    Step();
    EXPECT_FALSE(release) << "a release build has no build label";
}

TEST_F(LabelsTest, ProgressShowsStageNumbersAndFillsFromATenth) {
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
    ASSERT_TRUE(tmpl) << error;
    auto* progress = Engine::Instantiate<ProgressUI>(*tmpl);
    ASSERT_TRUE(progress);
    auto* bar = progress->transform()->Find("Bar")->gameObject()->GetComponent<Engine::UI::Image>();
    auto text = [&](const char* path) { return progress->transform()->Find(path)->gameObject()->GetComponent<Engine::UI::Text>()->text(); };

    progress->Initialize(7);
    EXPECT_TRUE(progress->gameObject()->activeSelf());
    EXPECT_EQ(text("Current"), "7");
    EXPECT_EQ(text("Next"), "8");

    struct Fill { float current, all, expected; };
    for (Fill f : {Fill{3, 10, 0.37f}, Fill{0, 10, 0.1f}, Fill{10, 10, 1.f}, Fill{1, 3, 0.4f}, Fill{0, 0, 0.1f}}) {
        progress->SetBarValue(static_cast<int>(f.current), static_cast<int>(f.all));
        EXPECT_NEAR(bar->fillAmount(), f.expected, 1e-5f) << f.current << "/" << f.all;
        progress->SetBarValue(f.current, f.all);
        EXPECT_NEAR(bar->fillAmount(), f.expected, 1e-5f) << f.current << "/" << f.all << " (float)";
    }
}
