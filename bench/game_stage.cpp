// The whole game headless: start-up until the first stage is on screen (in this process, and as a
// player starts it: a new `tarn` process), and frames of stage 1 played by a bot steering the one
// finger (as a player would: pile -> money gimmick -> goal).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
        o.contentPath = TARN_SOURCE_DIR "/content";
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

// One frame of stage 1 being played. Argument 1: everything; 0: canvases and sound sources
// switched off (the baseline the UI and audio costs are measured against).
void BM_PlayedStageFrame(benchmark::State& state) {
    Game game("stage");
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
    for (auto _ : state) {
        for (auto& r : sources)
            if (auto* s = r.Get(); s && s->isPlaying()) s->Stop();
        bot.Step(*game.rt);
    }
}
// A fixed number of frames, so that both variants play the same part of the stage; the time
// per iteration is the time per frame.
BENCHMARK(BM_PlayedStageFrame)->ArgName("ui_audio")->Arg(1)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// From an empty runtime to the first frame with stage 1 playable.
void BM_StartupToStage(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        auto game = std::make_unique<Game>("startup");
        bool ready = game->Ready();
        state.PauseTiming();
        frames = game->framesToStage;
        game.reset();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("stage 1 never became playable");
            return;
        }
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_StartupToStage)->Iterations(5)->Unit(benchmark::kMillisecond);

// One drawn frame of stage 1 at the start (nothing moves but the idle animations) on a phone-shaped
// offscreen picture: what the scenery, the installations and the UI cost the software renderer.
void BM_DrawnStageFrame(benchmark::State& state) {
    Game game("drawn");
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::string error;
    auto surface = Engine::Graphics::OpenOffscreen(*game.rt, {width, height, 0}, error);
    if (!surface) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::Screen::SetPlatformSize(width, height);
    if (!game.Ready()) {
        state.SkipWithError("stage 1 never became playable");
        return;
    }
    for (auto _ : state) game.rt->Step(kStep);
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

// With TARN_BENCH_TARN_BEFORE naming another build of tarn: this build's start to the stage beside
// that one's, in turn in the same run (before and after a change).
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (const char* before = std::getenv("TARN_BENCH_TARN_BEFORE"); before && *before)
        benchmark::RegisterBenchmark("BM_StartupProcessBeforeAfter", BM_StartupProcessBeforeAfter, std::string(before))
            ->ArgName("more_frames")
            ->Arg(0)
            ->Arg(30)
            ->Iterations(20)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
