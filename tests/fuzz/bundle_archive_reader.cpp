// The bundle archive reader on any bytes: the table parses or is refused with a reason, and every
// entry of a parsed table reads or is refused, never past the file's end. The harness writes the
// right checksum into the header before parsing, so the table and entry checks behind it are
// explored rather than stopped at the checksum.
#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tarn/engine/bundle/AssetBundleFormat.h"

namespace Format = Engine::AssetBundleFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Bytes file(data, data + size);
    if (size >= Format::HeaderSize && (data[6] & 0x80)) {
        // The flag bit only steers the harness; the reader sees the flags as they were meant.
        file[6] &= 0x7f;
    } else if (size >= Format::HeaderSize) {
        std::uint64_t sum = XXH3_64bits(file.data() + Format::HeaderSize, size - Format::HeaderSize);
        for (int i = 0; i < 8; ++i) file[16 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
    Format::Layout layout;
    std::string error;
    if (!Format::Parse(file, layout, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& entry : layout.entries) {
        Engine::Bytes out;
        std::string why;
        if (Format::ReadEntry(file, layout, entry, out, why)) {
            if (out.size() != entry.size) std::abort();
        } else if (why.empty()) {
            std::abort();
        }
    }
    return 0;
}
