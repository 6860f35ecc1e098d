// Cost of mixing one second of audio with the 32 sources of a full effect pool playing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tarn/engine/audio/AudioMixer.h"
#include "tarn/engine/audio/AudioSource.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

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
    std::vector<float> out(2 * 48000);
    for (auto _ : state) {
        mixer.Render(out.data(), 48000);
        benchmark::DoNotOptimize(out.data());
    }
    if (mixer.PlayingCount() != 32) state.SkipWithError("a looping source stopped");
    state.SetItemsProcessed(state.iterations() * 48000 * 32);
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32SourcesOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
