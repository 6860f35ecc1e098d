/*
 * Gives UI tests a complete runtime: components registered, content installed, a fixed screen size
 * and both configuration singletons set. The constructor builds it in that order and the
 * destructor takes it down in reverse, runtime first. Each test writes to a temporary directory of
 * its own, and tests move time on through Step. The configurations are process-wide, so they are
 * cleared at the end to keep one test's settings out of the next.
 */
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/gimmicks/ProducerRegister.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/game/ui/MainUiRegister.h"

namespace UiTest {

constexpr float kFrame = 1.f / 60.f;

// A runtime over the shipped content (templates, sprites, fonts) with a landscape design-size
// screen and an item configuration that has both icons.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        Tarn::RegisterGameComponents();
        Tarn::RegisterPlayerComponents();
        Tarn::RegisterGimmickComponents();
        Tarn::RegisterProducerComponents();
        Tarn::RegisterMainUiComponents();
        Engine::RuntimeOptions options;
        options.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        options.version = "1.2.0";
        // The process id and test name keep tests running in parallel out of each other's files.
        // The directory is emptied first because a process id can come round again after a run
        // that left files behind.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tarn-ui-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        options.dataPath = dataDir.string();
        rt = std::make_unique<Engine::Runtime>(options);
        rt->StartFirstScene("Test");
        Engine::Content::Install(*rt, options.contentPath);
        Engine::Screen::SetPlatformSize(1334, 750);
        SetGameConfig(R"({
            "Player": {"MaxItemStock": 20},
            "Item": {"Assets": [{"Type": 1, "Icon01": "UI/Icons/Bill", "Icon02": "UI/Icons/Bill", "Template": "Templates/Items/Bill"},
                                {"Type": 2, "Icon01": "UI/Icons/GoldBar", "Icon02": "UI/Icons/GoldBar", "Template": "Templates/Items/GoldBar"}],
                     "MoveDelay": 0.1, "MoveDuration": 0.25, "ItemSize": [0.6, 0.12, 0.3], "DefaultItemCount": 6},
            "Gimmick": {"GoldConfigs": [{"Level": 1, "NeedEnergy": 10, "DropStockCount": 4},
                                         {"Level": 2, "NeedEnergy": 6, "DropStockCount": 3}]}
        })");
        basic = std::make_shared<QV::BasicConfig>();
        basic->SetIsDebugMode(true);
        basic->SetEncryptHashKey("ui-test-key-0123456789abcdef");
        QV::BasicConfig::SetInstance(basic);
    }
    ~UiFixture() override {
        // The runtime goes first, so that objects destroyed with it can still read the
        // configurations and the data directory still exists.
        rt.reset();
        Tarn::GameConfig::SetInstance(nullptr);
        QV::BasicConfig::SetInstance(nullptr);
        std::error_code ignored;
        // The error code overload reports failure without throwing, which matters because an
        // exception leaving a destructor would end the process.
        std::filesystem::remove_all(dataDir, ignored);
    }

    // Returns void because ASSERT_TRUE needs to return from the function it is in, which also
    // rules out using it directly in the constructor. When the JSON does not fit, the test is
    // marked failed and the configuration set before stays in place. A test can call this again to
    // replace the default configuration.
    static void SetGameConfig(const std::string& json) {
        auto config = std::make_shared<Tarn::GameConfig>();
        std::string error;
        ASSERT_TRUE(Engine::FromJson(*config, nlohmann::json::parse(json), error)) << error;
        Tarn::GameConfig::SetInstance(config);
    }

    void Step(int frames = 1) { rt->StepFrames(frames, kFrame); }

    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> rt;
    std::shared_ptr<QV::BasicConfig> basic;
};

}  // namespace UiTest
