// Cost of saving and loading the user's record, in memory and with the durable SQLite commit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/platform/PreferenceStore.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/UserSaveData.h"

namespace {

std::string TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void Configure() {
    auto config = std::make_shared<QV::BasicConfig>();
    config->SetEncryptHashKey("BenchSaveKey-0123456789");
    QV::BasicConfig::SetInstance(config);
}

void BM_UserSaveData(benchmark::State& state) {
    const bool durable = state.range(0) != 0;
    std::string folder = durable ? TempFolder() : std::string();
    {
        Engine::RuntimeOptions options;
        options.dataPath = folder;
        Engine::Runtime rt(options);
        Configure();
        Tarn::UserSaveData data;
        int count = 0;
        for (auto _ : state) {
            data.SetClearCount(++count);
            benchmark::DoNotOptimize(data.Save());
            benchmark::DoNotOptimize(Tarn::UserSaveData::Load().ClearCount());
        }
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UserSaveData)->ArgName("durable")->Arg(0)->Arg(1);

void BM_PreferenceStoreSave(benchmark::State& state) {
    std::string folder = TempFolder();
    {
        Engine::PreferenceStore store(folder + "/prefs.db");
        int n = 0;
        for (auto _ : state) {
            for (int k = 0; k < state.range(0); ++k) store.SetString("key" + std::to_string(k), std::to_string(++n));
            benchmark::DoNotOptimize(store.Save());
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferenceStoreSave)->ArgName("keys")->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
