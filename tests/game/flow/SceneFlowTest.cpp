/*
 * Steps a runtime frame by frame and checks when the scene loader and the game manager act: on
 * which frame a scene is entered, how long the loading view stays and who holds the singleton
 * slot. SetUp installs a scene source that puts a ProbeScene into a loaded scene, and the probe
 * writes "scene:call" strings through a static pointer into the fixture's event list, which the
 * tests compare in order. The first scene is started before a loader is made, and nothing moves on
 * until the test steps the runtime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/flow/BaseScene.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/ui/LoadingView.h"
#include "FlowFixture.h"

using namespace Tarn;

namespace {

// A scene component that records its hand-shake and reports ready when told to.
class ProbeScene : public BaseScene {
public:
    // Static because the probes are created inside a scene load, where a test has no instance to
    // hand the list to. Null means calls go unrecorded.
    inline static std::vector<std::string>* events = nullptr;
    // Read when Initialize runs, so a test has to change it before the scene gets that far. It
    // outlives a test, hence the reset in SetUp.
    inline static bool reportReadyAtOnce = true;
    Callback pendingReady;
    void Initialize(Callback ready) override {
        if (events) events->push_back(gameObject()->scene()->name() + ":Initialize");
        // The event is recorded before ready() runs, so Initialize stands ahead of OnLoadEnded in
        // the list even when the loader answers within this call.
        if (reportReadyAtOnce) ready();
        else pendingReady = ready;
    }
    void OnLoadEnded() override {
        if (events) events->push_back(gameObject()->scene()->name() + ":OnLoadEnded");
    }
};

// Every scene of these tests holds one ProbeScene; the start-up objects are made in code.
class SceneFlowTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        ProbeScene::events = &events;
        ProbeScene::reportReadyAtOnce = true;
        // Succeeds for any name, so "Sandbox" loads like a real scene although the loader does not
        // know it.
        rt->SetSceneSource([](Engine::Scene& scene, std::string&) {
            Engine::GameObject::Create(scene.name() + "Root")->AddComponent<ProbeScene>();
            return true;
        });
    }
    void TearDown() override {
        // The list is a member of this fixture, so the static pointer must be dropped before the
        // fixture goes or it would dangle.
        ProbeScene::events = nullptr;
        FlowFixture::TearDown();
    }
    SceneLoader* MakeLoader(bool shouldLoading, std::vector<SceneName> loadingScenes = {}) {
        // Lives until the return, so the loader's fields and its view are set before the scope
        // closes.
        Engine::Runtime::ConstructionScope scope;
        auto* go = Engine::GameObject::Create("SceneLoader");
        auto* loader = go->AddComponent<SceneLoader>();
        loader->shouldLoading = shouldLoading;
        loader->loadingSceneList = std::move(loadingScenes);
        loader->loadingTime = 3.0f;
        auto* viewObject = Engine::GameObject::Create("LoadingView", go->transform());
        viewObject->SetActive(false);
        loader->loadingView = viewObject->AddComponent<LoadingView>();
        // The loader has to outlive the scene changes it makes; the view is its child and stays
        // with it.
        Engine::DontDestroyOnLoad(go);
        return loader;
    }
    std::vector<std::string> events;
};

}  // namespace

TEST_F(SceneFlowTest, FirstSceneIsEnteredAgainThroughTheLoaderOneFrameAfterStart) {
    rt->StartFirstScene("Boot");
    MakeLoader(false);
    EXPECT_TRUE(events.empty()) << "the engine's own first load initialises nothing";
    rt->Step(1 / 60.f);  // GameManager runs the initialised callback: ChangeScene(Boot)
    rt->Step(1 / 60.f);  // Boot loaded again
    EXPECT_TRUE(events.empty()) << "initialisation waits one frame after the load";
    rt->Step(1 / 60.f);
    EXPECT_EQ(events, (std::vector<std::string>{"Boot:Initialize", "Boot:OnLoadEnded"}));
    EXPECT_TRUE(HasFrameworkLog("First Scene : Boot"));
    EXPECT_TRUE(HasEngineLog("Boot : SceneLoaded"));
}

TEST_F(SceneFlowTest, UnknownFirstSceneRegistersButTriggersNothing) {
    rt->StartFirstScene("Sandbox");
    auto* loader = MakeLoader(false);
    rt->StepFrames(5);
    EXPECT_EQ(SceneLoader::Instance(), loader);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(HasEngineLog("Sandbox : SceneLoaded"));
}

// A callback added before the first frame runs in that frame; one added later is not called on the
// spot but in the next step. The three extra frames show that neither runs twice.
TEST_F(SceneFlowTest, InitializedEventRunsOnTheFirstFrameThenNextFrameEachOnce) {
    rt->StartFirstScene("Sandbox");
    int early = 0, late = 0;
    GameManager::Instance()->AddInitializedEvent([&] { ++early; });
    rt->Step(1 / 60.f);
    EXPECT_EQ(early, 1);
    GameManager::Instance()->AddInitializedEvent([&] { ++late; });
    EXPECT_EQ(late, 0);
    rt->Step(1 / 60.f);
    rt->StepFrames(3);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

// The longer side is capped at 1920 and the other scaled alike: 2340x1080 gives 1080 * 1920 / 2340
// = 886.15, so 886. Sizes within the cap are not enlarged, as 1000x1000 shows.
TEST_F(SceneFlowTest, ResolutionCapKeepsTheAspectOfTheLongerSide) {
    rt->StartFirstScene("Sandbox");
    struct Case { int w, h, expectW, expectH; };
    for (Case c : {Case{2340, 1080, 1920, 886}, Case{1080, 2340, 886, 1920}, Case{1920, 1080, 1920, 1080},
                   Case{1000, 1000, 1000, 1000}, Case{2000, 2000, 1920, 1920}}) {
        Engine::Screen::SetPlatformSize(c.w, c.h);
        GameManager::SetScreenResolution();
        EXPECT_EQ(Engine::Screen::width(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(Engine::Screen::height(), c.expectH) << c.w << "x" << c.h;
    }
}

TEST_F(SceneFlowTest, BackSceneReturnsToTheSceneBeforeTheLastChange) {
    rt->StartFirstScene("Boot");
    auto* loader = MakeLoader(false);
    rt->StepFrames(3);
    loader->ChangeScene(SceneName::MainGame, nullptr, nullptr);
    loader->ChangeScene(SceneName::MainGameUi, nullptr, nullptr);
    // No frame has run since the two changes, so the way back is recorded by the call itself and
    // not by the finished load.
    EXPECT_EQ(loader->GetBackSceneData().SceneName, SceneName::MainGame);
    rt->StepFrames(3);
    loader->BackScene();
    rt->StepFrames(3);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->name(), "MainGame");
    EXPECT_EQ(loader->CurrentSceneName(), SceneName::MainGame);
}

TEST_F(SceneFlowTest, LoadingViewCoversListedScenesUntilLoadingTimeAfterReady) {
    rt->StartFirstScene("Boot");
    auto* loader = MakeLoader(true, {SceneName::MainGame});
    rt->StepFrames(3);
    events.clear();
    ProbeScene::reportReadyAtOnce = false;
    loader->ChangeScene(SceneName::MainGame, nullptr, nullptr);
    EXPECT_TRUE(loader->loadingView->IsShowing());
    rt->StepFrames(2);
    auto* scene = Engine::FindObjectOfType<ProbeScene>();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->pendingReady);
    rt->StepSeconds(5.f);
    EXPECT_TRUE(loader->loadingView->IsShowing()) << "the view waits for the scene's ready report";
    scene->pendingReady();
    // loadingTime is 3 s and counts from the ready report, not from the scene change: 2.9 s after
    // it the view still shows, and 0.2 s more makes 3.1 s and ends it. The 5 s spent waiting
    // before do not count.
    rt->StepSeconds(2.9f);
    EXPECT_TRUE(loader->loadingView->IsShowing());
    EXPECT_EQ(events, (std::vector<std::string>{"MainGame:Initialize"}));
    rt->StepSeconds(0.2f);
    EXPECT_FALSE(loader->loadingView->IsShowing());
    EXPECT_EQ(events, (std::vector<std::string>{"MainGame:Initialize", "MainGame:OnLoadEnded"}));

    // A scene not in the list: no view, OnLoadEnded right after the ready report.
    ProbeScene::reportReadyAtOnce = true;
    events.clear();
    loader->ChangeScene(SceneName::MainGameUi, nullptr, nullptr);
    EXPECT_FALSE(loader->loadingView->IsShowing());
    rt->StepFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"MainGameUi:Initialize", "MainGameUi:OnLoadEnded"}));
}

TEST_F(SceneFlowTest, ASecondSingletonComponentLeavesTheFirstRegistered) {
    rt->StartFirstScene("Sandbox");
    auto* first = Engine::GameObject::Create("A")->AddComponent<SceneLoader>();
    auto* second = Engine::GameObject::Create("B")->AddComponent<SceneLoader>();
    EXPECT_EQ(SceneLoader::Instance(), first);
    EXPECT_TRUE(second->IsAlive());
    Engine::Destroy(second->gameObject());
    rt->Step(1 / 60.f);
    // The end of an unregistered component must not empty the slot; only when the registered one
    // goes does Instance become null.
    EXPECT_EQ(SceneLoader::Instance(), first);
    Engine::Destroy(first->gameObject());
    rt->Step(1 / 60.f);
    EXPECT_EQ(SceneLoader::Instance(), nullptr);
}
