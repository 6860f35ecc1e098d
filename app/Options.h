#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace TarnApp {

// Every command-line setting of `tarn`. A new option is a field here and one line in
// DescribeOptions (app/Options.cpp); help, parsing and checking follow from that line.
struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string dataDir;
    std::string contentDir;
    std::string touchScript;
    std::string logLevel = "info";
    std::string recordFile;
    std::string replayFile;
    std::string demo;            // a sample's name, "menu" or "list"
    std::string quality = "auto";  // auto (measured once per build), low, medium or high
    std::string screenshotFile;
    long screenshotFrame = 1;
    int width = 1280;
    int height = 720;
    std::optional<int> msaa;     // window multisampling; unset: 4 on a GPU, off on a software renderer
    std::string scene = "Boot";  // first scene
    bool printDigest = false;    // print a fingerprint of the final state (replay checks)
    bool debug = false;          // debug mode: console, version label, framework logs
    bool autoplay = false;       // the bot plays instead of a finger
    long autoplayStages = 0;     // --stages: clears after which the bot stops (0: plays on)
    std::string autoplayPolicy = "all";
    long autoplaySeed = 1;       // --seed: draws the order of --policy random
};

// Declares tarn's options on `app`, storing into `o`.
void DescribeOptions(CLI::App& app, Options& o);

// Parses the arguments after the program name. Returns the exit status when tarn should stop at once
// (0 after --help or --version, printed on `out`; 2 after a usage error, printed on `err`).
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out, std::ostream& err);

}  // namespace TarnApp
