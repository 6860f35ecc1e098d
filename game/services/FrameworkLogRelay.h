#pragma once
#include <string>

namespace Tarn {

// Writes lines to the framework log from any thread. The framework log belongs to the main
// thread, so a line written elsewhere waits in a queue that the main thread empties at its next
// frame; errors also go to the engine log at once.
class FrameworkLogRelay {
public:
    // Makes the current runtime empty the queue every frame (once per runtime; main thread).
    static void Install();

    static void Log(std::string line);
    static void LogError(std::string line);

    // Empties the queue into the framework log (main thread).
    static void Flush();
};

}  // namespace Tarn
