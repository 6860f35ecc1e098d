/*
 * Checks when a click on a control turns into a click sound. Most tests call the helper directly
 * beside a fake control whose state they can set, and look for the clip on the sound manager's
 * effect sources. The last one sends a scripted tap through the UI toolkit, which proves that real
 * input reaches the helper too. The helper subscribes in its Start, so a frame must pass between
 * creating it and the first click.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/game/ui/UISelectableSoundHelper.h"
#include "tarn/tests/game/ui/SoundTestClips.h"

using namespace Tarn;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Stands in for a button of the UI toolkit.
class FakeButton : public Engine::Component, public ISelectableControl {
public:
    // Kept apart from the component's enabled state, so that tests can block the click through
    // either one alone.
    bool interactable = true;
    bool IsInteractable() const override { return interactable; }
    bool IsControlEnabled() const override { return isActiveAndEnabled(); }
};

class ClickSoundTest : public ::testing::Test {
protected:
    ClickSoundTest() {
        // 0.05 seconds is three frames, short enough for a click to finish within the frames that
        // Click steps.
        shelf.Add("Sound/SE/click", 0.1f, 0.05f);
        sound = Engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    }

    // Configures the helper before the step that runs its Start, so the settings are in place when
    // it subscribes. The button field then points to the control made last.
    UISelectableSoundHelper* MakeButton(bool isTakeOne) {
        auto* go = Engine::GameObject::Create("Button");
        button = go->AddComponent<FakeButton>();
        auto* helper = go->AddComponent<UISelectableSoundHelper>();
        helper->SetSeName("click");
        helper->SetVolume(0.5f);
        helper->SetIsTakeOne(isTakeOne);
        rt.Step(kFrame);  // Start subscribes
        return helper;
    }

    // Clicks and reports whether the click sound started (each sound ends before the next click).
    bool Click(UISelectableSoundHelper* helper) {
        // The first two frames let a clip that is not yet cached arrive, and the next four outlast
        // its three frames of sound. The check looks at the clip, not at isPlaying, so it relies
        // on the StopSE below to clear the sources; otherwise the next call would find this
        // click's clip and report a sound that never started.
        helper->OnPointerClick();
        rt.StepFrames(2, kFrame);
        bool sounded = false;
        for (auto& s : sound->SeSourceList())
            sounded = sounded || (s->clip() && s->clip()->Name() == "click");
        rt.StepFrames(4, kFrame);
        sound->StopSE();
        return sounded;
    }

    Engine::Runtime rt;
    SoundTest::ClipShelf shelf;
    SoundManager* sound = nullptr;
    FakeButton* button = nullptr;
};

TEST_F(ClickSoundTest, EachCountedClickSoundsAtTheHelpersVolume) {
    auto* helper = MakeButton(false);
    helper->OnPointerClick();
    rt.StepFrames(2, kFrame);
    auto* source = sound->SeSourceList()[0].Get();
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->Name(), "click");
    // The manager's default volumes multiply to 1, so the source shows the helper's own 0.5
    // unchanged.
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_FALSE(source->loop());
    rt.StepFrames(4, kFrame);

    EXPECT_TRUE(Click(helper));
    // Each of the three conditions is switched off alone with the others left on, so a silent
    // click can be put down to that one. The last click shows that none of them leaves a lasting
    // effect.
    helper->SetDisableCall(true);
    EXPECT_FALSE(Click(helper));
    helper->SetDisableCall(false);
    button->interactable = false;
    EXPECT_FALSE(Click(helper));
    button->interactable = true;
    button->SetEnabled(false);
    EXPECT_FALSE(Click(helper));
    button->SetEnabled(true);
    EXPECT_TRUE(Click(helper));
}

TEST_F(ClickSoundTest, TakeOneSoundsOnlyOnce) {
    auto* helper = MakeButton(true);
    // The silenced click comes first on purpose: if it used up the single sound, the click after
    // it would be silent.
    helper->SetDisableCall(true);
    EXPECT_FALSE(Click(helper)) << "a silenced click does not use up the one sound";
    helper->SetDisableCall(false);
    EXPECT_TRUE(Click(helper));
    EXPECT_FALSE(Click(helper));
    EXPECT_FALSE(Click(helper));
}

TEST_F(ClickSoundTest, ClickStreamPassesClicksOnAndCompletesWithTheHelper) {
    auto* helper = MakeButton(false);
    int clicks = 0;
    bool completed = false;
    helper->OnPointerClickAsObservable().Subscribe([&](const Engine::Unit&) { ++clicks; }, {}, [&] { completed = true; });
    helper->OnPointerClick();
    helper->OnPointerClick();
    // Both clicks are counted before any frame is stepped, so the stream passes them on within the
    // call.
    EXPECT_EQ(clicks, 2);
    Engine::Destroy(helper->gameObject());
    rt.Step(kFrame);
    EXPECT_TRUE(completed);
}

}  // namespace

#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"

TEST_F(ClickSoundTest, ATappedToolkitButtonSoundsWhileInteractable) {
    Engine::Screen::SetPlatformSize(800, 600);
    auto* canvas = Engine::RectTransform::Create("Canvas");
    canvas->gameObject()->AddComponent<Engine::Canvas>();
    auto* rect = Engine::RectTransform::Create("Button", canvas);
    // With anchors and pivot at the corner, the button spans 100 to 300 across and 100 to 200 up,
    // so the tap at (150, 150) falls inside it.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetAnchoredPosition({100, 100});
    rect->SetSizeDelta({200, 100});
    rect->gameObject()->AddComponent<Engine::UI::Image>();
    auto* toolkitButton = rect->gameObject()->AddComponent<Engine::UI::Button>();
    auto* helper = rect->gameObject()->AddComponent<UISelectableSoundHelper>();
    helper->SetSeName("click");
    rt.Step(kFrame);

    // Asks for a playing source as well as the clip, because a finished sound may leave its clip
    // behind.
    auto sounded = [&] {
        bool any = false;
        for (auto& s : sound->SeSourceList()) any = any || (s->clip() && s->clip()->Name() == "click" && s->isPlaying());
        return any;
    };
    auto tap = [&] {
        // The script stays in scope while the frames that play out the tap are stepped.
        auto script = Engine::ScriptedInput::Create();
        script->Tap(1, {150, 150}).Start();
        rt.StepFrames(4, kFrame);
    };
    tap();
    EXPECT_TRUE(sounded()) << "the UI system's click reaches the helper";
    // Lets the first sound end and clears the sources, so that the second check cannot pick up the
    // earlier tap.
    rt.StepFrames(10, kFrame);
    sound->StopSE();
    toolkitButton->SetInteractable(false);
    tap();
    EXPECT_FALSE(sounded()) << "a control that is not interactable makes no sound";
}
