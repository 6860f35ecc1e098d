// Frames per second of the game in a real window at 1280x720 on this machine's renderer, without
// and with 4x multisampling: stage 1 on screen while a finger circles, so that the player walks
// and the camera follows. The window opens on a private virtual X display (Xvfb) that this
// program starts and stops; without Xvfb it says so and skips. Frames are not held to the game's
// target frame rate here, so the figure is what a frame costs, not the 60 fps a player sees. Each
// frame runs in turn with a bare GL ES program's frame in a second window of the same size and
// samples (clear and swap): what the display and the renderer cost before the game draws anything.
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
#include "tarn/bench/Paired.h"

#include <GLES3/gl3.h>
#include <SDL.h>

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

// A window with a GL ES 3.0 context of its own that only clears and shows each frame.
class BareGlWindow {
public:
    BareGlWindow(int samples, std::string& error) {
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) error = std::string("no bare GL ES window: ") + SDL_GetError();
        else SDL_GL_SetSwapInterval(0);
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    }
    ~BareGlWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
    }
    explicit operator bool() const { return context_ != nullptr; }
    // One frame, leaving the caller's context current again.
    void Frame() {
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        SDL_GL_MakeCurrent(window_, context_);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.19f, 0.3f, 0.47f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window_);
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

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
        BareGlWindow bare(window->samples(), error);
        if (!bare) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 10; ++i) bare.Frame();
        TarnBench::RunPaired(state, circle, [&] { bare.Frame(); });
        state.counters["fps"] = state.counters["us"] > 0 ? 1e6 / state.counters["us"] : 0;
        state.counters["bare_fps"] = state.counters["baseline_us"] > 0 ? 1e6 / state.counters["baseline_us"] : 0;
        state.counters["samples"] = window->samples();  // what the display gave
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
    // Wall clock: the renderer draws on its own threads.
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
