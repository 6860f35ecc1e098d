#pragma once
#include <optional>
#include <string>

namespace Demos {

// How the tarn program runs a demo (filled from its command line).
struct DemoOptions {
    bool headless = false;          // offscreen instead of a window
    std::string screenshotFile;     // write this PNG (headless: then stop)
    long screenshotFrame = 1;       // ... of this frame (1 = the first)
    std::optional<long> frames;     // stop after this many frames (window: otherwise until closed)
    int width = 1280;               // pixels (window: points)
    int height = 720;
    std::string contentDir;         // the game's content folder; the demo reads <contentDir>/demo
};

}  // namespace Demos
