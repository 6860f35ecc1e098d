#pragma once
#include <optional>
#include <string>
#include <vector>

namespace TarnApp {

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string dataDir;
    std::string contentDir;
    std::string touchScript;
    std::string logLevel = "info";
    std::string recordFile;
    std::string replayFile;
    std::string demo;            // "render" or "ui"
    std::string screenshotFile;
    long screenshotFrame = 1;
    int width = 1280;
    int height = 720;
    std::string scene = "Boot";  // first scene
    bool printDigest = false;    // print a fingerprint of the final state (replay checks)
    bool autoplay = false;       // the bot plays instead of a finger
    long autoplayStages = 0;     // --stages: clears after which the bot stops (0: plays on)
    std::string autoplayPolicy = "all";
};

// Parses the command line; on an error returns false with a message for the user.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* UsageText();

}  // namespace TarnApp
