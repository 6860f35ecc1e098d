#pragma once
#include <memory>

#include "tarn/app/Options.h"

namespace Engine {
class Runtime;
}
namespace Tarn {
class AutoplayBot;
}

namespace TarnApp {

// Exit status of a run whose bot found the game making no progress.
constexpr int AutoplayStalledStatus = 3;

// Puts the bot on the input of `runtime`: a line on standard output per cleared stage; when it
// ends the run stops, after a stall with the diagnostic on standard error and a failing status.
std::shared_ptr<Tarn::AutoplayBot> StartAutoplay(const Options& options, Engine::Runtime& runtime);

}  // namespace TarnApp
