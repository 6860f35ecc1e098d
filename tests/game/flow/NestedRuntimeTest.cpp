/*
 * Runs a second runtime while a first one is alive and compares what both hand out through the
 * same static accessors. A table of getters yields one address per piece of state: the test
 * records them for the fixture's runtime, reads them again while the inner runtime is current, and
 * a third time after it is destroyed. Which object a getter returns depends on the runtime that is
 * current at the call, so the scopes and their order carry the test. A version string and a
 * handler count are compared too, since an unchanged address says nothing about changed contents.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/LogViewer.h"
#include "tarn/framework/core/TextManager.h"
#include "tarn/framework/network/NetworkErrorHandler.h"
#include "tarn/framework/network/NetworkManager.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/services/AdNetworkConfig.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/services/ShareConfig.h"
#include "tarn/game/services/SoundManager.h"

using namespace Tarn;

namespace {

// One piece of runtime-wide state: `get` returns what the current runtime holds, making or loading
// it on first use.
struct Held {
    // Goes into the failure messages, so a mismatch names the piece of state and not just two
    // addresses.
    const char* what;
    // Returns a bare address so that unrelated types fit in one table; the test compares these and
    // does not dereference them.
    std::function<const void*()> get;
};

// The static table is shared by both runtimes without harm because it stores getters, not results:
// the lookup happens again at each call. Its fixed order lets index i mean the same entry in every
// pass.
const std::vector<Held>& AllHeld() {
    static const std::vector<Held> held = {
        {"GameConfig", [] { return static_cast<const void*>(GameConfig::Instance()); }},
        {"DebugConfig", [] { return static_cast<const void*>(DebugConfig::Instance()); }},
        {"AdNetworkConfig", [] { return static_cast<const void*>(AdNetworkConfig::Instance()); }},
        {"ShareConfig", [] { return static_cast<const void*>(ShareConfig::Instance()); }},
        {"BasicConfig", [] { return static_cast<const void*>(QV::BasicConfig::Instance()); }},
        {"AssetBundleConfig", [] { return static_cast<const void*>(QV::AssetBundle::AssetBundleConfig::Instance()); }},
        {"NetworkConfig", [] { return static_cast<const void*>(QV::Network::NetworkManager::Config().get()); }},
        {"text list", [] { return static_cast<const void*>(QV::Text::TextManager::TextList().get()); }},
        {"MainGameModel", [] { return static_cast<const void*>(MainGameModel::Instance()); }},
        {"AdNetworkManager", [] { return static_cast<const void*>(AdNetworkManager::Instance()); }},
        {"SceneLoader", [] { return static_cast<const void*>(SceneLoader::CreateInstance()); }},
        {"SoundManager", [] { return static_cast<const void*>(SoundManager::CreateInstance()); }},
        {"LogViewer", [] { return static_cast<const void*>(QV::LogViewer::CreateInstance()); }},
    };
    return held;
}

class NestedRuntimeTest : public FlowFixture {};

TEST_F(NestedRuntimeTest, TheInnerRuntimeHasItsOwnStateAndTheOuterKeepsItsAfterTheInnerEnds) {
    ASSERT_TRUE(rt->StartFirstScene("MainGame"));
    rt->StepFrames(5);
    // The outer runtime holds a configuration set in code beside the ones read from files.
    auto outerGame = std::make_shared<GameConfig>(*GameConfig::Instance());
    // Has to come before the table is read, so that the address recorded for GameConfig is that of
    // this copy.
    GameConfig::SetInstance(outerGame);
    QV::AssetBundle::AssetBundleConfig::SetAssetVersion("outer-7");
    QV::Network::NetworkErrorHandler::WarningHandler().Add([](const auto&, const auto&, const auto&, const auto&) {});
    const std::size_t outerWarningHandlers = QV::Network::NetworkErrorHandler::WarningHandler().Count();

    SceneLoader* outerLoader = SceneLoader::CreateInstance();
    std::vector<const void*> outer;
    // Calling the getters here also creates what the outer runtime did not hold yet, so the later
    // comparison has an address for each entry.
    for (const auto& h : AllHeld()) {
        outer.push_back(h.get());
        EXPECT_TRUE(outer.back()) << h.what << " in the outer runtime";
    }
    {
        // The inner runtime lives in this block; the closing brace destroys it before the outer
        // one is checked.
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        Engine::Runtime inner(o);
        InstallGame(inner);
        ASSERT_EQ(&Engine::Runtime::Current(), &inner);
        // The outer objects are still held at this point, so a different address means a separate
        // object and not reused memory.
        for (std::size_t i = 0; i < AllHeld().size(); ++i) {
            const void* own = AllHeld()[i].get();
            EXPECT_TRUE(own) << AllHeld()[i].what << " in the inner runtime";
            EXPECT_NE(own, outer[i]) << AllHeld()[i].what << ": the inner runtime has its own";
        }
        // These values differ from the outer ones on purpose: with shared storage the version read
        // at the end would be "inner-9" instead of "outer-7".
        GameConfig::SetInstance(std::make_shared<GameConfig>());
        QV::AssetBundle::AssetBundleConfig::SetAssetVersion("inner-9");
        EXPECT_EQ(QV::AssetBundle::AssetBundleConfig::AssetVersion(), "inner-9");
        inner.StepFrames(3);
    }

    ASSERT_EQ(&Engine::Runtime::Current(), rt.get());
    for (std::size_t i = 0; i < AllHeld().size(); ++i)
        EXPECT_EQ(AllHeld()[i].get(), outer[i]) << AllHeld()[i].what << " after the inner runtime ended";
    EXPECT_EQ(GameConfig::Instance(), outerGame.get());
    EXPECT_EQ(QV::AssetBundle::AssetBundleConfig::AssetVersion(), "outer-7");
    EXPECT_EQ(QV::Network::NetworkErrorHandler::WarningHandler().Count(), outerWarningHandlers)
        << "the outer runtime's error handlers are still there";
    rt->StepFrames(3);
    EXPECT_EQ(SceneLoader::Instance(), outerLoader) << "the outer runtime's frames go on with its own objects";
}

}  // namespace
