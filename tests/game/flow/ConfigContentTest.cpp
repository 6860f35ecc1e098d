/*
 * Checks the game's shipped configuration and master tables against the real content folder, then
 * tests the lookup and switch rules on small configurations made in code. The content tests build
 * a ContentRuntime first and reach the assets through the static Instance() accessors, so the
 * runtime has to exist before the first such call. The later tests fill a GameConfig from JSON, or
 * hand their own objects to SetInstance(), so their results don't depend on the shipped values.
 */
#include <gtest/gtest.h>

#include "tarn/game/GameSetup.h"

#include <set>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/data/StageMasterExtension.h"

using namespace Tarn;

namespace {

// A runtime reading the game's own content folder.
struct ContentRuntime {
    Engine::Runtime rt;
    explicit ContentRuntime(std::string root = TARN_SOURCE_DIR "/content") {
        Tarn::RegisterGameComponents();  // the real configuration refers to sprites and templates
        Engine::Content::Install(rt, root);
    }
};

TEST(GameContent, ConfigurationAssetsLoadByName) {
    ContentRuntime c;
    GameConfig* game = GameConfig::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(GameConfig::Instance(), game);  // cached
    EXPECT_GT(game->Player().MaxItemStock(), 0);
    EXPECT_GT(game->Item().MoveDelay(), 0.f);
    EXPECT_GT(game->Item().ItemSize().y, 0.f);
    // Equal times pass: the camera may stop exactly when the goal's total time ends, but not
    // later.
    EXPECT_GE(game->Gimmick().Goal().TotalTime(), game->Gimmick().Goal().CameraStopTime());
    EXPECT_NE(game->Gimmick().GetGoldConfig(1), nullptr);

    QV::BasicConfig* basic = QV::BasicConfig::Instance();
    ASSERT_NE(basic, nullptr);
    const std::string key = basic->EncryptHashKey();
    // Checked with ASSERT so that the loop below can't index past the end of a short key.
    ASSERT_GE(key.size(), 16u);
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass the comparison.
    for (int i = 0; i < 16; ++i) EXPECT_LT(static_cast<unsigned char>(key[i]), 0x80);

    ASSERT_NE(DebugConfig::Instance(), nullptr);
    // IsOn() also depends on the basic configuration's debug mode, so one of the two switches
    // being off is enough to pass.
    EXPECT_FALSE(DebugConfig::Instance()->IsOn());  // the shipped values never change play
}

TEST(GameContent, MasterDataManagerIsOnePersistentCopyWithValidTables) {
    ContentRuntime c;
    MasterDataManager* m = MasterDataManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MasterDataManager::Instance(), m);
    // Compares scene addresses, so the manager has to live in the runtime's persistent scene
    // itself.
    EXPECT_EQ(m->gameObject()->scene(), &Engine::Runtime::Current().PersistentScene());
    ASSERT_NE(m->Stage(), nullptr);
    ASSERT_NE(m->Gimmick(), nullptr);

    const auto& stages = m->Stage()->param;
    ASSERT_FALSE(stages.empty());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // Ids run from 1 without gaps, in row order: the row at index 4 must have id 5.
        EXPECT_EQ(stages[i].id, static_cast<int>(i + 1));
        EXPECT_NE(stages[i].itemType1, 0) << "stage " << stages[i].id << " wants nothing";
    }

    const auto& gimmick = *m->Gimmick();
    std::set<int> types;
    for (const auto* first : GimmickMasterExtension::GetInitializeParams(gimmick)) {
        types.insert(first->type);
        EXPECT_EQ(first->level, 0);
        int max = GimmickMasterExtension::GetMaxLevel(gimmick, first->type, first->id);
        // The highest level is included: with a maximum of 3, levels 0, 1, 2 and 3 must each have
        // a row. The ASSERT ends the test at a gap, before the null row would be read.
        for (int level = 0; level <= max; ++level) {
            const auto* row = GimmickMasterExtension::GetParam(gimmick, first->type, first->id, level);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->level, level) << "gimmick " << first->type << "/" << first->id << " skips a level";
            if (row->conditionType == 1) {  // GimmickClear names a gimmick of the table
                // The three parameters are read as type, id and level, so a condition of 2, 1, 0
                // needs a row of type 2, id 1, level 0.
                EXPECT_NE(GimmickMasterExtension::GetParam(gimmick, row->conditionParam1, row->conditionParam2,
                                                           row->conditionParam3),
                          nullptr);
            }
        }
    }
    // The goal is made from the stage row alone, so the gimmick table holds no row for it.
    EXPECT_EQ(types, (std::set<int>{2, 3, 4}));
}

TEST(GameContent, MissingAssetsAreLookedUpAgain) {
    ContentRuntime c("/nonexistent/content");
    // Silences the console for the lookups that are meant to fail. The level is set through a
    // static call, so it is put back below for whatever runs afterwards.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    EXPECT_EQ(GameConfig::Instance(), nullptr);
    EXPECT_EQ(QV::BasicConfig::Instance(), nullptr);
    EXPECT_EQ(DebugConfig::Instance(), nullptr);
    EXPECT_EQ(MasterDataManager::Instance(), nullptr);
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Info);
    auto config = std::make_shared<GameConfig>();
    // The null answered above must not stick: the same accessor has to return the new object from
    // now on.
    GameConfig::SetInstance(config);
    EXPECT_EQ(GameConfig::Instance(), config.get());
}

TEST(GameConfig, LookupsReturnTheFirstMatchOrNull) {
    GameConfig config;
    std::string error;
    // Type 2 and Level 1 each appear twice with the duplicates in different places, so a lookup
    // that returned the last match would be caught.
    ASSERT_TRUE(Engine::FromJson(config, nlohmann::json::parse(R"({
        "Item": {"Assets": [{"Type": 2, "Template": null}, {"Type": 1}, {"Type": 2}]},
        "Gimmick": {"GoldConfigs": [{"Level": 1, "NeedEnergy": 5}, {"Level": 1, "NeedEnergy": 6}],
                    "RunningMachineConfigs": [{"Id": 3, "SpeedOffset": 0.5}]}
    })"), error)) << error;
    // Compares addresses, which tells the first entry of type 2 from the third.
    EXPECT_EQ(config.Item().GetAsset(2), &config.Item().Assets()[0]);
    EXPECT_EQ(config.Item().GetAsset(3), nullptr);
    // The second entry for level 1 would give 6.
    EXPECT_EQ(config.Gimmick().GetGoldConfig(1)->NeedEnergy(), 5);
    EXPECT_EQ(config.Gimmick().GetGoldConfig(0), nullptr);
    EXPECT_FLOAT_EQ(config.Gimmick().GetRunningMachineConfig(3)->SpeedOffset(), 0.5f);
    EXPECT_EQ(config.Gimmick().GetRunningMachineConfig(1), nullptr);
}

TEST(DebugConfig, ActsOnlyWithBothSwitchesOn) {
    Engine::Runtime rt;
    auto basic = std::make_shared<QV::BasicConfig>();
    QV::BasicConfig::SetInstance(basic);
    auto debug = std::make_shared<DebugConfig>();
    DebugConfig::SetInstance(debug);
    // Runs through all four combinations; only true with true may give true.
    for (bool isOn : {false, true}) {
        for (bool debugMode : {false, true}) {
            debug->SetIsOn(isOn);
            basic->SetIsDebugMode(debugMode);
            EXPECT_EQ(DebugConfig::Instance()->IsOn(), isOn && debugMode);
        }
    }
}

}  // namespace
