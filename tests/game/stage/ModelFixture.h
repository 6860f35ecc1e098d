/*
 * Builds small gimmick and stage tables in memory and puts known configuration in place for tests
 * of the game's models. A test describes gimmicks as Row values, which GimmickTable turns into
 * table parameters, while StageRow and StageTable do the same for stages. The tables are only
 * returned: the test passes them on itself. ModelFixture installs the configuration instances
 * before the test body runs, and a test can call SetGameConfig again to replace the game's part.
 */
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"

namespace ModelTest {

// A gimmick table row; the arguments not given stay 0 (condition Always, no produce, no wants).
struct Row {
    // These three have no default, as together they identify a row. The remaining fields can be
    // left off the end of a braced list.
    std::int32_t type, id, level;
    std::int32_t unlockStage = 0;
    std::int32_t conditionType = 0, p1 = 0, p2 = 0, p3 = 0;
    std::int32_t produceItemType = 0, produceItemMax = 0;
    float speed = 0;
    std::int32_t t1 = 0, q1 = 0, t2 = 0, q2 = 0;

    // Copies field by field into the real row type. A third wanted item cannot be given, so that
    // slot keeps whatever a new Param holds.
    Tarn::GimmickMaster::Param Param() const {
        Tarn::GimmickMaster::Param p;
        p.type = type;
        p.id = id;
        p.level = level;
        p.unlockStage = unlockStage;
        p.conditionType = conditionType;
        p.conditionParam1 = p1;
        p.conditionParam2 = p2;
        p.conditionParam3 = p3;
        p.produceItemType = produceItemType;
        p.produceItemMax = produceItemMax;
        p.speed = speed;
        p.itemType1 = t1;
        p.itemQuantity1 = q1;
        p.itemType2 = t2;
        p.itemQuantity2 = q2;
        return p;
    }
};

inline std::shared_ptr<Tarn::GimmickMaster> GimmickTable(std::initializer_list<Row> rows) {
    auto table = std::make_shared<Tarn::GimmickMaster>();
    // Rows keep the order in which the test lists them; nothing is sorted or checked for
    // duplicates.
    for (const Row& r : rows) table->param.push_back(r.Param());
    return table;
}

inline Tarn::StageMaster::Param StageRow(std::int32_t id, std::int32_t t1, std::int32_t q1, std::int32_t t2 = 0,
                                         std::int32_t q2 = 0) {
    Tarn::StageMaster::Param p;
    p.id = id;
    p.itemType1 = t1;
    p.itemQuantity1 = q1;
    p.itemType2 = t2;
    p.itemQuantity2 = q2;
    return p;
}

// Stage n wants n * 10 bills, so a goal tells which row it was built from.
inline std::shared_ptr<Tarn::StageMaster> StageTable(int count) {
    auto table = std::make_shared<Tarn::StageMaster>();
    for (int id = 1; id <= count; ++id) table->param.push_back(StageRow(id, 1, id * 10));
    return table;
}

// A runtime with configuration assets made in the test; nothing is read from the content folder.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Gold levels differ in both values, so a test can tell from a number which level's entry
        // was used.
        SetGameConfig(R"({
            "Player": {"MaxItemStock": 20},
            "Gimmick": {"GoldConfigs": [{"Level": 1, "NeedEnergy": 10, "DropStockCount": 4},
                                         {"Level": 2, "NeedEnergy": 6, "DropStockCount": 3},
                                         {"Level": 3, "NeedEnergy": 15, "DropStockCount": 5}]}
        })");
        basic = std::make_shared<QV::BasicConfig>();
        QV::BasicConfig::SetInstance(basic);
        debug = std::make_shared<Tarn::DebugConfig>();
        Tarn::DebugConfig::SetInstance(debug);
    }

    void SetGameConfig(const std::string& json) {
        // Starts from a new GameConfig, so settings from an earlier call do not linger. If parsing
        // into it fails, the ASSERT leaves only this function and the previous instance stays
        // installed.
        auto config = std::make_shared<Tarn::GameConfig>();
        std::string error;
        ASSERT_TRUE(Engine::FromJson(*config, nlohmann::json::parse(json), error)) << error;
        Tarn::GameConfig::SetInstance(config);
    }

    // Counts the error lines written while it lives.
    struct ErrorCounter {
        int count = 0;
        int sink;
        // Member initializers run before the constructor body, so this saves the level before the
        // console is silenced.
        Engine::LogLevel console = Engine::Log::ConsoleLevel();
        ErrorCounter() {
            Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
            // The sink holds this object's address, so a counter must stay where it was made and
            // must not be copied. Lines below or above Error in level are not counted.
            sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view) {
                if (level == Engine::LogLevel::Error) ++count;
            });
        }
        ~ErrorCounter() {
            // The sink goes first, so no later log line can reach a counter that no longer exists.
            Engine::Log::RemoveSink(sink);
            Engine::Log::SetConsoleLevel(console);
        }
    };

    // Declared first, so it exists before SetUp installs the instances and is destroyed after the
    // two pointers below.
    Engine::Runtime rt;
    std::shared_ptr<QV::BasicConfig> basic;
    std::shared_ptr<Tarn::DebugConfig> debug;
};

}  // namespace ModelTest
