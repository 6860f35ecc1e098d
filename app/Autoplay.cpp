/*
 * Feeds the autoplay settings of the command line to a bot and listens to its two events. The bot
 * then acts as one more input source, and its end reaches the program through the runtime's exit
 * code and quit flag.
 */
#include "tarn/app/Autoplay.h"

#include <cstdio>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/game/bot/AutoplayBot.h"

namespace TarnApp {

std::shared_ptr<Tarn::AutoplayBot> StartAutoplay(const Options& options, Engine::Runtime& runtime) {
    Tarn::AutoplaySettings settings;
    settings.stages = static_cast<int>(options.autoplayStages);
    Tarn::ParseAutoplayPolicy(options.autoplayPolicy, settings.policy);
    settings.seed = static_cast<std::uint64_t>(options.autoplaySeed);
    auto bot = std::make_shared<Tarn::AutoplayBot>(settings);
    bot->stageCleared().Add([](const Tarn::AutoplayStageReport& report) {
        std::printf("%s\n", Tarn::FormatAutoplayStage(report).c_str());
        // Standard output into a pipe is buffered in blocks, so without the flush a reader would
        // see stages late.
        std::fflush(stdout);
    });
    // A raw pointer, since a shared_ptr held by the bot's own event would keep the bot alive for
    // good.
    Tarn::AutoplayBot* seen = bot.get();
    Engine::Runtime* rt = &runtime;
    bot->ended().Add([seen, rt](Tarn::AutoplayBot::Outcome outcome) {
        if (outcome == Tarn::AutoplayBot::Outcome::Stalled) {
            std::fprintf(stderr, "tarn: autoplay: %s\n", seen->diagnostic().c_str());
            rt->exitCode = AutoplayStalledStatus;
        }
        rt->quitRequested = true;
    });
    Engine::Input::AddSource(bot);
    return bot;
}

}  // namespace TarnApp
