// Cost of mixing one second of audio with the 32 sources of a full effect pool playing, beside
// the bare primitive: summing 32 one-second buffers into a stereo output with a volume.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tarn/engine/audio/AudioMixer.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/bench/Paired.h"

namespace {

std::shared_ptr<Engine::AudioClip> Tone(int rate, int channels, float hz) {
    int n = rate;  // one second
    std::vector<float> d(static_cast<std::size_t>(n) * channels);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) d[static_cast<std::size_t>(i) * channels + c] = 0.1f * std::sin(6.2831853f * hz * i / rate);
    return Engine::AudioClip::Create("tone", n, channels, rate, std::move(d));
}

// state.range(0) = 1: every source at its clip's own rate and pitch 1 (no resampling);
// 0: a game-like mix of 44.1 and 48 kHz, mono and stereo clips at pitches 0.8 to 1.5.
void BM_Mix32SourcesOneSecond(benchmark::State& state) {
    const bool plain = state.range(0) == 1;
    Engine::Runtime rt;
    auto& mixer = Engine::AudioSystem::Get().mixer();
    std::vector<Engine::AudioSource*> sources;
    for (int i = 0; i < 32; ++i) {
        auto* src = Engine::GameObject::Create("src")->AddComponent<Engine::AudioSource>();
        if (plain) src->SetClip(Tone(48000, 1, 220.f + 10 * i));
        else src->SetClip(Tone(i % 3 ? 48000 : 44100, 1 + i % 2, 220.f + 10 * i));
        src->SetLoop(true);
        src->SetVolume(0.5f);
        if (!plain) src->SetPitch(0.8f + 0.7f * (i % 8) / 7.f);
        src->Play();
        sources.push_back(src);
    }
    std::vector<float> out(2 * 48000), bare(2 * 48000);
    std::vector<std::vector<float>> buffers;
    for (int i = 0; i < 32; ++i) {
        std::vector<float> b(48000);
        for (int n = 0; n < 48000; ++n) b[n] = 0.1f * std::sin(6.2831853f * (220.f + 10 * i) * n / 48000);
        buffers.push_back(std::move(b));
    }
    TarnBench::RunPaired(
        state,
        [&] {
            mixer.Render(out.data(), 48000);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::fill(bare.begin(), bare.end(), 0.f);
            for (const auto& b : buffers)
                for (int n = 0; n < 48000; ++n) {
                    bare[2 * n] += 0.5f * b[n];
                    bare[2 * n + 1] += 0.5f * b[n];
                }
            benchmark::DoNotOptimize(bare.data());
        });
    if (mixer.PlayingCount() != 32) state.SkipWithError("a looping source stopped");
    state.SetItemsProcessed(state.iterations() * 48000 * 32);
}
BENCHMARK(BM_Mix32SourcesOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
