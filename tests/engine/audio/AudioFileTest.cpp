/*
 * Checks decoding of WAV and Ogg Vorbis bytes into clips, the 16-bit WAV encoder and the way
 * failures are reported. WAV input is built byte by byte with Put, Tag and Wav, so a test can
 * break one header field at a time, while Ogg input comes from the synth tool's encoder or from
 * files in the source tree. Some tests call AudioFile directly to see the decoded samples; others
 * go through AudioClip, which has to pick the decoder from the bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/audio/AudioFile.h"
#include "tarn/tests/engine/audio/AudioTestUtil.h"
#include "tarn/tools/tarn-synth/OggVorbisEncoder.h"

using namespace Engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low `n` bytes of `v`, lowest byte first as RIFF wants them: Put(b, 8000, 4) adds 40
// 1f 00 00. `n` must not exceed 4, the width of `v`.
void Put(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A WAV file by hand: `payload` are the raw sample bytes; `extra` chunks go before "data".
Bytes Wav(int format, int channels, int rate, int bits, const Bytes& payload, const Bytes& extra = {},
          std::uint32_t dataSizeField = 0xffffffffu) {
    // The default `dataSizeField` stands for the true payload size; another value goes into the
    // header as it is, so a file can claim more bytes than it holds.
    Bytes b;
    b.reserve(80 + payload.size() + extra.size());
    Tag(b, "RIFF");
    Put(b, 0, 4);  // readers do not rely on the RIFF size
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    bool ext = format == 0xFFFE;
    Put(b, ext ? 40 : 16, 4);
    Put(b, format, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    Put(b, rate * channels * bits / 8, 4);
    Put(b, channels * bits / 8, 2);
    Put(b, bits, 2);
    if (ext) {
        // The extension adds 24 bytes to the plain 16: this 2-byte length of 22, then 2 for the
        // valid bits, 4 for the speaker mask and 16 for the sub-format, which starts with the
        // format code.
        Put(b, 22, 2);
        Put(b, bits, 2);
        Put(b, 0, 4);
        Put(b, 1, 2);  // sub-format: PCM
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    b.insert(b.end(), extra.begin(), extra.end());
    Tag(b, "data");
    Put(b, dataSizeField == 0xffffffffu ? static_cast<std::uint32_t>(payload.size()) : dataSizeField, 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

TEST(AudioFile, Wav16RoundTripKeepsShapeAndSamples) {
    std::vector<float> stereo;
    for (int i = 0; i < 441; ++i) {
        stereo.push_back(std::sin(i * 0.05f) * 0.8f);
        stereo.push_back(-0.25f);
    }
    Bytes file = AudioFile::EncodeWav16(stereo, 2, 44100);
    std::string error;
    auto clip = AudioClip::LoadFromMemory(file, "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 441);
    EXPECT_FLOAT_EQ(clip->length(), 0.01f);
    // The tolerance of 1/16000 is about two steps of 1/32768, which leaves room for rounding to 16
    // bits. The index runs over interleaved samples, so swapped channels would fail too.
    for (std::size_t i = 0; i < stereo.size(); ++i) ASSERT_NEAR(clip->data()[i], stereo[i], 1.f / 16000);
}

TEST(AudioFile, WavSampleFormats) {
    struct Case {
        const char* what;
        int format, bits;
        Bytes sample;  // one mono sample
        float value;
    };
    float half = 0.5f;
    Bytes f32(4);
    std::memcpy(f32.data(), &half, 4);
    auto f64 = [](double v) {
        Bytes b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    // The integer values are exact: 8-bit 192 is (192 - 128) / 128 = 0.5, 16-bit 0xc000 is -16384
    // / 32768 = -0.5 and 24-bit 0x400000 is 4194304 / 8388608 = 0.5.
    const Case cases[] = {
        {"8-bit unsigned", 1, 8, {192}, 0.5f},
        {"16-bit", 1, 16, {0x00, 0xc0}, -0.5f},
        {"24-bit", 1, 24, {0x00, 0x00, 0x40}, 0.5f},
        {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0xc0}, -0.5f},
        {"float", 3, 32, f32, 0.5f},
        {"extensible 16-bit", 0xFFFE, 16, {0x00, 0x40}, 0.5f},
        {"double", 3, 64, f64(0.25), 0.25f},
        // Finite as a double, infinite as a float: silence like any other unplayable sample.
        {"double beyond float", 3, 64, f64(1e300), 0.f},
        {"negative double beyond float", 3, 64, f64(-1e300), 0.f},
    };
    for (const Case& c : cases) {
        DecodedAudio out;
        std::string error;
        ASSERT_TRUE(AudioFile::DecodeWav(Wav(c.format, 1, 8000, c.bits, c.sample), out, error)) << c.what << ": " << error;
        ASSERT_EQ(out.frames(), 1) << c.what;
        EXPECT_FLOAT_EQ(out.samples[0], c.value) << c.what;
    }
}

TEST(AudioFile, OddChunksAndShortDataAreRead) {
    Bytes oddChunk;
    Tag(oddChunk, "LIST");
    Put(oddChunk, 3, 4);
    // The chunk size says 3 and leaves out the padding byte. A reader that skipped 3 bytes instead
    // of 4 would look for the next chunk name one byte too early.
    oddChunk.insert(oddChunk.end(), {1, 2, 3, 0});  // padded to even
    DecodedAudio out;
    std::string error;
    ASSERT_TRUE(AudioFile::DecodeWav(Wav(1, 1, 8000, 16, {0x00, 0x40, 0x00, 0xc0}, oddChunk), out, error)) << error;
    EXPECT_EQ(out.frames(), 2);

    // A recorder that died early: the size says 100 frames, 1.5 are there. Whole frames are kept.
    ASSERT_TRUE(AudioFile::DecodeWav(Wav(1, 1, 8000, 16, {0x00, 0x40, 0x00}, {}, 200), out, error)) << error;
    EXPECT_EQ(out.frames(), 1);
}

TEST(AudioFile, BadFilesFailWithAReason) {
    const Bytes pcm{0, 0, 0, 0};
    Bytes noData = Wav(1, 1, 8000, 16, pcm);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format make 36, so the file ends right
    // after a complete "fmt " chunk.
    noData.resize(36);  // cut before the data chunk
    Bytes noFmt{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "unknown audio format"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "unknown audio format"},
        {"RIFF but not WAVE", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF WAVE"},
        {"no fmt", noFmt, "no fmt"},
        {"no data", noData, "no data"},
        {"ADPCM", Wav(2, 1, 8000, 4, pcm), "unsupported sample format"},
        {"no channels", Wav(1, 0, 8000, 16, pcm), "channel count"},
        {"zero rate", Wav(1, 1, 0, 16, pcm), "sample rate"},
        {"12-bit", Wav(1, 1, 8000, 12, pcm), "unsupported sample format"},
        {"Ogg header only", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Ogg Vorbis"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::LoadFromMemory(c.file, "x", &error), nullptr) << c.what;
        // Reasons are matched as substrings, so the wording around them can change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AudioFile, OggVorbisDecodesToTheSameLengthAndPitch) {
    // One second of 440 Hz: the decoder must give back exactly the frames that went in, or a
    // looping clip would gain a gap.
    std::vector<float> stereo(2 * 48000);
    for (int i = 0; i < 48000; ++i) stereo[2 * i] = stereo[2 * i + 1] = 0.5f * std::sin(2 * M_PI * 440 * i / 48000);
    Bytes ogg = TarnSynth::EncodeOggVorbis(stereo, 2, 48000);
    ASSERT_FALSE(ogg.empty());
    std::string error;
    auto clip = AudioClip::LoadFromMemory(ogg, "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 48000);
    EXPECT_EQ(clip->samples(), 48000);
    int crossings = 0;
    // Two crossings per period give 880 a second, so the 44000 frames looked at should have about
    // 806. The first and last 2000 frames are left out, and index 2 * i reads the left channel.
    for (int i = 1 + 2000; i < 46000; ++i) crossings += (clip->data()[2 * i - 2] < 0) != (clip->data()[2 * i] < 0);
    EXPECT_NEAR(crossings, 880 * 44000 / 48000, 4);

    Bytes broken = ogg;
    // The first 200 bytes stay whole, so the data still starts as an Ogg stream and the damage is
    // met further in.
    for (std::size_t i = 200; i < broken.size(); i += 7) broken[i] ^= 0x5a;
    EXPECT_EQ(AudioClip::LoadFromMemory(broken, "tone", &error), nullptr) << "a damaged stream is refused, not played as noise";
}

// A file that cannot be opened gives an empty vector and no error, so the caller has to check for
// emptiness.
Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AudioFile, HostileAndTruncatedOggFilesAreErrorsNotCrashes) {
    // Small files that once crashed the decoder, made it allocate gigabytes or spin for seconds,
    // and cut-off copies of a real stream.
    const std::filesystem::path hostile = std::filesystem::path(TARN_SOURCE_DIR) / "tests/engine/audio/hostile";
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name : {"segv-622.ogg", "segv-521.ogg", "huge-alloc-250.ogg", "slow-640.ogg"}) {
        files.emplace_back(name, ReadAll(hostile / name));
        ASSERT_FALSE(files.back().second.empty()) << name;
    }
    std::vector<float> mono(48000, 0.25f);
    Bytes ogg = TarnSynth::EncodeOggVorbis(mono, 1, 48000);
    // The cuts at 639 and 58 bytes need a longer stream than that, or the end iterator would lie
    // past the buffer.
    ASSERT_GT(ogg.size(), 1000u);
    for (std::size_t cut : {std::size_t{639}, std::size_t{58}, ogg.size() / 2}) {
        files.emplace_back("first " + std::to_string(cut) + " bytes", Bytes(ogg.begin(), ogg.begin() + cut));
    }
    for (const auto& [what, bytes] : files) {
        std::string error;
        auto clip = AudioClip::LoadFromMemory(bytes, "x", &error);
        if (!clip) {
            EXPECT_FALSE(error.empty()) << what;
        } else {
            // A cut stream may keep the audio before the cut, and never more than a clip may hold.
            EXPECT_LE(static_cast<std::size_t>(clip->samples()) * clip->channels(), AudioFile::MaxDecodedSamples) << what;
        }
    }
}

// The cap includes its own value: 4800 mono samples pass at 4800 and fail at 4799. Both formats
// run through the same checks, so they must apply the cap and word the error alike.
TEST(AudioFile, ADecodedSizeBeyondTheCapIsRefused) {
    std::vector<float> mono(4800, 0.25f);
    Bytes ogg = TarnSynth::EncodeOggVorbis(mono, 1, 48000);
    Bytes wav = AudioFile::EncodeWav16(mono, 1, 48000);
    for (const Bytes* file : {&ogg, &wav}) {
        DecodedAudio out;
        std::string error;
        EXPECT_TRUE(AudioFile::Decode(*file, out, error, 4800)) << error;
        EXPECT_FALSE(AudioFile::Decode(*file, out, error, 4799));
        EXPECT_NE(error.find("more than 4799 samples"), std::string::npos) << error;
    }
}

TEST(AudioFile, FilesAreNamedAfterTheirStem) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("tarn-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<float> mono(480, 0.1f);
    Bytes wav = AudioFile::EncodeWav16(mono, 1, 48000);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir / "bill.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    std::string error;
    auto clip = AudioClip::LoadFromFile((dir / "bill.wav").string(), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "bill");
    EXPECT_EQ(AudioClip::LoadFromFile((dir / "missing.wav").string(), &error), nullptr);
    EXPECT_NE(error.find("missing.wav"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
