// Writing and reading the custom bundle manifest of 10,000 bundles, beside a baseline that only
// gunzips the same file: the difference is the cost of parsing and building the records. Saving
// runs beside a bare gzip and write, the dependency walk beside the direct lookup.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tarn/bench/Paired.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"

using QV::AssetBundle::CustomAssetBundleManifest;

namespace {

// A published content set: a tenth of the bundles are shared ones (fonts, materials, UI atlases)
// without dependencies; every other bundle uses one to four shared ones and, now and then, the
// bundle before it (a stage and its variant).
const CustomAssetBundleManifest& Manifest() {
    static const CustomAssetBundleManifest m = [] {
        CustomAssetBundleManifest out;
        std::mt19937 rng(20240101);
        std::vector<std::string> shared, all;
        for (int i = 0; i < 10000; ++i) {
            std::vector<std::string> deps;
            std::string name;
            if (i % 10 == 0) {
                name = "shared/common_" + std::to_string(i / 10);
                shared.push_back(name);
            } else {
                name = "stages/stage_" + std::to_string(i / 50) + "/props_" + std::to_string(i % 50);
                int n = 1 + static_cast<int>(rng() % 4);
                for (int k = 0; k < n; ++k) {
                    const std::string& d = shared[rng() % shared.size()];
                    if (std::find(deps.begin(), deps.end(), d) == deps.end()) deps.push_back(d);
                }
                if (rng() % 5 == 0 && !all.empty() && all.back().starts_with("stages/")) deps.push_back(all.back());
            }
            out.Add(name, deps, Engine::Hash128::Compute(name + "#content"), 1000 + static_cast<std::int64_t>(rng() % 5000000),
                    rng() % 3 == 0);
            all.push_back(name);
        }
        return out;
    }();
    return m;
}

const Engine::Bytes& File() {
    static const Engine::Bytes bytes = Manifest().ToBytes();
    return bytes;
}

// Saving beside the bare gzip and write of the same payload to a file of its own.
void BM_ManifestSave(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "tarn-bench-manifest").string();
    const std::string plain = path + "-plain";
    const Engine::Bytes payload = Engine::Gzip::Decompress(File());
    TarnBench::RunPaired(
        state, [&] { Manifest().Save(path); },
        [&] {
            Engine::Bytes packed = Engine::Gzip::Compress(payload);
            std::ofstream out(plain, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        });
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    std::filesystem::remove(plain);
}

// Loading and the bare gunzip in turn: "ratio" is load time over gunzip time.
void BM_ManifestLoadRatio(benchmark::State& state) {
    const Engine::Bytes& bytes = File();
    TarnBench::RunPaired(
        state,
        [&] {
            CustomAssetBundleManifest m(bytes);
            benchmark::DoNotOptimize(m);
        },
        [&] {
            Engine::Bytes payload = Engine::Gzip::Decompress(bytes);
            benchmark::DoNotOptimize(payload);
        });
    state.counters["bundles"] = 10000;
}

void BM_ManifestAllDependencies(benchmark::State& state) {
    const auto& m = Manifest();
    const auto names = m.GetAllAssetBundles();
    std::size_t i = 0, j = 0;
    // Beside the one-step lookup of the same bundles' direct dependencies.
    TarnBench::RunPaired(
        state,
        [&] {
            benchmark::DoNotOptimize(m.GetAllDependencies(names[i]));
            i = (i + 1) % names.size();
        },
        [&] {
            benchmark::DoNotOptimize(m.GetDirectDependencies(names[j]));
            j = (j + 1) % names.size();
        });
}

}  // namespace

BENCHMARK(BM_ManifestSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestLoadRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestAllDependencies)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
