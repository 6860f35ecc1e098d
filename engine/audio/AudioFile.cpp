/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples, and writes float samples out as
 * 16-bit WAV. Decode looks at the first four bytes and hands over to DecodeWav, which walks the
 * chunks and then converts in one pass, or to DecodeOgg, which opens an OggVorbisStream and calls
 * Next until the stream ends. The stream keeps its decoder between calls, so Open has to succeed
 * before Next can deliver anything. Input is read in place, and a failure leaves its reason in
 * `error`; Ogg samples appended before a failure stay in the output.
 */
#include "tarn/engine/audio/AudioFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#ifndef __EMSCRIPTEN__
#include <vorbis/vorbisfile.h>
#endif

namespace Engine::AudioFile {

namespace {

// The top byte is widened to unsigned before its shift, because 0x80 or more moved up 24 bits does
// not fit a signed int. The caller must have checked that four bytes are there.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;

// 8-bit WAV is unsigned; wider integers are signed little-endian.
float IntSample(const std::uint8_t* p, int bytes) {
    switch (bytes) {
        // Silence sits at 128 here: 0 becomes -1, 128 becomes 0 and 255 becomes 127/128, about
        // 0.992.
        case 1: return (static_cast<int>(p[0]) - 128) / 128.f;
        case 2: return static_cast<std::int16_t>(U16(p)) / 32768.f;
        case 3: {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            // Extends the sign from bit 23: the bytes FF FF FF read as 16777215, and taking off
            // 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return v / 8388608.f;
        }
        // Four bytes, the only other width DecodeWav lets through. The division is done in double,
        // which holds every 32-bit integer exactly, so rounding happens once, on the way to float.
        default: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
}

void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) { b.push_back(v & 0xff); b.push_back(v >> 8); }
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}

}  // namespace

bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error, std::size_t maxSamples) {
    const std::uint8_t* d = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFmt = false;
    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = d + pos;
        std::size_t len = U32(chunk + 4);
        std::size_t bodyStart = pos + 8;
        std::size_t available = size - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the body, so a shorter chunk would be read
            // past its end.
            if (len < 16 || len > available) {
                error = "broken fmt chunk";
                return false;
            }
            const std::uint8_t* f = d + bodyStart;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == 0xFFFE) {
                if (len < 26) {
                    error = "broken extensible fmt chunk";
                    return false;
                }
                format = U16(f + 24);  // the sub-format GUID starts with the plain format tag
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + bodyStart;
            // A recorder that stopped early leaves a size larger than what was written: keep what is there.
            dataSize = std::min(len, available);
            // Stops only when the format is known. If the data came first, the walk goes on to
            // look for a later fmt chunk, and `data` keeps pointing at the samples.
            if (haveFmt) break;
        }
        // A chunk reaching past the end has no successor. Leaving here also keeps the sum below
        // within the buffer size plus one padding byte.
        if (len > available) break;
        // Chunk bodies are padded to an even length: a 5-byte body at 44 puts the next header at
        // 50.
        pos = bodyStart + len + (len & 1);
    }
    if (!haveFmt) {
        error = "no fmt chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    if (channels < 1 || channels > kMaxChannels) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1 || rate > static_cast<std::uint32_t>(kMaxFrequency)) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    const bool isFloat = format == 3;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
        !(isFloat && (bits == 32 || bits == 64))) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    const int bytesPer = bits / 8;
    // Beyond consistency, this guarantees a divisor of at least 1 for the frame count. 16-bit
    // stereo must give 4, and 10 data bytes then make 2 frames, with the last 2 bytes dropped.
    if (blockAlign != bytesPer * channels) {
        error = "inconsistent block alignment";
        return false;
    }
    const std::size_t frames = dataSize / blockAlign;
    // Checked before the resize, so an oversized file is refused without allocating for it.
    if (frames * channels > maxSamples) {
        error = "the WAV data holds more than " + std::to_string(maxSamples) + " samples";
        return false;
    }
    out.channels = channels;
    out.frequency = static_cast<int>(rate);
    out.samples.resize(frames * channels);
    const std::uint8_t* p = data;
    for (std::size_t i = 0; i < frames * channels; ++i, p += bytesPer) {
        if (!isFloat) {
            out.samples[i] = IntSample(p, bytesPer);
        } else if (bits == 32) {
            float v;
            // Copied rather than read through a float pointer, since a chunk can start at an
            // address not aligned for one. NaN and infinity become silence.
            std::memcpy(&v, p, 4);
            out.samples[i] = std::isfinite(v) ? v : 0.f;
        } else {
            double v;
            std::memcpy(&v, p, 8);
            // Finite as a double may still be out of a float's range: narrowing that is undefined.
            out.samples[i] = std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.f;
        }
    }
    return true;
}

