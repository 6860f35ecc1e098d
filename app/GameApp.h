#pragma once
#include "tarn/app/Options.h"

namespace TarnApp {

// Runs the game (or a demo) with the given options; returns the process exit code.
int Run(const Options& options);

}  // namespace TarnApp
