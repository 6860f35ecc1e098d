// Cost of building a stage's models and of testing every unlock condition after a level-up, each
// in turn with the same on a table of one installation (the money one every stage has).
#include <benchmark/benchmark.h>

#include <memory>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"
#include "tarn/game/level/StageModel.h"
#include "tarn/bench/Paired.h"

namespace {

// `count` gimmicks of three levels each; every one but money 1 waits for a level that the last
// gimmick of the table never reaches, so each test walks the whole list and nothing ever unlocks.
std::shared_ptr<Tarn::GimmickMaster> WideTable(int count) {
    auto table = std::make_shared<Tarn::GimmickMaster>();
    for (int i = 0; i < count; ++i) {
        // Gimmick 0 is fixed as type 2, id 1. The others cycle through types 2 to 4: i = 4 gives
        // type 3, id 104.
        const int type = i == 0 ? 2 : 2 + i % 3;
        const int id = i == 0 ? 1 : 100 + i;
        for (int level = 0; level < 3; ++level) {
            Tarn::GimmickMaster::Param p;
            p.type = type;
            p.id = id;
            p.level = level;
            p.unlockStage = 1;
            if (i != 0) {
                p.conditionType = 1;
                // Type and id repeat the formulas above for i = count - 1, so they must change
                // together. With 50 gimmicks the target is type 3, id 149, which waits for itself
                // too.
                p.conditionParam1 = 2 + (count - 1) % 3;
                p.conditionParam2 = 100 + count - 1;
                // Levels in this table stop at 2, so 9 is out of reach.
                p.conditionParam3 = 9;
            }
            // Reads as (level > 0 && type == 2) ? 1 : 0, so only type 2 produces, and only from
            // level 1.
            p.produceItemType = level > 0 && type == 2 ? 1 : 0;
            p.produceItemMax = 20;
            p.speed = 1.f;
            p.itemType1 = 1;
            // 10, 20 and 30 for levels 0, 1 and 2.
            p.itemQuantity1 = 10 + level * 10;
            table->param.push_back(p);
        }
    }
    return table;
}

std::shared_ptr<Tarn::StageMaster> Stages() {
    auto stages = std::make_shared<Tarn::StageMaster>();
    // The benchmarks ask for stage 5, so its id has to be in this range.
    for (int id = 1; id <= 10; ++id) {
        Tarn::StageMaster::Param p;
        p.id = id;
        p.itemType1 = 1;
        p.itemQuantity1 = id * 20;
        stages->param.push_back(p);
    }
    return stages;
}

struct BenchRuntime {
    Engine::Runtime rt;
    BenchRuntime() {
        // The content a player's run reads: the build's folder.
        Engine::Content::Install(rt, TARN_BINARY_DIR "/share/tarn/content");
        Tarn::DebugConfig::SetInstance(std::make_shared<Tarn::DebugConfig>());
    }
};

void BM_StageModelConstruction(benchmark::State& state) {
    BenchRuntime r;
    auto stages = Stages();
    auto table = WideTable(static_cast<int>(state.range(0))), one = WideTable(1);
    TarnBench::RunPaired(
        state,
        [&] {
            Tarn::StageModel stage(5, stages, table);
            benchmark::DoNotOptimize(stage.Gimmicks().data());
        },
        [&] {
            Tarn::StageModel stage(5, stages, one);
            benchmark::DoNotOptimize(stage.Gimmicks().data());
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StageModelConstruction)->Arg(5)->Arg(50);

void BM_StageModelConstructionShipped(benchmark::State& state) {
    BenchRuntime r;
    auto stages = Stages();
    auto one = WideTable(1);
    TarnBench::RunPaired(
        state,
        [&] {
            Tarn::StageModel stage(10);
            benchmark::DoNotOptimize(stage.Gimmicks().data());
        },
        [&] {
            Tarn::StageModel stage(5, stages, one);
            benchmark::DoNotOptimize(stage.Gimmicks().data());
        });
}
BENCHMARK(BM_StageModelConstructionShipped);

void BM_CheckUnlock(benchmark::State& state) {
    BenchRuntime r;
    Tarn::StageModel stage(5, Stages(), WideTable(static_cast<int>(state.range(0))));
    Tarn::StageModel small(5, Stages(), WideTable(1));
    TarnBench::RunPaired(
        state,
        [&] {
            stage.CheckUnlock();
            benchmark::ClobberMemory();
        },
        [&] {
            small.CheckUnlock();
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckUnlock)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
