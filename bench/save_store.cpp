// Cost of saving and loading the user's record, in memory and with the durable SQLite commit, in
// turn with the store alone: the same number of bytes under one key, saved and read back (what
// the record's JSON and cipher add); and of the preference store's save beside writing the same
// values to a file and syncing it (durable) or not.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/platform/PreferenceStore.h"
#include "tarn/bench/Paired.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/UserSaveData.h"

namespace {

std::string TempFolder() {
    // mkdtemp rewrites the X's inside pattern itself, so on success pattern already holds the path
    // of the new folder; on failure the result is empty.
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
        data.Save();
        // A value as long as the record as stored, under a key of its own.
        std::string stored = Engine::PlayerPrefs::GetString(Tarn::UserSaveData::SaveDataKey());
        if (stored.empty()) stored.assign(512, 'x');
        TarnBench::RunPaired(
            state,
            [&] {
                data.SetClearCount(++count);
                benchmark::DoNotOptimize(data.Save());
                benchmark::DoNotOptimize(Tarn::UserSaveData::Load().ClearCount());
            },
            [&] {
                stored[count % stored.size()] = static_cast<char>('a' + count % 26);
                Engine::PlayerPrefs::SetString("Bench.Plain", stored);
                benchmark::DoNotOptimize(Engine::PlayerPrefs::Save());
                benchmark::DoNotOptimize(Engine::PlayerPrefs::GetString("Bench.Plain").size());
            });
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UserSaveData)->ArgName("durable")->Arg(0)->Arg(1);

void BM_PreferenceStoreSave(benchmark::State& state) {
    std::string folder = TempFolder();
    {
        Engine::PreferenceStore store(folder + "/prefs.db");
        const std::string plain = folder + "/plain.txt";
        int n = 0;
        TarnBench::RunPaired(
            state,
            [&] {
                for (int k = 0; k < state.range(0); ++k) store.SetString("key" + std::to_string(k), std::to_string(++n));
                benchmark::DoNotOptimize(store.Save());
            },
            [&] {
                std::string text;
                for (int k = 0; k < state.range(0); ++k) text += "key" + std::to_string(k) + "=" + std::to_string(++n) + "\n";
                int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0) return;
                benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
                ::fsync(fd);
                ::close(fd);
            });
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferenceStoreSave)->ArgName("keys")->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
