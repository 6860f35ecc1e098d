// The WAV and Ogg Vorbis decoders on any bytes: a clip or a reason, never a crash, a read out of
// bounds or an allocation beyond the decoded-size cap. The cap is smaller here than in the game
// so that a long but valid stream ends quickly.
//
// The Vorbis library is not instrumented, so coverage cannot lead the search past its page
// checksums: unless the input's last byte is odd, the harness
// writes the right CRC into every Ogg page it finds, so that mutated packets reach the decoder.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/audio/AudioFile.h"

namespace {

std::uint32_t OggCrc(const std::uint8_t* p, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

// Page: "OggS", version, flags, granule (8), serial (4), sequence (4), CRC (4), segment count,
// segment table, body.
void FixOggPages(std::vector<std::uint8_t>& b) {
    std::size_t pos = 0;
    while (pos + 27 <= b.size()) {
        if (std::memcmp(b.data() + pos, "OggS", 4) != 0) {
            ++pos;
            continue;
        }
        std::size_t segments = b[pos + 26];
        if (pos + 27 + segments > b.size()) return;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[pos + 27 + i];
        std::size_t end = pos + 27 + segments + body;
        if (end > b.size()) return;
        std::memset(b.data() + pos + 22, 0, 4);
        std::uint32_t crc = OggCrc(b.data() + pos, end - pos);
        for (int i = 0; i < 4; ++i) b[pos + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        pos = end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCap = std::size_t{1} << 20;
    std::vector<std::uint8_t> input(data, data + size);
    if (size > 0 && !(data[size - 1] & 1)) FixOggPages(input);
    std::span<const std::uint8_t> bytes(input);
    Engine::DecodedAudio decoded;
    std::string error;
    if (!Engine::AudioFile::Decode(bytes, decoded, error, kCap)) {
        if (error.empty()) std::abort();  // a failure always says why
        return 0;
    }
    if (decoded.channels < 1 || decoded.channels > 8 || decoded.frequency < 1) std::abort();
    if (decoded.samples.size() > kCap || decoded.samples.size() % decoded.channels != 0) std::abort();
    for (float s : decoded.samples)
        if (!std::isfinite(s)) std::abort();
    auto clip = Engine::AudioClip::Create("fuzz", decoded.frames(), decoded.channels, decoded.frequency,
                                          std::move(decoded.samples), &error);
    if (!clip) std::abort();
    return 0;
}
