#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/gimmicks/ProducerRegister.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/tests/game/stage/ModelFixture.h"

namespace ProducerTest {

constexpr float kFrame = 1.f / 60.f;

// A runtime reading the small test content beside these tests (a mine, a machine, their workers,
// runners and animations), with the configuration assets made in the test.
class ProducerFixture : public ::testing::Test {
protected:
    ProducerFixture() {
        Engine::Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/tests/game/gimmicks/producers");
        Tarn::RegisterPlayerComponents();
        Tarn::RegisterProducerComponents();
        basic = std::make_shared<QV::BasicConfig>();
        QV::BasicConfig::SetInstance(basic);
        debug = std::make_shared<Tarn::DebugConfig>();
        Tarn::DebugConfig::SetInstance(debug);
        logSink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~ProducerFixture() override { Engine::Log::RemoveSink(logSink); }

    // The game configuration with the given gimmick section (item timings are fixed here).
    void SetGimmickConfig(const std::string& gimmickJson) {
        auto config = std::make_shared<Tarn::GameConfig>();
        const std::string json = R"({"Item": {"Assets": [{"Type": 2, "Template": "Test/Items/Gold"}],
            "MoveDelay": 0.1, "MoveDuration": 0.25, "ItemSize": [0.6, 0.12, 0.3]},
            "Gimmick": )" + gimmickJson + "}";
        std::string error;
        ASSERT_TRUE(Engine::FromJson(*config, nlohmann::json::parse(json), error)) << error;
        Tarn::GameConfig::SetInstance(config);
    }

    template <class T>
    T* Place(const std::string& address) {
        auto t = Engine::Assets::Load<Engine::Template>(address);
        EXPECT_TRUE(t) << address;
        return t ? Engine::Instantiate<T>(*t) : nullptr;
    }

    // Steps frames until `done` holds; false when it still does not after `seconds`.
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            rt.Step(kFrame);
        }
        return done();
    }

    Engine::Runtime rt;
    std::shared_ptr<QV::BasicConfig> basic;
    std::shared_ptr<Tarn::DebugConfig> debug;
    std::vector<std::string> errors;
    int logSink = 0;
};

}  // namespace ProducerTest
