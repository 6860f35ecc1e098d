#include "app/Options.h"

#include <charconv>
#include <cstdlib>

#include "game/bot/AutoplayPolicy.h"

namespace TarnApp {

const char* UsageText() {
    return R"(Usage: tarn [options]

Plays the game in a window. Drag with the mouse (or a finger on a touch screen) to steer.

Options:
  --headless               run without window, audio device or GPU, with a fixed time step
  --frames N               stop after N frames
  --seconds S              stop after S seconds of simulated time
  --data-dir DIR           folder for the save store, logs and downloads
                           (default: $XDG_DATA_HOME/tarn or ~/.local/share/tarn)
  --content DIR            content folder (default: the one this build was made from)
  --touch-script FILE      feed scripted touches (JSON) into the game
  --record FILE            write every frame's time step and input to FILE
  --replay FILE            reproduce a recorded run exactly
  --log-level LEVEL        debug, info, warning, error or none (default: info)
  --screenshot FILE        write a PNG of frame --screenshot-frame (default 1), then stop
  --screenshot-frame N     which frame --screenshot captures
  --size WxH               window or offscreen size in pixels (default 1280x720)
  --scene NAME             first scene (default: Boot)
  --demo render|ui         open a sample scene instead of the game
  --print-digest           print a fingerprint of the final state of every object
  --autoplay               let the bot play from the current save, headless or in the window;
                           it prints a line per cleared stage and exits with status 3 when the
                           game makes no progress for 60 s of game time
  --stages N               with --autoplay: stop after N cleared stages
  --policy all|none        with --autoplay: buy every upgrade (all, the default) or only what
                           the goal cannot do without (none)
  --help                   show this text
)";
}

namespace {
bool ParseLong(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}
}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::string stagesOrPolicy;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            long n;
            if (!value(v)) return false;
            if (!ParseLong(v, n) || n < 0) { error = "--frames needs a whole number, not \"" + v + "\""; return false; }
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            if (!ParseDouble(v, s) || s < 0) { error = "--seconds needs a number of seconds, not \"" + v + "\""; return false; }
            o.seconds = s;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--touch-script") {
            if (!value(o.touchScript)) return false;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return false;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return false;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return false;
            if (o.logLevel != "debug" && o.logLevel != "info" && o.logLevel != "warning" && o.logLevel != "error" &&
                o.logLevel != "none") {
                error = "--log-level must be debug, info, warning, error or none";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return false;
        } else if (a == "--screenshot-frame") {
            long n;
            if (!value(v)) return false;
            if (!ParseLong(v, n) || n < 1) { error = "--screenshot-frame needs a frame number from 1"; return false; }
            o.screenshotFrame = n;
        } else if (a == "--size") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long w, h;
            if (x == std::string::npos || !ParseLong(v.substr(0, x), w) || !ParseLong(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "--size needs WIDTHxHEIGHT, for example 1280x720";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--print-digest") {
            o.printDigest = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--stages") {
            long n;
            if (!value(v)) return false;
            if (!ParseLong(v, n) || n < 1) { error = "--stages needs a number of stages from 1, not \"" + v + "\""; return false; }
            o.autoplayStages = n;
            stagesOrPolicy = a;
        } else if (a == "--policy") {
            Tarn::AutoplayPolicy policy;
            if (!value(o.autoplayPolicy)) return false;
            if (!Tarn::ParseAutoplayPolicy(o.autoplayPolicy, policy)) { error = "--policy must be all or none"; return false; }
            stagesOrPolicy = a;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--demo") {
            if (!value(o.demo)) return false;
            if (o.demo != "render" && o.demo != "ui") {
                error = "--demo must be render or ui";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    if (!stagesOrPolicy.empty() && !o.autoplay) {
        error = stagesOrPolicy + " only goes with --autoplay";
        return false;
    }
    if (o.autoplay && (!o.replayFile.empty() || !o.demo.empty())) {
        error = o.demo.empty() ? "--autoplay and --replay cannot be used together" : "--autoplay plays the game, not a --demo";
        return false;
    }
    if (!o.recordFile.empty() && !o.replayFile.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    return true;
}

}  // namespace TarnApp
