// Writing and reading the custom bundle manifest of 10,000 bundles, beside a baseline that only
// gunzips the same file: the difference is the cost of parsing and building the records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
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

void BM_ManifestSave(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "tarn-bench-manifest").string();
    for (auto _ : state) Manifest().Save(path);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_ManifestLoad(benchmark::State& state) {
    const Engine::Bytes& bytes = File();
    for (auto _ : state) {
        CustomAssetBundleManifest m(bytes);
        benchmark::DoNotOptimize(m);
    }
    state.counters["bundles"] = 10000;
}

void BM_ManifestGunzipOnly(benchmark::State& state) {
    const Engine::Bytes& bytes = File();
    for (auto _ : state) {
        Engine::Bytes payload = Engine::Gzip::Decompress(bytes);
        benchmark::DoNotOptimize(payload);
    }
    state.counters["payload_bytes"] = static_cast<double>(Engine::Gzip::Decompress(File()).size());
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
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.GetAllDependencies(names[i]));
        i = (i + 1) % names.size();
    }
}

}  // namespace

BENCHMARK(BM_ManifestSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestGunzipOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestLoadRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestAllDependencies)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
