/*
 * Turns the command line into an Options struct and describes the program for its help.
 * ParseOptions builds a CLI11 app, gives it the program text, lets DescribeOptions bind each
 * option to a field, and then parses. The bindings are references, so the struct has to outlive
 * the parse. Values are checked for form and range here, while files and sample names are looked
 * up later by the code that runs the game.
 */
#include "tarn/app/Options.h"

#include <climits>

#include "tarn/tools/cli/CommandLine.h"

namespace TarnApp {

namespace {

// This is text: a row here neither reads a variable nor sets a status. The statuses have to be
// kept in step by hand with the code that returns them: 1 from Fail, 2 from a usage error or an
// unknown sample, 3 from AutoplayStalledStatus. The row with an empty name carries on the remark
// about the XDG rows above it.
const TarnCli::Program kProgram{
    "tarn",
    "Plays the game in a window. Drag with the mouse (or a finger on a touch screen) to steer.",
    {
        {"TARN_CONTENT_DIR", "content folder when --content is not given (then the install's share/tarn/content)"},
        {"TARN_UI_FONTS", "font files for the UI, separated by ':' (first is the main font)"},
        {"TARN_AD_NETWORK_MODE", "how the stand-in ad network answers: Fill, NoFill, LoadError or ShowError"},
        {"TARN_ENCRYPT_HASH_KEY", "key of the save store's encryption (a secret)"},
        {"TARN_NETWORK_SHARED_KEY_<ENV>", "initial shared key of the game server per environment (a secret)"},
        {"TARN_REDMINE_ACCESS_KEY", "access key of the issue tracker used by the debug console (a secret)"},
        {"XDG_DATA_HOME", "the save store goes to $XDG_DATA_HOME/tarn (default ~/.local/share/tarn)"},
        {"XDG_STATE_HOME", "logs and analytics go to $XDG_STATE_HOME/tarn (default ~/.local/state/tarn)"},
        {"XDG_CACHE_HOME", "downloads go to $XDG_CACHE_HOME/tarn (default ~/.cache/tarn)"},
        {"", "(a relative XDG_* value is ignored, as the base-directory rules say)"},
        {"DISPLAY, WAYLAND_DISPLAY", "the display for the window (not needed with --headless)"},
        {"SDL_VIDEODRIVER", "SDL's video driver for the window: x11, wayland, offscreen, ... (default: SDL's choice)"},
        {"SDL_AUDIODRIVER", "SDL's audio driver; without a sound card the game goes on silent"},
        {"http_proxy, HTTPS_PROXY", "proxy of the game's HTTP and HTTPS requests (asset and game servers)"},
        {"ALL_PROXY", "proxy of any request the two above do not cover"},
        {"NO_PROXY", "hosts reached without a proxy, separated by ','; loopback always is"},
    },
    {
        {0, "the run ended normally"},
        {1, "the run failed (a message on stderr says why)"},
        {2, "the command line was not understood"},
        {3, "--autoplay: the game made no progress for 60 s of game time (stderr says where)"},
    },
};

// "1280x720" -> width and height.
void ParseSize(const std::string& text, Options& o) {
    // Splits at the first lower-case x: "1280x720" gives "1280" and "720", while "1280X720" has no
    // separator and is refused.
    auto x = text.find('x');
    if (x == std::string::npos) throw CLI::ValidationError("--size", "needs WIDTHxHEIGHT, for example 1280x720");
    // The width is stored before the height is looked at, so a bad height leaves the new width in
    // the struct. The caller should not use the options after an error.
    o.width = TarnCli::CheckedNumber<int>("--size", text.substr(0, x), 16, 16384);
    o.height = TarnCli::CheckedNumber<int>("--size", text.substr(x + 1), 16, 16384);
}

}  // namespace

// The order of declarations matters. An option named in excludes or needs has to exist already,
// and capture_default_str copies the field's value at that moment into the help, so the defaults
// must be in place before this call.
void DescribeOptions(CLI::App& app, Options& o) {
    app.add_flag("--headless", o.headless, "Run without window, audio device or GPU, with a fixed time step");
    // Without the option the field stays empty, which differs from 0: Run passes a limit to the
    // frame loop only when there is a value. The same holds for --seconds.
    TarnCli::AddNumber(app, "--frames", o.frames, 0L, LONG_MAX, "Stop after N frames");
    TarnCli::AddNumber(app, "--seconds", o.seconds, 0.0, 1e9, "Stop after X seconds of simulated time");
    app.add_option("--data-dir", o.dataDir, "One folder for the save store, logs and downloads "
                                            "(default: the XDG folders below)")
        ->type_name("DIR");
    // The variable in the help is not bound here. The field stays empty without the option, and
    // Run hands it as it is to ContentLocation::Find.
    app.add_option("--content", o.contentDir, "Content folder (default: $TARN_CONTENT_DIR, else share/tarn/content of the install or build folder)")
        ->type_name("DIR");
    // Only the path is stored. A file that cannot be read shows up when Run loads it, and ends
    // with status 1 instead of the usage status 2.
    app.add_option("--touch-script", o.touchScript, "Feed scripted touches (JSON) into the game")->type_name("FILE");
    // Kept in a variable so that --replay can exclude it. CLI11 makes the exclusion mutual, so the
    // order on the command line does not matter.
    auto* record = app.add_option("--record", o.recordFile, "Write every frame's time step and input to FILE")
                       ->type_name("FILE");
    app.add_option("--replay", o.replayFile, "Reproduce a recorded run exactly")->type_name("FILE")->excludes(record);
    // Run ignores the result of ParseLevel, so a misspelt level has to be turned away here.
    app.add_option("--log-level", o.logLevel, "Console log level")
        ->type_name("LEVEL")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "none"}))
        ->capture_default_str();
    app.add_option("--screenshot", o.screenshotFile, "Write a PNG of frame --screenshot-frame, then stop")
        ->type_name("FILE");
    // Frames count from 1: the loop compares this with its finished frames plus one, so 1 is the
    // very first frame.
    TarnCli::AddNumber(app, "--screenshot-frame", o.screenshotFrame, 1L, LONG_MAX, "Which frame --screenshot captures");
    // One option fills two fields, hence a function in place of a bound variable. The default is
    // therefore plain text and has to be changed together with width and height in Options.
    app.add_option_function<std::string>("--size", [&o](const std::string& v) { ParseSize(v, o); },
                                         "Window or offscreen size in pixels")
        ->type_name("WxH")
        ->default_str("1280x720");
    // Left unset, the choice falls to Run, which may lower the sample count to that of a known
    // quality tier. A given value, 0 included, wins over the tier.
    TarnCli::AddNumber(app, "--msaa", o.msaa, 0, 16, "Multisampling in the window: samples per pixel, 0 for off")
        ->default_str("4 on a GPU, 0 on a software renderer");
    app.add_option("--scene", o.scene, "First scene")->type_name("NAME")->capture_default_str();
    // No list of names is checked here, as they live in the sample catalog. RunDemo prints the
    // known names for an unknown one and returns 2, like a usage error.
    app.add_option("--demo", o.demo, "Open a sample instead of the game: a name, menu (all of them) or list (print them)")
        ->type_name("NAME");
    app.add_option("--quality", o.quality,
                   "Quality tier (render scale, multisampling, particles, scenery); auto measures the device once "
                   "per build in a window")
        ->type_name("TIER")
        ->check(CLI::IsMember({"auto", "low", "medium", "high"}))
        ->capture_default_str();
    app.add_flag("--debug", o.debug, "Debug mode: the debug console, the version label and the framework's logs");
    app.add_flag("--print-digest", o.printDigest, "Print a fingerprint of the final state of every object");
    // Excluding by name works only because --replay and --demo are declared above. The pointer is
    // kept for the options below, which are refused unless --autoplay is given too.
    auto* autoplay = app.add_flag("--autoplay", o.autoplay,
                                  "Let the bot play from the current save, headless or in the window; it prints a "
                                  "line per cleared stage")
                         ->excludes("--replay")
                         ->excludes("--demo");
    TarnCli::AddNumber(app, "--stages", o.autoplayStages, 1L, LONG_MAX, "With --autoplay: stop after N cleared stages (default: play on)")
        ->default_str("")
        ->needs(autoplay);
    // StartAutoplay does not look at whether the policy could be parsed, so this list has to hold
    // exactly the names ParseAutoplayPolicy knows.
    app.add_option("--policy", o.autoplayPolicy,
                   "With --autoplay: what the bot buys and in which order: every upgrade as it opens (all), only what "
                   "the goal cannot do without (none), everything with the running machine before the gold mine "
                   "(machine), every new installation before any upgrade (builds), or everything in an order drawn "
                   "from --seed on each stage (random)")
        ->type_name("all|none|machine|builds|random")
        ->check(CLI::IsMember({"all", "none", "machine", "builds", "random"}))
        ->needs(autoplay)
        ->capture_default_str();
    // The lower bound of 0 matters because StartAutoplay casts the seed to an unsigned type, where
    // -1 would become a huge number.
    TarnCli::AddNumber(app, "--seed", o.autoplaySeed, 0L, LONG_MAX, "With --policy random: the seed of the order")
        ->needs(autoplay)
        ->capture_default_str();
}

// An empty result means the run goes on with the values now in `o`. The app lives only for this
// call.
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& out, std::ostream& err) {
    CLI::App app;
    TarnCli::Configure(app, kProgram);
    DescribeOptions(app, o);
    return TarnCli::Parse(app, args, out, err);
}

}  // namespace TarnApp
