/*
 * Turns interleaved float samples into a complete Ogg Vorbis stream in memory. Samples pass
 * through the Vorbis analysis state as blocks, become packets, and leave the Ogg stream as pages
 * appended to the result. Bad arguments or a refused encoder setup give an empty vector, while
 * empty input still yields the header pages.
 */
#include "tarn/tools/tarn-synth/OggVorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <ctime>

namespace TarnSynth {

std::vector<std::uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels, int rate, float quality) {
    std::vector<std::uint8_t> out;
    if (channels < 1 || rate < 1) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "tarn-synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number keeps the output identical from build to build.
    ogg_stream_init(&os, 0x7a726e);

    auto drainPages = [&](bool flush) {
        ogg_page og;
        // Pageout waits until enough data has gathered for a page; flush forces out whatever is
        // left.
        while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing here makes the audio start on a fresh page, as Ogg Vorbis requires.
    drainPages(true);

    // A trailing partial frame is dropped: 7 stereo samples give 3 frames.
    const long frames = static_cast<long>(interleaved.size() / channels);
    const long chunk = 4096;
    auto encodeReady = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                drainPages(false);
            }
        }
    };
    for (long at = 0; at < frames; at += chunk) {
        // The last chunk may be short: 10000 frames go in as 4096, 4096 and 1808.
        long n = std::min(chunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[static_cast<std::size_t>((at + i) * channels + c)];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        encodeReady();
    }
    // Zero marks the end of input, so the encoder releases the tail it still holds and flags the
    // last packet.
    vorbis_analysis_wrote(&vd, 0);
    encodeReady();
    drainPages(true);

    // Torn down in reverse order of setup, since the block refers to the analysis state and that
    // to the info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace TarnSynth
