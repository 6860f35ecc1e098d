// Decoding the game's music at start-up: the clip decoder (libvorbisfile, with its size cap)
// beside stb_vorbis, the decoder it replaced, on the same file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "tarn/engine/audio/AudioFile.h"
#include "tarn/bench/Paired.h"

namespace {

// Decodes one Ogg file from memory to interleaved floats with two decoders in turn and reports the
// ratio of their times. The file is read once, on the first call, and kept for the whole run, so
// disk time is not measured. A file that cannot be opened gives an empty vector, which the
// benchmark checks before it decodes.
const std::vector<std::uint8_t>& Music() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(TARN_BINARY_DIR "/share/tarn/content/Sound/BGM/BGM.ogg", std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// The clip decoder beside the former one (same file, same interleaved float output), in turn.
void BM_DecodeMusic(benchmark::State& state) {
    const auto& bytes = Music();
    if (bytes.empty()) return state.SkipWithError("no BGM.ogg in the build's content (build tarn_sounds)");
    std::string error;
    TarnBench::RunPaired(
        state,
        [&] {
            Engine::DecodedAudio out;
            // The decoder's own message is kept if it gave one; the loop runs on and the error is
            // reported after it.
            if (!Engine::AudioFile::DecodeOgg(bytes, out, error) && error.empty()) error = "decode failed";
            benchmark::DoNotOptimize(out.samples.data());
        },
        [&] {
            int err = 0;
            stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
            if (!v) {
                error = "stb_vorbis cannot open the file";
                return;
            }
            stb_vorbis_info info = stb_vorbis_get_info(v);
            std::vector<float> samples;
            std::vector<float> chunk(4096 * info.channels);
            for (;;) {
                // The length passed is in floats but the result counts samples per channel, hence
                // the multiplication below: 1024 returned for stereo means 2048 floats to append.
                int got = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk.data(), static_cast<int>(chunk.size()));
                if (got <= 0) break;
                samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
            }
            stb_vorbis_close(v);
            benchmark::DoNotOptimize(samples.data());
        });
    if (!error.empty()) state.SkipWithError(error.c_str());
    // Counts compressed input bytes, not decoded samples; the rate is taken over the time of both
    // decoders together.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