#ifndef __EMSCRIPTEN__  // the browser build decodes Ogg Vorbis in web/OggVorbisWeb.cpp
namespace {

// libvorbisfile reads through these from a buffer in memory.
struct MemoryStream {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// Follows fread: the result counts whole items, and 0 means the end. `pos` never passes the buffer
// size, because SeekMemory refuses such targets, so the subtraction cannot wrap.
std::size_t ReadMemory(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    std::size_t want = std::min(count, (s->bytes.size() - s->pos) / size);
    std::memcpy(ptr, s->bytes.data() + s->pos, want * size);
    s->pos += want * size;
    return want;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
                                                                   : static_cast<ogg_int64_t>(s->bytes.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    // Compares against the room on either side of `base` instead of adding first, so a huge offset
    // cannot overflow. In a 100-byte buffer SEEK_END accepts -100 to 0; a refused seek leaves
    // `pos` where it was.
    if (offset < -base || offset > static_cast<ogg_int64_t>(s->bytes.size()) - base) return -1;
    s->pos = static_cast<std::size_t>(base + offset);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

}  // namespace

// libvorbisfile keeps a pointer to `stream`, so this object must not move while open; it stays at
// one heap address behind decoder_. `open` is set only after a successful open, so ov_clear never
// runs on a file that failed to open.
struct OggVorbisStream::Decoder {
    MemoryStream stream;
    OggVorbis_File file{};
    bool open = false;
    ~Decoder() {
        if (open) ov_clear(&file);
    }
};

// Defined here because destroying the unique_ptr needs the full Decoder type, which the header
// only declares.
OggVorbisStream::OggVorbisStream() = default;
OggVorbisStream::~OggVorbisStream() = default;

bool OggVorbisStream::Open(std::span<const std::uint8_t> bytes, std::string& error) {
    decoder_ = std::make_unique<Decoder>();
    decoder_->stream.bytes = bytes;
    // There is no close callback, as the buffer belongs to the caller. The seek and tell callbacks
    // make the stream seekable, which ov_pcm_total needs to give a length.
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    int rc = ov_open_callbacks(&decoder_->stream, &decoder_->file, nullptr, 0, callbacks);
    if (rc != 0) {
        decoder_.reset();
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(rc) + ")";
        return false;
    }
    decoder_->open = true;
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 || info->rate > kMaxFrequency) {
        // Dropping the decoder runs ov_clear and makes a later Next report that the stream is not
        // open.
        decoder_.reset();
        error = "unsupported Ogg Vorbis stream shape";
        return false;
    }
    channels_ = info->channels;
    frequency_ = static_cast<int>(info->rate);
    // Sums all chained sections; an error comes back negative and is stored as 0, meaning unknown.
    ogg_int64_t claimed = ov_pcm_total(&decoder_->file, -1);
    claimedFrames_ = claimed > 0 ? static_cast<std::size_t>(claimed) : 0;
    return true;
}

OggVorbisStream::Result OggVorbisStream::Next(std::vector<float>& out, std::string& error, std::size_t maxSamples) {
    if (!decoder_) {
        error = "the Ogg Vorbis stream is not open";
        return Result::Failed;
    }
    float** pcm = nullptr;
    int section = 0;
    // `pcm` is pointed at the library's own buffers, one per channel, so they must be copied out
    // before the next read. 4096 is the upper limit per channel; `got` may be smaller.
    long got = ov_read_float(&decoder_->file, &pcm, 4096, &section);
    // A hole (pages lost to damage) counts as damage too: a clip with a gap would play a click.
    if (got < 0) {
        error = "damaged Ogg Vorbis stream (decoder error " + std::to_string(got) + ")";
        return Result::Failed;
    }
    if (got == 0) return Result::End;
    // A chained stream may change its shape; the clip keeps the first one's.
    const vorbis_info* now = ov_info(&decoder_->file, section);
    if (!now || now->channels != channels_) {
        error = "the Ogg Vorbis stream changes its channel count";
        return Result::Failed;
    }
    // Counts what earlier calls appended and refuses the block whole: with a limit of 10 and 8
    // samples held, 2 stereo frames would make 12, so nothing is added.
    if (out.size() + static_cast<std::size_t>(got) * channels_ > maxSamples) {
        error = "the Ogg Vorbis stream decodes to more than " + std::to_string(maxSamples) + " samples";
        return Result::Failed;
    }
    for (long i = 0; i < got; ++i)
        for (int c = 0; c < channels_; ++c) {
            // The library delivers each channel separately; taking all channels of frame i before
            // frame i + 1 turns L0 L1 and R0 R1 into L0 R0 L1 R1.
            float s = pcm[c][i];
            out.push_back(std::isfinite(s) ? s : 0.f);
        }
    return Result::More;
}

#endif

bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error, std::size_t maxSamples) {
    OggVorbisStream stream;
    if (!stream.Open(bytes, error)) return false;
    out.channels = stream.channels();
    out.frequency = stream.frequency();
    out.samples.clear();
    // The length the stream claims is only a hint for the first allocation, never trusted beyond the cap.
    const std::size_t claimed = stream.claimedFrames();
    // Dividing the limit avoids overflow from multiplying a huge claim. At the default limit,
    // stereo may reserve up to 16777216 frames; past that the vector simply grows as blocks
    // arrive.
    if (claimed > 0 && claimed <= maxSamples / static_cast<std::size_t>(out.channels))
        out.samples.reserve(claimed * out.channels);
    for (;;) {
        OggVorbisStream::Result r = stream.Next(out.samples, error, maxSamples);
        if (r == OggVorbisStream::Result::Failed) return false;
        if (r == OggVorbisStream::Result::End) break;
    }
    // Valid headers can be followed by no audio at all, which reaches End without a single block.
    if (out.samples.empty()) {
        error = "Ogg Vorbis stream holds no audio";
        return false;
    }
    return true;
}

bool Decode(std::span<const std::uint8_t> bytes, DecodedAudio& out, std::string& error, std::size_t maxSamples) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes, out, error, maxSamples);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(bytes, out, error, maxSamples);
    error = "unknown audio format (expected WAV or Ogg Vorbis)";
    return false;
}

std::vector<std::uint8_t> EncodeWav16(std::span<const float> interleaved, int channels, int frequency) {
    std::vector<std::uint8_t> b;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(interleaved.size() * 2);
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 100 samples make 200 data bytes, a size
    // field of 236 and a file of 244 bytes.
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<std::uint16_t>(channels));
    Put32(b, static_cast<std::uint32_t>(frequency));
    Put32(b, static_cast<std::uint32_t>(frequency * channels * 2));
    Put16(b, static_cast<std::uint16_t>(channels * 2));
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataBytes);
    for (float s : interleaved) {
        // The finite test has to come first, since clamp passes NaN through and lround has no
        // defined result for it.
        float c = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        // Scaling by 32767 keeps both ends in range: 1 becomes 32767 and -1 becomes -32767.
        // IntSample divides by 32768, so full scale reads back as about 0.99997.
        auto v = static_cast<std::int16_t>(std::lround(c * 32767.f));
        Put16(b, static_cast<std::uint16_t>(v));
    }
    return b;
}

}  // namespace Engine::AudioFile
