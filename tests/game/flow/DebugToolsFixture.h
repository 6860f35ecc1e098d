/*
 * Extends FlowFixture with the developer tools, tiny generated scenes and a scene loader for the
 * debug console and debug menu tests. SetUp prepares the runtime but starts no scene; a test calls
 * Start(), or starts the scene itself, once its own services are installed. RecordingAdNetwork
 * stands in for an ad service and notes selected calls in order.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/AdNetwork.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/devtools/Register.h"
#include "tarn/game/flow/DebugConsoleRegister.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/flow/SceneLoader.h"
#include "FlowFixture.h"

// An ad network that only records what it was asked to do.
class RecordingAdNetwork final : public Engine::AdNetwork {
public:
    std::vector<std::string> calls;
    void SetClientSideCallbacks(bool) override {}
    void Init(const std::string&) override { calls.push_back("init"); }
    void ShouldTrackNetworkState(bool) override {}
    void ValidateIntegration() override {}
    bool IsRewardedVideoAvailable() const override { return false; }
    void ShowRewardedVideo() override {}
    // Neither kind of full-screen advert is ever reported as ready.
    bool IsInterstitialReady() const override { return false; }
    void LoadInterstitial() override {}
    void ShowInterstitial() override { calls.push_back("showInterstitial"); }
    void LoadBanner(Engine::AdBannerSize, Engine::AdBannerPosition) override { calls.push_back("loadBanner"); }
    void DisplayBanner() override { calls.push_back("displayBanner"); }
    void HideBanner() override { calls.push_back("hideBanner"); }
    void DestroyBanner() override {}
};

// The game's runtime with the developer tools registered, empty scenes and a scene loader made
// in code; debug mode as the shipped basic configuration has it unless a test says otherwise.
class DebugToolsFixture : public FlowFixture {
protected:
    void SetUp() override {
        // Comes first because it creates rt, which the install calls below use.
        FlowFixture::SetUp();
        QV::RegisterDevtoolsComponents();
        Tarn::RegisterDebugComponents();
        QV::InstallDevtools(*rt);
        Tarn::InstallDebugConsole(*rt);
        rt->SetSceneSource([](Engine::Scene& scene, std::string&) {
            // Each scene gets a single object named after it, for example "BootRoot", so no scene
            // file is needed.
            Engine::GameObject::Create(scene.name() + "Root");
            return true;
        });
        Engine::Screen::SetPlatformSize(750, 1334);
    }
    void TearDown() override {
        // The flag is static and outlives the runtime; left set by HideAd(), it would reach the
        // next test.
        Tarn::MainGameModel::IsHideBanner = false;
        FlowFixture::TearDown();
    }

    void Start(bool debugMode = true) {
        // Set before the first scene starts, so that the scene already starts in the wanted mode.
        QV::BasicConfig::Instance()->SetIsDebugMode(debugMode);
        rt->StartFirstScene("MainGame");
        Engine::GameObject* go = Engine::GameObject::Create("SceneLoader");
        loader = go->AddComponent<Tarn::SceneLoader>();
        // Keeps the loader alive across scene changes, so the pointer stays usable after the first
        // one.
        Engine::DontDestroyOnLoad(go);
        rt->StepFrames(3);
    }
    std::string ActiveScene() const { return Engine::SceneManager::GetActiveScene()->name(); }
    int LinesWith(const std::string& text) {
        std::lock_guard lock(mutex);
        int n = 0;
        // Counts lines, not occurrences: a line holding the text twice adds one.
        for (auto& l : engineLines) n += l.find(text) != std::string::npos;
        return n;
    }

    // Null until Start() has run. The scene object owns the component, so the fixture must not
    // delete it.
    Tarn::SceneLoader* loader = nullptr;
};
