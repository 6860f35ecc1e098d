/*
 * Tests the popup layer and its two kinds of popup, from creation to removal. PopupManager makes
 * each popup under one holder, Init fills in the texts and the answer callback, and SetClosedEvent
 * adds a callback for closing. Clicks pass through a throttled stream, so the tests press buttons
 * at the point of the frame where the UI delivers clicks, either through a system added to the
 * runtime or with a scripted tap. They check the order of the callbacks, that repeated presses
 * count once, and that removed popups leave the holder empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/ui/YesNoPopup.h"
#include "tarn/tests/game/ui/UiFixture.h"

using namespace Tarn;
using UiTest::UiFixture;

namespace {

// Lets a test look at the click stream every popup button goes through.
class ThrottleProbe : public BasePopup {
public:
    using BasePopup::ThrottledClicks;
};

std::string TextOf(Engine::GameObject* root, const char* path) {
    auto* t = root->transform()->Find(path);
    auto* text = t ? t->gameObject()->GetComponent<Engine::UI::Text>() : nullptr;
    return text ? text->text() : "<none>";
}

// Null when the path or the Button is missing; callers that press the result rely on the template
// having it.
Engine::UI::Button* ButtonOf(Engine::GameObject* root, const char* path) {
    auto* t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<Engine::UI::Button>() : nullptr;
}

}  // namespace

class PopupTest : public UiFixture {
protected:
    // Runs `fn` in the next frame where the UI delivers clicks (right after the input).
    void InFrame(std::function<void()> fn) {
        // The system stays registered after this call, so the function is held in shared storage
        // and swapped for null before it runs. It therefore runs once, and later frames never
        // touch the caller's locals that it refers to.
        auto pending = std::make_shared<std::function<void()>>(std::move(fn));
        rt->AddSystem(Engine::FramePhase::EarlyUpdate, 200, [pending] {
            if (*pending) std::exchange(*pending, nullptr)();
        });
        Step();
    }
};

TEST_F(PopupTest, LayerIsMadeOnceFromItsTemplateAndOutlivesSceneChanges) {
    PopupManager* manager = PopupManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(PopupManager::Instance(), manager);
    ASSERT_TRUE(manager->PopupHolder());

    OkPopup* first = manager->OkPopup();
    // Asking again makes a second popup instead of reusing the first, so both hang under the
    // holder.
    OkPopup* second = manager->OkPopup();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager->PopupHolder()->childCount(), 2);
    EXPECT_EQ(first->transform()->parent(), manager->PopupHolder());
    first->Init("Saved.");
    EXPECT_EQ(TextOf(first->gameObject(), "Panel/Message"), "Saved.");

    // A single load replaces the open scenes; the same manager with both popups must still be
    // there afterwards.
    rt->RequestLoad("MainGame", Engine::LoadSceneMode::Single);
    Step(2);
    EXPECT_EQ(PopupManager::Instance(), manager);
    EXPECT_EQ(manager->PopupHolder()->childCount(), 2);
}

TEST_F(PopupTest, ButtonClicksPassOncePerThirtyFrames) {
    auto* go = Engine::GameObject::Create("Button");
    auto* button = go->AddComponent<Engine::UI::Button>();
    std::vector<long> passed;
    ThrottleProbe::ThrottledClicks(button).Subscribe([&] { passed.push_back(Engine::Time::frameCount()); });

    // A click in every frame, where the UI delivers them (right after the input): the first
    // passes, the clicks of the next 30 frames are dropped, the 31st frame's passes again.
    long first = -1;
    rt->AddSystem(Engine::FramePhase::EarlyUpdate, 200, [&] {
        // The first frame is recorded when the system first runs, so the expected frames do not
        // depend on how many passed before.
        if (first < 0) first = Engine::Time::frameCount();
        button->Press();
    });
    Step(70);
    // With first = 10 the clicks of frames 10, 41 and 72 pass. The next would be frame 103, beyond
    // the 70 steps.
    EXPECT_EQ(passed, (std::vector<long>{first, first + 31, first + 62}));
}

TEST_F(PopupTest, YesClosesFirstThenAnswersAndADoubleTapAnswersOnce) {
    YesNoPopup* popup = PopupManager::Instance()->YesNoPopup();
    ASSERT_TRUE(popup);
    std::vector<std::string> calls;
    popup->Init("Delete the save data?", "Delete", "Keep", [&] { calls.push_back("yes"); });
    popup->SetClosedEvent([&] { calls.push_back("closed"); });
    EXPECT_EQ(TextOf(popup->gameObject(), "Panel/Message"), "Delete the save data?");
    EXPECT_EQ(TextOf(popup->gameObject(), "Panel/YesButton/Label"), "Delete");
    EXPECT_EQ(TextOf(popup->gameObject(), "Panel/NoButton/Label"), "Keep");

    // The raw pointer dangles once the popup is destroyed, so the Ref is what gets asked
    // afterwards.
    Engine::Ref<YesNoPopup> ref(popup);
    Step();
    Engine::UI::Button* yes = ButtonOf(popup->gameObject(), "Panel/YesButton");
    ASSERT_TRUE(yes);
    // Both presses fall in one frame, before the popup is removed, so the second still reaches a
    // live button and has to be dropped.
    InFrame([&] {
        yes->Press();
        yes->Press();
    });
    // "closed" comes before "yes", so an answer that opens another popup does so after this one
    // has reported its closing.
    EXPECT_EQ(calls, (std::vector<std::string>{"closed", "yes"}));
    EXPECT_FALSE(ref) << "the popup is gone after the frame of the answer";
    EXPECT_EQ(PopupManager::Instance()->PopupHolder()->childCount(), 0);
}

TEST_F(PopupTest, NoAndYesInOneFrameCloseOnceWithoutAnAnswer) {
    YesNoPopup* popup = PopupManager::Instance()->YesNoPopup();
    int yes = 0, closed = 0;
    popup->Init("Quit?", [&] { ++yes; });
    popup->SetClosedEvent([&] { ++closed; });
    Step();
    Engine::UI::Button* no = ButtonOf(popup->gameObject(), "Panel/NoButton");
    Engine::UI::Button* yesButton = ButtonOf(popup->gameObject(), "Panel/YesButton");
    // These are two different buttons, so throttling repeated clicks on one of them is not enough:
    // once No has closed the popup, Yes must not answer.
    InFrame([&] {
        no->Press();
        yesButton->Press();
    });
    Step();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(yes, 0);
}

TEST_F(PopupTest, DeleteAllRemovesPopupsWithoutClosedEvent) {
    PopupManager* manager = PopupManager::Instance();
    int closed = 0;
    // Three popups of both kinds get the same counter, so a closed event from any of them would
    // show.
    for (int i = 0; i < 2; ++i) manager->OkPopup()->SetClosedEvent([&] { ++closed; });
    manager->YesNoPopup()->SetClosedEvent([&] { ++closed; });
    Step();
    manager->DeleteAll();
    Step();
    EXPECT_EQ(manager->PopupHolder()->childCount(), 0);
    EXPECT_EQ(closed, 0);
}

// The shipped template works with a real finger: a tap on OK closes the popup.
TEST_F(PopupTest, TapOnOkClosesThePopup) {
    OkPopup* popup = PopupManager::Instance()->OkPopup();
    int closed = 0;
    popup->Init("Welcome!");
    popup->SetClosedEvent([&] { ++closed; });
    Step();
    auto* ok = ButtonOf(popup->gameObject(), "Panel/OkButton")->GetComponent<Engine::RectTransform>();
    std::array<Engine::Vector3, 4> corners;
    ok->GetWorldCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, so half their sum is the button's centre. It is
    // converted to screen pixels because the tap is given in those.
    Engine::Vector2 centre = Engine::RectTransformUtility::WorldToScreenPoint(nullptr, (corners[0] + corners[2]) * 0.5f);
    auto script = Engine::ScriptedInput::Create();
    script->Tap(1, centre);
    script->Start();
    // Several frames are needed: the finger goes down and up, the click is delivered, and the
    // popup is removed.
    Step(4);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(PopupManager::Instance()->PopupHolder()->childCount(), 0);
}
