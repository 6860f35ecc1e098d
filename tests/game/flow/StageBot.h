#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "tarn/engine/input/Input.h"
#include "tarn/game/bot/AutoplayBot.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/tests/game/flow/GameRun.h"

// Boots the game and steps until it plays a stage: `scene` is that stage's scene, or the result
// says where the way there ended.
inline ::testing::AssertionResult BootToStage(GameRun& run, Tarn::MainGameScene*& scene) {
    scene = nullptr;
    if (!run.Boot()) return ::testing::AssertionFailure() << "the boot scene does not start";
    scene = run.UntilPlaying();
    if (!scene) return ::testing::AssertionFailure() << "the game never plays a stage";
    return ::testing::AssertionSuccess();
}

// The autoplay bot playing the current stage through the touch input, as a player would, from
// now until Stop() or the end of the scope; it ends by itself after one cleared stage. Made after
// the run, so that it lets go of the run's input before the run ends.
class StageBot {
public:
    StageBot() {
        Tarn::AutoplaySettings settings;
        settings.stages = 1;
        bot_ = std::make_shared<Tarn::AutoplayBot>(settings);
        Engine::Input::AddSource(bot_);
    }
    ~StageBot() { Stop(); }
    StageBot(const StageBot&) = delete;
    StageBot& operator=(const StageBot&) = delete;

    void Stop() {
        if (bot_) Engine::Input::RemoveSource(bot_);
        bot_.reset();
    }

private:
    std::shared_ptr<Tarn::AutoplayBot> bot_;
};
