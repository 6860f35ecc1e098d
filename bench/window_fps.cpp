// Frames per second of the game in a real window at 1280x720 on this machine's renderer, without
// and with 4x multisampling: stage 1 on screen while a finger circles, so that the player walks
// and the camera follows. The window opens on a private virtual X display (Xvfb) that this
// program starts and stops; without Xvfb it says so and skips. Frames are not held to the game's
// target frame rate here, so the figure is what a frame costs, not the 60 fps a player sees.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/content/ContentLocation.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/InputEvents.h"
#include "tarn/engine/render/WindowSurface.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/flow/MainGameScene.h"

extern char** environ;

namespace {

constexpr float kStep = 1.f / 60.f;
constexpr int kWidth = 1280, kHeight = 720;

// A virtual X server of this program's own, on the first free display number.
class VirtualDisplay {
public:
    // Empty with `why` set when none could be started.
    std::string Start(std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe for Xvfb";
            return {};
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            why = "Xvfb is not installed (scripts/setup installs it)";
            return {};
        }
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1) number += c;
        close(fds[0]);
        if (number.empty() || number.back() != '\n') {
            why = "Xvfb did not start";
            Stop();
            return {};
        }
        number.pop_back();
        return ":" + number;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~VirtualDisplay() { Stop(); }

private:
    pid_t pid_ = -1;
};

double g_plainFrameSeconds = 0;  // the run without multisampling, the baseline of the others

void BM_WindowFrame(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / ("tarn-bench-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::string error;
        Engine::RuntimeOptions ro;
        ro.contentPath = Engine::ContentLocation::Find("", error);  // as the game finds it, music included
        ro.dataPath = dir.string();
        if (ro.contentPath.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Engine::Runtime rt(ro);
        Tarn::InstallGame(rt);
        Engine::WindowOptions wo;
        wo.width = kWidth;
        wo.height = kHeight;
        wo.samples = samples;
        wo.resizable = false;
        wo.vsync = false;
        auto window = Engine::WindowSurface::Create(wo, error);
        if (!window) {
            state.SkipWithError(error.c_str());
            return;
        }
        window->AttachTo(rt);
        Tarn::MainGameScene* scene = nullptr;
        if (rt.StartFirstScene("Boot")) {
            for (int i = 0; i < 1200 && !(scene && scene->State() == Tarn::MainGameScene::GameState::Main); ++i) {
                window->PumpEvents();
                rt.Step(kStep);
                scene = Engine::FindObjectOfType<Tarn::MainGameScene>();
            }
        }
        if (!scene || scene->State() != Tarn::MainGameScene::GameState::Main) {
            state.SkipWithError("stage 1 never became playable");
            return;
        }
        const Engine::Vector2 anchor{kWidth / 2.f, kHeight / 2.f};
        Engine::Input::Submit(Engine::InputEvents::TouchDown(1, anchor));
        long frame = 0;
        auto circle = [&] {
            const float a = static_cast<float>(++frame) * 0.03f;
            Engine::Input::Submit(Engine::InputEvents::TouchMove(1, anchor + Engine::Vector2(std::cos(a), std::sin(a)) * 120.f));
            window->PumpEvents();
            rt.Step(kStep);
        };
        for (int i = 0; i < 60; ++i) circle();  // the stage's first frames settle
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) circle();
        const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                static_cast<double>(state.iterations());
        state.counters["fps"] = 1.0 / perFrame;
        state.counters["samples"] = window->samples();  // what the display gave
        if (samples == 0) g_plainFrameSeconds = perFrame;
        else if (g_plainFrameSeconds > 0) state.counters["x_msaa0"] = perFrame / g_plainFrameSeconds;
        Engine::Input::Submit(Engine::InputEvents::TouchUp(1, anchor));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    VirtualDisplay display;
    std::string why;
    const std::string name = display.Start(why);
    if (name.empty()) {
        std::printf("window fps: skipped: %s\n", why.c_str());
        return 0;
    }
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);  // the game's own news would bury the table
    // The time per iteration (wall clock: the renderer draws on its own threads) is the time per
    // frame; the run without multisampling goes first, as the baseline of the other.
    benchmark::RegisterBenchmark("BM_WindowFrame", BM_WindowFrame)
        ->ArgName("msaa")
        ->Arg(0)
        ->Arg(4)
        ->Iterations(600)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
