// The whole game headless: start-up until the first stage is on screen (in this process, and as a
// player starts it: a new `tarn` process), and frames of stage 1 played by a bot steering the one
// finger (as a player would: pile -> money gimmick -> goal). Each figure runs in turn with its
// baseline: a frame of an empty runtime, the start of an empty scene, the bare start of the program.
// With TARN_BENCH_BEFORE naming the build folder of an earlier version, the played frame (in this
// process and as a process) and the start-up also run in turn with that version's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/InputEvents.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/OffscreenSurface.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/bench/Paired.h"
#include <nlohmann/json.hpp>

using namespace Tarn;

namespace {

constexpr float kStep = 1.f / 60.f;

std::filesystem::path FreshDataDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("tarn-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A running game from a fresh save; `Ready` steps until stage 1 is playable.
struct Game {
    std::filesystem::path dir;
    std::unique_ptr<Engine::Runtime> rt;
    MainGameScene* scene = nullptr;
    int framesToStage = 0;

    explicit Game(const std::string& name) : dir(FreshDataDir(name)) {
        Engine::RuntimeOptions o;
        // The content a player's run reads: the build's folder, with its generated sounds.
        o.contentPath = TARN_BINARY_DIR "/share/tarn/content";
        o.dataPath = dir.string();
        rt = std::make_unique<Engine::Runtime>(o);
        InstallGame(*rt);
    }
    ~Game() {
        rt.reset();
        std::filesystem::remove_all(dir);
    }
    // As the program starts: the content check (which loads the game's configuration), then the first scene.
    bool Ready() {
        std::string error;
        if (!CheckGameContent(error) || !rt->StartFirstScene("Boot")) return false;
        for (int i = 0; i < 1200 && !(scene && scene->State() == MainGameScene::GameState::Main); ++i) {
            rt->Step(kStep);
            ++framesToStage;
            scene = Engine::FindObjectOfType<MainGameScene>();
        }
        return scene && scene->State() == MainGameScene::GameState::Main;
    }
};

// The bot of the end-to-end test: builds the money gimmick once, then carries everything to the goal.
class Bot {
public:
    explicit Bot(MainGameScene* scene) : scene_(scene) {}

    void Step(Engine::Runtime& rt) {
        const Engine::Vector3* target = nullptr;
        Engine::Vector3 where;
        PlayerController* player = scene_->Player();
        StageController* stage = scene_->Stage();
        if (player && stage && scene_->State() == MainGameScene::GameState::Main && player->Model()) {
            GimmickGoalController* goal = stage->Goal();
            GimmickControllerBase* money = nullptr;
            for (auto* g : stage->Gimmicks())
                if (g->Model() && g->Model()->Type() == GimmickType::Money && g->Model()->Id() == 1) money = g;
            if (goal && money) {
                bool moneyBuilt = money->Model()->Level() >= 1;
                auto wants = [](ItemImportController* import) {
                    return import && import->Model() && !import->Model()->IsCompleted() && !import->Model()->Items().empty();
                };
                ItemImportController* drop = !moneyBuilt ? money->ItemImport() : (wants(goal->ItemImport()) ? goal->ItemImport() : nullptr);
                int carried = player->Model()->ItemStock()->Quantity();
                if (carried == 0) collecting_ = true;
                if (collecting_ && (player->Model()->ItemStock()->IsMax() || (carried > 0 && drop == money->ItemImport() && carried >= 10)))
                    collecting_ = false;
                if (collecting_) {
                    ItemStockController* pile = stage->DefaultItemStock();
                    if (pile && pile->IsEmpty()) pile = money->ItemStock();
                    if (pile) {
                        where = pile->transform()->position();
                        target = &where;
                        if (pile->IsEmpty() && carried > 0) collecting_ = false;
                    }
                } else if (drop) {
                    where = drop->transform()->position();
                    target = &where;
                }
            }
        }
        Drive(player ? player->transform() : nullptr, target);
        rt.Step(kStep);
    }

private:
    void Drive(Engine::Transform* player, const Engine::Vector3* target) {
        const Engine::Vector2 anchor{640, 360};
        bool move = false;
        Engine::Vector2 dir{0, 0};
        if (target && player) {
            Engine::Vector3 d = *target - player->position();
            d.y = 0;
            float dist = glm::length(d);
            if (dist > 0.9f) {
                move = true;
                dir = Engine::Vector2(d.x, d.z) / dist;
            }
        }
        if (move) {
            Engine::Vector2 at = anchor + dir * 120.f;
            if (!down_) Engine::Input::Submit(Engine::InputEvents::TouchDown(1, anchor));
            else Engine::Input::Submit(Engine::InputEvents::TouchMove(1, at));
            down_ = true;
            last_ = at;
        } else if (down_) {
            Engine::Input::Submit(Engine::InputEvents::TouchUp(1, last_));
            down_ = false;
        }
    }

    MainGameScene* scene_;
    bool collecting_ = true;
    bool down_ = false;
    Engine::Vector2 last_{640, 360};
};

// A runtime with an empty scene: what a frame costs when nothing is in it.
struct EmptyFrame {
    Engine::Runtime rt;
    EmptyFrame() { rt.StartFirstScene("Empty"); }
    void Step() {
        Engine::Runtime::CurrentScope current(rt);
        rt.Step(kStep);
    }
};

// One frame of stage 1 being played, beside a frame of an empty runtime. Argument 1: everything;
// 0: canvases and sound sources switched off (what the UI and audio leave).
void BM_PlayedStageFrame(benchmark::State& state) {
    EmptyFrame empty;
    Game game("stage");
    Engine::Runtime::CurrentScope current(*game.rt);
    if (!game.Ready()) {
        state.SkipWithError("stage 1 never became playable");
        return;
    }
    const bool full = state.range(0) != 0;
    std::vector<Engine::Ref<Engine::AudioSource>> sources;
    if (!full) {
        for (auto* c : Engine::FindObjectsOfType<Engine::Canvas>(true)) c->SetEnabled(false);
        // The sound manager plays through a pool made at start-up; a stopped source mixes nothing.
        for (auto* s : Engine::FindObjectsOfType<Engine::AudioSource>(true)) sources.emplace_back(s);
    }
    Bot bot(game.scene);
    TarnBench::RunPaired(
        state,
        [&] {
            Engine::Runtime::CurrentScope played(*game.rt);
            for (auto& r : sources)
                if (auto* s = r.Get(); s && s->isPlaying()) s->Stop();
            bot.Step(*game.rt);
        },
        [&] { empty.Step(); });
}
// A fixed number of frames, so that both variants play the same part of the stage.
BENCHMARK(BM_PlayedStageFrame)->ArgName("ui_audio")->Arg(1)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// From an empty runtime to the first frame with stage 1 playable, beside a runtime that starts
// an empty scene and shows one frame of it.
void BM_StartupToStage(benchmark::State& state) {
    int frames = 0;
    bool ready = true;
    TarnBench::RunPaired(
        state,
        [&] {
            auto game = std::make_unique<Game>("startup");
            ready = game->Ready() && ready;
            frames = game->framesToStage;
        },
        [&] {
            EmptyFrame empty;
            empty.Step();
        });
    if (!ready) state.SkipWithError("stage 1 never became playable");
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartupToStage)->Iterations(10)->Unit(benchmark::kMillisecond);

// One drawn frame of stage 1 at the start (nothing moves but the idle animations) on a phone-shaped
// offscreen picture: what the scenery, the installations and the UI cost the software renderer,
// beside a drawn frame of an empty runtime on a picture of the same size.
void BM_DrawnStageFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::string error;
    EmptyFrame empty;
    auto emptySurface = Engine::Graphics::OpenOffscreen(empty.rt, {width, height, 0}, error);
    Game game("drawn");
    auto surface = Engine::Graphics::OpenOffscreen(*game.rt, {width, height, 0}, error);
    if (!surface || !emptySurface) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::Screen::SetPlatformSize(width, height);
    if (!game.Ready()) {
        state.SkipWithError("stage 1 never became playable");
        return;
    }
    TarnBench::RunPaired(
        state,
        [&] {
            Engine::Runtime::CurrentScope drawn(*game.rt);
            game.rt->Step(kStep);
        },
        [&] { empty.Step(); });
    const auto& render = game.rt->Service<Engine::RenderSystem>();
    state.counters["draw_calls"] = render.drawCalls();
    state.counters["triangles"] = render.triangles();
}
BENCHMARK(BM_DrawnStageFrame)->ArgNames({"w", "h"})->Args({720, 1280})->Args({1280, 720})->Iterations(300)->Unit(benchmark::kMillisecond);

// Frames from the first one to the one that shows stage 1 playable, as the in-process run counts them.
int FramesToStage() {
    static const int frames = [] {
        Game game("frames");
        return game.Ready() ? game.framesToStage : 0;
    }();
    return frames;
}

std::string TarnBinary() { return TARN_BINARY_DIR "/app/tarn"; }

// Runs `binary` with `args` to its end, output dropped; false unless it exits with 0.
bool RunProcess(const std::string& binary, std::vector<std::string> args) {
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A player's start, headless: from starting `binary` on a fresh save to its exit after the frame
// that shows stage 1 (and `extraFrames` more of the stage, in which nothing it started loading may stall).
bool StartToStage(const std::string& binary, const std::filesystem::path& dir, int extraFrames) {
    std::filesystem::remove_all(dir);
    return RunProcess(binary, {"--headless", "--frames", std::to_string(FramesToStage() + extraFrames), "--data-dir",
                               dir.string(), "--log-level", "none"});
}

// Process start to stage 1 on screen, beside the bare start of the same program (`--version`:
// loading it and its libraries) in the same run. Argument: frames of the stage after the first.
void BM_StartupProcessToStage(benchmark::State& state) {
    if (FramesToStage() == 0) return state.SkipWithError("stage 1 never became playable");
    const auto dir = FreshDataDir("process");
    const std::string tarn = TarnBinary();
    bool ok = true;
    TarnBench::RunPaired(
        state, [&] { ok = StartToStage(tarn, dir, static_cast<int>(state.range(0))) && ok; },
        [&] { ok = RunProcess(tarn, {"--version"}) && ok; });
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("tarn failed");
    state.counters["frames"] = FramesToStage() + static_cast<double>(state.range(0));
}
BENCHMARK(BM_StartupProcessToStage)->ArgName("more_frames")->Arg(0)->Arg(30)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// A played stage as a process: `tarn --headless --autoplay --stages 1` to its end, less a run of
// the same program that stops after a few frames (start and exit), divided by the frames played.
struct ProcessFrames {
    double playedSeconds = 0, shortSeconds = 0;
    long runs = 0;
    bool ok = true;
};
constexpr int kShortRunFrames = 6;

long AutoplayFrames(const std::string& binary) {
    // Counted once per binary: the digest line names the frames the run took.
    const auto dir = FreshDataDir("count");
    std::string command = binary + " --headless --autoplay --stages 1 --print-digest --log-level none --data-dir " + dir.string();
    long frames = 0;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p))
            if (const char* at = std::strstr(line, "frames: ")) frames = std::atol(at + 8);
        ::pclose(p);
    }
    std::filesystem::remove_all(dir);
    return frames;
}

