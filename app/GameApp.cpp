#include "tarn/app/GameApp.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "tarn/app/Autoplay.h"
#include "tarn/app/demos/RenderDemo.h"
#include "tarn/app/demos/UiDemo.h"
#include "tarn/app/samples/SampleCatalog.h"
#include "tarn/app/demos/DemoRunner.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/content/ContentLocation.h"
#include "tarn/engine/content/DataFolderLock.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/core/Digest.h"
#include "tarn/engine/core/FrameLoop.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/InputRecording.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/bundle/DownloadCache.h"
#include "tarn/engine/platform/LogFile.h"
#include "tarn/engine/platform/UserFolders.h"
#include "tarn/engine/render/OffscreenSurface.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/WindowSurface.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/devtools/DevicePerformanceChecker.h"
#include "tarn/engine/render/QualitySettings.h"
#include "tarn/game/ui/BuildVersionText.h"
#include "tarn/game/GameSetup.h"

namespace TarnApp {

namespace {

constexpr float kHeadlessStep = 1.f / 60.f;


bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A window needs a display server unless the user picked a video driver on purpose.
bool DisplayAvailable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER"); }

// The save store, logs and analytics, and downloads: each in its XDG folder, or all in --data-dir.
// What an older version kept in the data folder moves to its own folder; what cannot move is
// still read where it is.
bool ResolveFolders(const Options& o, Engine::RuntimeOptions& ro, std::string& error) {
    Engine::AppFolders f = Engine::UserFolders::Resolve("tarn", o.dataDir);
    if (f.data.empty()) f = Engine::UserFolders::Resolve("tarn", ".tarn-data");  // no usable $HOME
    for (const std::string* dir : {&f.data, &f.state, &f.cache}) {
        std::error_code ec;
        std::filesystem::create_directories(*dir, ec);
        if (ec) {
            error = "cannot create the data folder " + *dir + ": " + ec.message();
            return false;
        }
    }
    std::string why;
    if (!Engine::UserFolders::MoveFromOlderLayout(f.data, f.state, {Engine::LogFile::FileName, "analytics"}, why)) {
        Engine::Log::WarningF("{}; logs and analytics stay in {}", why, f.data);
        f.state = f.data;
    }
    if (!Engine::UserFolders::MoveFromOlderLayout(f.data, f.cache, {Engine::DownloadCache::FolderName}, why)) {
        Engine::Log::WarningF("{}; downloads stay in {}", why, f.data);
        f.cache = f.data;
    }
    ro.dataPath = f.data;
    ro.statePath = f.state;
    ro.cachePath = f.cache;
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarn: %s\n", message.c_str());
    return 1;
}

}  // namespace

// A sample scene of the content in a runtime with the game's components and the samples'. Its
// save store lives in a folder of its own, so no sample touches the player's progress.
int RunSampleScene(const Options& o, const Demos::DemoOptions& d, const Samples::SampleInfo& sample) {
    Tarn::RegisterGameComponents();
    Samples::RegisterSampleComponents();
    Engine::RuntimeOptions ro;
    ro.contentPath = d.contentDir;
    ro.screenWidth = d.width;
    ro.screenHeight = d.height;
    std::string error;
    Options folders = o;
    if (!folders.dataDir.empty()) folders.dataDir += "/samples";
    if (!ResolveFolders(folders, ro, error)) return Fail(error);
    if (o.dataDir.empty()) ro.dataPath += "/samples";
    std::error_code ec;
    std::filesystem::create_directories(ro.dataPath, ec);
    Engine::Runtime rt(ro);
    Engine::Content::Install(rt, d.contentDir);
    if (const auto tier = Engine::QualitySettings::Parse(o.quality)) QV::DevicePerformanceChecker::Decide(tier, Tarn::BuiltBuildNumber(), nullptr);
    if (!o.touchScript.empty()) {
        auto script = Engine::ScriptedInput::LoadFile(o.touchScript, error);
        if (!script) return Fail("cannot read the touch script " + o.touchScript + ": " + error);
        Engine::Input::AddSource(script);
    }
    Demos::DemoSurface surface;
    if (!Demos::OpenDemoSurface(rt, d, "Tarn - " + sample.name + " sample", surface, error)) return Fail(error);
    if (!rt.StartFirstScene(sample.scene)) return Fail("the sample scene \"" + sample.scene + "\" could not be loaded");
    return Demos::RunDemoFrames(rt, d, surface);
}

int ListSamples() {
    for (const Samples::SampleInfo& s : Samples::Catalog())
        std::printf("%-12s %s%s\n", s.name.c_str(), s.shows.c_str(), s.desktopOnly ? " (desktop only)" : "");
    return 0;
}

int RunDemo(const Options& o) {
    if (o.demo == "list") return ListSamples();
    const Samples::SampleInfo* sample = Samples::FindSample(o.demo);
    if (!sample) {
        std::fprintf(stderr, "tarn: there is no sample \"%s\"; these are:\n", o.demo.c_str());
        for (const Samples::SampleInfo& s : Samples::Catalog()) std::fprintf(stderr, "  %s\n", s.name.c_str());
        return 2;
    }
    if (!o.headless && !DisplayAvailable()) {
        return Fail("no display is available (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                    "To run without a display, use --headless (see --help).");
    }
    Demos::DemoOptions d;
    d.headless = o.headless;
    d.screenshotFile = o.screenshotFile;
    d.screenshotFrame = o.screenshotFrame;
    d.frames = o.frames;
    d.width = o.width;
    d.height = o.height;
    std::string error;
    d.contentDir = Engine::ContentLocation::Find(o.contentDir, error);
    if (d.contentDir.empty()) return Fail(error);
    // A headless demo without a picture to write would have nothing to show.
    if (o.headless && d.screenshotFile.empty() && !d.frames) d.frames = 1;
    if (!sample->scene.empty()) return RunSampleScene(o, d, *sample);
    return o.demo == "ui" ? Demos::RunUi(d) : Demos::RunRender(d);
}

int Run(const Options& o) {
    Engine::LogLevel level = Engine::LogLevel::Info;
    Engine::Log::ParseLevel(o.logLevel, level);
    Engine::Log::SetConsoleLevel(level);
    if (!o.demo.empty()) return RunDemo(o);
    // The save store's cipher is set up while the content is read and checked.
    Engine::Cipher::Warmup cipherWarmup;

    Engine::RuntimeOptions ro;
    std::string error;
    ro.contentPath = Engine::ContentLocation::Find(o.contentDir, error);
    if (ro.contentPath.empty()) return Fail(error);
    ro.screenWidth = o.width;
    ro.screenHeight = o.height;
    if (!ResolveFolders(o, ro, error)) return Fail(error);
    // Held until the run ends: a second instance on the same folder would overwrite this one's saves.
    std::string lockError;
    auto folderLock = Engine::DataFolderLock::Acquire(ro.dataPath, lockError);
    if (!folderLock) return Fail(lockError + "; only one instance can use a data folder (see --data-dir)");

    Engine::Runtime rt(ro);
    // Everything the engine logs also goes to engine.log in the data folder.
    Engine::LogFile logFile(Engine::LogFile::DefaultPath());
    Tarn::InstallGame(rt);
    // The shipped configuration has debug mode off; --debug turns it on for this run only.
    if (o.debug) {
        if (auto* basic = QV::BasicConfig::Instance()) basic->SetIsDebugMode(true);
    }

    std::shared_ptr<Engine::InputReplay> replay;
    std::shared_ptr<Engine::InputRecorder> recorder;
    if (!o.replayFile.empty()) {
        replay = Engine::InputReplay::Load(o.replayFile, error);
        if (!replay) return Fail("cannot replay " + o.replayFile + ": " + error);
        if (replay->screenWidth() > 0) Engine::Screen::SetPlatformSize(replay->screenWidth(), replay->screenHeight());
        replay->Start();
    }
    if (!o.touchScript.empty()) {
        auto script = Engine::ScriptedInput::LoadFile(o.touchScript, error);
        if (!script) return Fail("cannot read the touch script " + o.touchScript + ": " + error);
        Engine::Input::AddSource(script);
    }
    std::shared_ptr<Tarn::AutoplayBot> bot;
    if (o.autoplay) bot = StartAutoplay(o, rt);
    if (!o.recordFile.empty()) {
        recorder = Engine::InputRecorder::Start(o.recordFile, error);
        if (!recorder) return Fail("cannot record to " + o.recordFile + ": " + error);
    }

    // The quality tier: --quality wins; else what was measured with this build. A window measures
    // the device when neither is there; a headless run keeps the content as written (high), so
    // its frames do not depend on the machine it runs on.
    const std::optional<Engine::QualityTier> qualityOverride = Engine::QualitySettings::Parse(o.quality);
    const std::string build = Tarn::BuiltBuildNumber();
    bool qualityKnown = false;
    if (qualityOverride || !o.headless) {
        auto stored = QV::DevicePerformanceChecker::Stored();
        if (qualityOverride || (stored && stored->build == build)) {
            QV::DevicePerformanceChecker::Decide(qualityOverride, build, nullptr);
            qualityKnown = true;
        }
    }

    // A window unless headless; headless runs draw only when a screenshot is asked for.
    std::unique_ptr<Engine::Surface> surface;
    Engine::WindowSurface* window = nullptr;
    if (!o.headless) {
        if (!DisplayAvailable()) {
            return Fail("no display is available (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                        "To run without a display, use --headless (see --help).");
        }
        Engine::WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        if (o.msaa) wo.samples = *o.msaa;
        else if (qualityKnown && Engine::QualitySettings::Current().msaaSamples < 4) wo.samples = Engine::QualitySettings::Current().msaaSamples;
        auto w = Engine::WindowSurface::Create(wo, error);
        if (!w) {
            return Fail(error + "\nTo run without a display, use --headless (see --help).");
        }
        window = w.get();
        surface = std::move(w);
        Engine::AudioSystem::Get().OpenDevice();
    } else if (!o.screenshotFile.empty()) {
        Engine::OffscreenOptions oo;
        oo.width = o.width;
        oo.height = o.height;
        auto off = Engine::OffscreenSurface::Create(oo, error);
        if (!off) return Fail("cannot draw offscreen: " + error);
        surface = std::move(off);
    }
    if (window && !qualityKnown)
        QV::DevicePerformanceChecker::Decide(std::nullopt, build, [&] { return QV::DevicePerformanceChecker::MeasureProbe(*surface); });
    if (surface) surface->AttachTo(rt);

    // The content's first mistake is the one message: its follow-on errors would only bury it.
    const Engine::LogLevel consoleLevel = Engine::Log::ConsoleLevel();
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    const bool contentUsable = Tarn::CheckGameContent(error);
    Engine::Log::SetConsoleLevel(consoleLevel);
    if (!contentUsable) {
        const std::string message = "the game cannot start: its content has a mistake:\n" + error;
        if (window) window->ShowError("Tarn", message);
        return Fail(message);
    }

    if (!rt.StartFirstScene(o.scene)) return Fail("the first scene \"" + o.scene + "\" could not be loaded");

    // In a window real time paces the frames; headless every frame is one fixed step, so a run is
    // reproducible to the frame; a replay steps the recorded times.
    Engine::FrameLoopOptions lo;
    lo.realTime = window != nullptr;
    lo.fixedDeltaTime = kHeadlessStep;
    if (o.frames) lo.maxFrames = *o.frames;
    if (o.seconds) lo.maxSeconds = *o.seconds;
    Engine::FrameLoop loop(rt, lo);
    bool shoot = false;
    bool shotWritten = false;
    loop.beforeFrame = [&] {
        if (window && !window->PumpEvents()) return false;
        shoot = !o.screenshotFile.empty() && loop.frames() + 1 == o.screenshotFrame && surface;
        if (shoot) {
            surface->renderSystem()->CaptureNextFrame([&shotWritten, file = o.screenshotFile](const Engine::Image& img) {
                shotWritten = img.WritePng(file);
                if (shotWritten) Engine::Log::InfoF("Screenshot written to {}", file);
            });
        }
        return true;
    };
    if (replay) loop.deltaTimeSource = [&] { return replay->NextDeltaTime(); };
    // A headless run that was asked for a picture ends with it.
    loop.afterFrame = [&] { return !(shoot && o.headless); };
    loop.Run();
    const long frames = loop.frames();
    if (recorder) recorder->Stop();
    if (o.printDigest) std::printf("digest: %016llx frames: %ld\n", static_cast<unsigned long long>(Engine::SceneDigest(rt)), frames);
    if (!o.screenshotFile.empty() && !shotWritten) return Fail("the screenshot could not be written to " + o.screenshotFile);
    return rt.exitCode;
}

}  // namespace TarnApp
