/*
 * Runs the debug console inside the game: how its canvases are fitted to the phone, which options
 * it lists and what each option does. Most tests call the fixture's Start(), which sets debug
 * mode, starts MainGame and makes the scene loader, and then use the console's root object or the
 * current DebugConsoleOptions. Effects are read back from the scene tree, the engine log, the save
 * data and a recording ad network. Scene changes are checked only after a few frames have been
 * stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/framework/devtools/DebugConsole.h"
#include "tarn/framework/devtools/DebugMenuBase.h"
#include "tarn/game/flow/DebugConsoleOptions.h"
#include "tarn/game/flow/DebugConsoleSupporter.h"
#include "tarn/game/flow/DebugMenu.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "DebugToolsFixture.h"

using namespace Tarn;
using QV::DebugConsole;

namespace {

// Names of the direct children in sibling order, without grandchildren. A fitted canvas therefore
// shows just "SafeAre", and its former children appear one level down.
std::vector<std::string> ChildNames(Engine::Transform* t) {
    std::vector<std::string> names;
    for (int i = 0; i < t->childCount(); ++i) names.push_back(t->GetChild(i)->gameObject()->Name());
    return names;
}

// A canvas with a scaler and three children, as a console would build a panel.
Engine::GameObject* MakePanelCanvas(const std::string& name, Engine::Transform* parent) {
    auto* rect = Engine::RectTransform::Create(name, parent);
    rect->gameObject()->AddComponent<Engine::Canvas>();
    rect->gameObject()->AddComponent<Engine::UI::CanvasScaler>();
    for (const char* child : {"A", "B", "C"}) Engine::RectTransform::Create(child, rect);
    return rect->gameObject();
}

}  // namespace

TEST_F(DebugToolsFixture, ConsoleExistsOnlyInDebugMode) {
    // The base fixture turns debug mode on during SetUp, so it has to be switched off explicitly
    // here.
    Start(false);
    EXPECT_FALSE(DebugConsole::IsInitialized());
    EXPECT_EQ(rt->Find(DebugConsole::RootObjectName), nullptr);
    EXPECT_TRUE(DebugConsole::Entries().empty());
}

TEST_F(DebugToolsFixture, ConsoleCanvasesScaleWithThePhoneAndKeepInsideTheSafeArea) {
    Start(true);
    ASSERT_TRUE(DebugConsole::IsInitialized());
    Engine::GameObject* root = rt->Find(DebugConsole::RootObjectName);
    ASSERT_TRUE(root);
    EXPECT_EQ(LinesWith("DebugConsoleSupporter"), 2) << "a start and an end line";

    // The path runs through "SafeAre", so finding the trigger here shows that it was moved and not
    // left directly under its canvas.
    auto* trigger = root->transform()->Find(std::string(DebugConsole::TriggerCanvasName) + "/SafeAre/" +
                                            DebugConsole::TriggerContainerName);
    ASSERT_TRUE(trigger) << "the trigger moved into the safe-area container";
    auto* triggerRect = trigger->gameObject()->GetComponent<Engine::RectTransform>();
    EXPECT_EQ(triggerRect->sizeDelta(), Engine::Vector2(72, 72));

    auto* canvasObject = root->transform()->Find(DebugConsole::TriggerCanvasName)->gameObject();
    EXPECT_EQ(ChildNames(canvasObject->transform()), std::vector<std::string>{"SafeAre"});
    auto* scaler = canvasObject->GetComponent<Engine::UI::CanvasScaler>();
    EXPECT_EQ(scaler->uiScaleMode(), Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // On the fixture's 750x1334 screen the width gives a scale of 750/432 and the height 1334/768,
    // both about 1.74, so the two axes agree on the size.
    EXPECT_EQ(scaler->referenceResolution(), Engine::Vector2(432, 768));
    EXPECT_EQ(canvasObject->GetComponent<Engine::Canvas>()->sortingLayerName(), "Default");
    auto* safe = canvasObject->GetComponent<Engine::UI::SafeArea>();
    ASSERT_TRUE(safe);
    EXPECT_EQ(safe->panel()->gameObject()->Name(), "SafeAre");

    // A canvas the console adds later is adapted once it appears, its children kept in order.
    Engine::GameObject* late = MakePanelCanvas("Late Panel", root->transform());
    // The panel was made after the console had been set up, so one frame has to be enough for it
    // to be noticed and fitted.
    rt->Step(1 / 60.f);
    EXPECT_EQ(ChildNames(late->transform()), std::vector<std::string>{"SafeAre"});
    EXPECT_EQ(ChildNames(late->transform()->Find("SafeAre")), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(late->GetComponent<Engine::UI::CanvasScaler>()->referenceResolution(), Engine::Vector2(432, 768));
    rt->StepFrames(3);
    EXPECT_EQ(ChildNames(late->transform()), std::vector<std::string>{"SafeAre"}) << "each canvas is adapted once";

    // The game's options are listed, and nothing else.
    std::vector<std::string> names;
    for (const auto& o : DebugConsole::Entries()) names.push_back(o.displayName);
    // The vectors are compared in order, so moving an option fails here just as adding one does.
    EXPECT_EQ(names, (std::vector<std::string>{"TimeScale", "セーブデータ削除", "デバッグメニュー", "タイトルに戻る",
                                               "広告＆デバッグ非表示"}));
}

TEST_F(DebugToolsFixture, MissingTriggerIsOneErrorAndTheCanvasesAreStillFitted) {
    rt->StartFirstScene("MainGame");
    // The root is built by hand with a canvas but no trigger, and Setup() is called directly.
    // Start() isn't used, so the fixture's loader stays null in this test.
    Engine::GameObject* root = Engine::GameObject::Create(DebugConsole::RootObjectName);
    Engine::GameObject* canvas = MakePanelCanvas("Panel", root->transform());
    DebugConsoleSupporter::Setup();
    EXPECT_EQ(LinesWith(DebugConsole::TriggerContainerName), 1);
    EXPECT_EQ(ChildNames(canvas->transform()), std::vector<std::string>{"SafeAre"});
}

TEST_F(DebugToolsFixture, OptionsOfferTheTimeScaleInHalfStepsUnderGeneral) {
    Start(true);
    auto options = DebugConsoleOptions::Current();
    auto entries = options->Options();
    // The size is asserted before entries[0] is bound to a reference below; that reference is
    // valid only while this local vector is left unchanged.
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& o : entries) EXPECT_EQ(o.category, "General") << o.name;
    const QV::DebugOption& ts = entries[0];
    EXPECT_EQ(ts.name, "TimeScale");
    EXPECT_EQ(ts.kind, QV::DebugOption::Kind::Number);
    EXPECT_EQ(ts.min, 0);
    EXPECT_EQ(ts.max, 4);
    // With a range of 0 to 4, half steps give nine settings: 0, 0.5, 1 and so on up to 4.
    EXPECT_EQ(ts.step, 0.5);
    std::vector<std::string> actions;
    // Starts at 1 because entry 0 is the TimeScale number checked above; the rest are the actions.
    for (std::size_t i = 1; i < entries.size(); ++i) actions.push_back(entries[i].name);
    EXPECT_EQ(actions, (std::vector<std::string>{"DeleteSaveData", "OpenDebugMenu", "ReturnTitle", "HideAd"}));

    std::vector<std::string> changed;
    // The handler captures local variables by reference, so it is removed at the end of the test,
    // before they go out of scope.
    auto handle = options->PropertyChanged.Add([&](const void* sender, const std::string& name) {
        EXPECT_EQ(sender, options.get());
        changed.push_back(name);
    });
    ts.setNumber(0);
    EXPECT_EQ(changed, std::vector<std::string>{"TimeScale"});
    // Read after the scale was set to 0, so the 30 frames that follow must add nothing to it.
    float before = Engine::Time::time();
    rt->StepFrames(30);
    EXPECT_EQ(Engine::Time::time(), before) << "time scale 0 pauses the game's time";
    EXPECT_EQ(ts.getNumber(), 0);
    options->SetTimeScale(2);
    rt->StepFrames(30);
    // 30 frames of 1/60 s at double speed make 1.0 s. The paused frames added nothing, so the time
    // read before them still serves as the start.
    EXPECT_NEAR(Engine::Time::time() - before, 1.0f, 1e-3f);
    options->SetTimeScale(1);
    options->PropertyChanged.Remove(handle);
}

TEST_F(DebugToolsFixture, ActionsDeleteTheSaveOpenTheMenuReturnToBootAndHideAdverts) {
    auto network = std::make_shared<RecordingAdNetwork>();
    // Installed before Start() so that the advert calls further down end up in network->calls.
    Engine::AdNetwork::Install(network);
    Start(true);
    auto options = DebugConsoleOptions::Current();

    // Return to the title.
    options->ReturnTitle();
    rt->StepFrames(3);
    EXPECT_EQ(ActiveScene(), "Boot");
    // Goes back to MainGame first; otherwise finding "Boot" after the deletion would prove
    // nothing.
    loader->ChangeScene(SceneName::MainGame, nullptr, nullptr);
    rt->StepFrames(3);
    ASSERT_EQ(ActiveScene(), "MainGame");

    // Delete the save data: a fresh default record, back at the boot scene, the panel gone.
    GameManager::Instance()->GetUserSaveData()->SetClearCount(7);
    // Saving the 7 puts it in the stored record too, so the Load() below can tell a replaced
    // record from one that was reset only in memory.
    GameManager::Instance()->GetUserSaveData()->Save();
    DebugConsole::ShowPanel();
    options->DeleteSaveData();
    EXPECT_EQ(GameManager::Instance()->GetUserSaveData()->ClearCount(), 0);
    EXPECT_FALSE(DebugConsole::IsPanelShown());
    rt->StepFrames(3);
    EXPECT_EQ(ActiveScene(), "Boot");
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 0) << "the stored record is the fresh one";

    // Open the debug menu: the game's menu, kept across scene loads, opened again on later calls.
    DebugConsole::ShowPanel();
    options->OpenDebugMenu();
    EXPECT_FALSE(DebugConsole::IsPanelShown());
    // The cast gives null if the open menu is of another type, and the ASSERT then stops the test
    // before it is used.
    auto* menu = dynamic_cast<DebugMenu*>(QV::DebugMenuBase::Instance());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    menu->Hide();
    loader->ChangeScene(SceneName::MainGame, nullptr, nullptr);
    rt->StepFrames(3);
    options->OpenDebugMenu();
    // The same pointer after a hide and a scene change shows that the menu was reopened, not built
    // again.
    EXPECT_EQ(QV::DebugMenuBase::Instance(), menu);
    EXPECT_TRUE(menu->gameObject()->activeSelf());

    // Hide the adverts: the banner goes and no interstitial follows.
    AdNetworkManager* ads = AdNetworkManager::Instance();
    ads->Initialize();
    ads->LoadBanner({});
    // The recording network never reports a loaded banner by itself, so the event is raised by
    // hand. The manager has to count the banner as loaded before HideAd() is tried.
    network->bannerAdLoaded.Invoke();
    ASSERT_TRUE(ads->IsCompletedLoadBanner());
    options->HideAd();
    // A static flag that would carry over into later tests; the fixture's TearDown clears it.
    EXPECT_TRUE(MainGameModel::IsHideBanner);
    EXPECT_EQ(std::count(network->calls.begin(), network->calls.end(), "hideBanner"), 1);
}