bool PlayStage(const std::string& binary, const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    return RunProcess(binary, {"--headless", "--autoplay", "--stages", "1", "--data-dir", dir.string(), "--log-level", "none"});
}
bool ShortRun(const std::string& binary, const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    return RunProcess(binary, {"--headless", "--frames", std::to_string(kShortRunFrames), "--data-dir", dir.string(), "--log-level", "none"});
}

double Seconds(const std::function<bool()>& run, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = run() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One frame of a played stage as a process: the autoplay run beside the short run, timed in turn;
// their difference per frame played is the frame's cost.
void BM_PlayedStageProcess(benchmark::State& state) {
    const std::string tarn = TarnBinary();
    const long frames = AutoplayFrames(tarn);
    if (frames <= kShortRunFrames) return state.SkipWithError("the autoplay run did not finish");
    const auto dir = FreshDataDir("played");
    bool ok = true;
    double played = 0, bare = 0;
    bool playedFirst = true;
    for (auto _ : state) {
        if (playedFirst) {
            played += Seconds([&] { return PlayStage(tarn, dir); }, ok);
            bare += Seconds([&] { return ShortRun(tarn, dir); }, ok);
        } else {
            bare += Seconds([&] { return ShortRun(tarn, dir); }, ok);
            played += Seconds([&] { return PlayStage(tarn, dir); }, ok);
        }
        playedFirst = !playedFirst;
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("tarn failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["run_ms"] = played / n * 1e3;
    state.counters["baseline_ms"] = bare / n * 1e3;
    state.counters["ratio"] = bare > 0 ? played / bare : 0;
    state.counters["us_per_frame"] = (played - bare) / n / static_cast<double>(frames - kShortRunFrames) * 1e6;
}
BENCHMARK(BM_PlayedStageProcess)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// This build beside the earlier one named by TARN_BENCH_BEFORE, in turn in the same run.

// This build's start to the stage beside that one's.
void BM_StartupProcessBeforeAfter(benchmark::State& state, std::string before) {
    if (FramesToStage() == 0) return state.SkipWithError("stage 1 never became playable");
    const auto dir = FreshDataDir("before-after");
    const std::string tarn = TarnBinary();
    const int extra = static_cast<int>(state.range(0));
    bool ok = true;
    TarnBench::RunPaired(
        state, [&] { ok = StartToStage(tarn, dir, extra) && ok; }, [&] { ok = StartToStage(before, dir, extra) && ok; });
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("tarn failed");
}

// A played stage's frame as a process, this build beside that one's (each less its own short run).
void BM_PlayedStageProcessBeforeAfter(benchmark::State& state, std::string before) {
    const std::string tarn = TarnBinary();
    const long frames = AutoplayFrames(tarn), beforeFrames = AutoplayFrames(before);
    if (frames <= kShortRunFrames || beforeFrames <= kShortRunFrames) return state.SkipWithError("an autoplay run did not finish");
    const auto dir = FreshDataDir("played-before-after");
    bool ok = true;
    double now = 0, was = 0;
    bool nowFirst = true;
    auto perFrame = [&](const std::string& binary, long n) {
        double run = Seconds([&] { return PlayStage(binary, dir); }, ok);
        double bare = Seconds([&] { return ShortRun(binary, dir); }, ok);
        return (run - bare) / static_cast<double>(n - kShortRunFrames);
    };
    for (auto _ : state) {
        if (nowFirst) {
            now += perFrame(tarn, frames);
            was += perFrame(before, beforeFrames);
        } else {
            was += perFrame(before, beforeFrames);
            now += perFrame(tarn, frames);
        }
        nowFirst = !nowFirst;
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("tarn failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["us"] = now / n * 1e6;
    state.counters["baseline_us"] = was / n * 1e6;
    state.counters["ratio"] = was > 0 ? now / was : 0;
}

// The in-process played frame of this build beside the earlier build's bench program, which runs
// its own BM_PlayedStageFrame in a child process between this build's runs.
double PlayedFrameMicros(const std::string& benchProgram) {
    const auto out = FreshDataDir("bench-json") / "out.json";
    std::string command = benchProgram + " --benchmark_filter='BM_PlayedStageFrame/ui_audio:1/' --benchmark_format=json --benchmark_out=" +
                          out.string() + " > /dev/null 2>&1";
    double us = 0;
    if (std::system(command.c_str()) == 0) {
        try {
            std::ifstream in(out);
            auto j = nlohmann::json::parse(in);
            const auto& b = j.at("benchmarks").at(0);
            // A paired run reports the played frame by itself; an older one only its iteration time.
            us = b.contains("us") ? b["us"].get<double>() : b.at("real_time").get<double>();
        } catch (const std::exception&) {
            us = 0;
        }
    }
    std::filesystem::remove_all(out.parent_path());
    return us;
}

void BM_PlayedStageFrameBeforeAfter(benchmark::State& state, std::string beforeBench) {
    const std::string self = TARN_BINARY_DIR "/bench/bench_game_stage";
    double now = 0, was = 0;
    bool nowFirst = true;
    for (auto _ : state) {
        if (nowFirst) {
            now += PlayedFrameMicros(self);
            was += PlayedFrameMicros(beforeBench);
        } else {
            was += PlayedFrameMicros(beforeBench);
            now += PlayedFrameMicros(self);
        }
        nowFirst = !nowFirst;
    }
    if (now == 0 || was == 0) return state.SkipWithError("a bench program failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["us"] = now / n;
    state.counters["baseline_us"] = was / n;
    state.counters["ratio"] = now / was;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // TARN_BENCH_BEFORE: the build folder of the earlier version (its app/tarn and bench/bench_game_stage).
    if (const char* before = std::getenv("TARN_BENCH_BEFORE"); before && *before) {
        const std::string dir = before;
        benchmark::RegisterBenchmark("BM_PlayedStageFrameBeforeAfter", BM_PlayedStageFrameBeforeAfter, dir + "/bench/bench_game_stage")
            ->Iterations(6)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PlayedStageProcessBeforeAfter", BM_PlayedStageProcessBeforeAfter, dir + "/app/tarn")
            ->Iterations(10)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_StartupProcessBeforeAfter", BM_StartupProcessBeforeAfter, dir + "/app/tarn")
            ->ArgName("more_frames")
            ->Arg(0)
            ->Arg(30)
            ->Iterations(20)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
