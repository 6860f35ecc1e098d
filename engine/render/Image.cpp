#include "tarn/engine/render/Image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "tarn/engine/core/Log.h"

// Static linkage keeps these codecs private to this file, so other modules may compile their own
// copies of the same single-header libraries without clashing symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace Engine {

// Out-of-range values are clamped first, then adding 0.5 makes the cast round: 0.5 becomes 128.
Color32 Color32::From(const Color& c) {
    auto q = [](float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// Coordinates outside the image read the nearest edge pixel, while Set ignores them.
Color32 Image::At(int x, int y) const {
    if (empty()) return {};
    x = Mathf::Clamp(x, 0, width - 1);
    y = Mathf::Clamp(y, 0, height - 1);
    // With a width of 4, pixel (1, 2) is number 9 and starts at byte 36.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::vector<std::uint8_t> Image::EncodePng() const {
    std::vector<std::uint8_t> out;
    if (empty()) return out;
    // The writer hands over encoded bytes through a plain function pointer, so the lambda captures
    // nothing and gets the vector through ctx.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        auto* b = static_cast<std::uint8_t*>(data);
        v->insert(v->end(), b, b + size);
    };
    // A negative stride starting at the last row writes the image top row first.
    const std::uint8_t* last = rgba.data() + static_cast<std::size_t>(height - 1) * width * 4;
    stbi_write_png_to_func(sink, &out, width, height, 4, last, -width * 4);
    return out;
}

bool Image::WritePng(const std::string& path) const {
    if (empty()) {
        Log::ErrorF("Cannot write {}: the image is empty", path);
        return false;
    }
    auto bytes = EncodePng();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        Log::ErrorF("Cannot write {}: the file cannot be opened", path);
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        Log::ErrorF("Cannot write {}: writing failed", path);
        return false;
    }
    return true;
}

namespace {

// Two things the PNG decoder would do with a damaged file, caught before it sees the bytes:
// it grows its data buffer to whatever length a chunk claims (gigabytes from a few bytes), and it
// copies an empty IDAT chunk that comes before any image data to a null buffer. A chunk running
// past the end of the file is an error; empty leading IDAT chunks carry nothing and are left out
// (`cleaned` then holds the file without them, and stays empty otherwise).
bool CheckPngChunks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& cleaned, std::string& error) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
    std::size_t p = 8, copiedUpTo = 0;
    bool seenData = false;
    // The decoder reads a chunk's header alone (a missing CRC at the end of the file reads as 0).
    while (p + 8 <= size) {
        const std::uint32_t length = static_cast<std::uint32_t>(data[p]) << 24 | static_cast<std::uint32_t>(data[p + 1]) << 16 |
                                     static_cast<std::uint32_t>(data[p + 2]) << 8 | data[p + 3];
        if (length > size - p - 8) {
            error = "the PNG file is damaged: a chunk runs past the end of the file";
            return false;
        }
        const bool idat = std::memcmp(data + p + 4, "IDAT", 4) == 0;
        if (idat && length == 0 && !seenData) {
            cleaned.insert(cleaned.end(), data + copiedUpTo, data + p);
            copiedUpTo = std::min(p + 12, size);
        }
        seenData = seenData || (idat && length > 0);
        if (std::memcmp(data + p + 4, "IEND", 4) == 0) break;
        p += 12 + static_cast<std::size_t>(length);
    }
    if (copiedUpTo > 0) cleaned.insert(cleaned.end(), data + copiedUpTo, data + size);
    return true;
}

// The JPEG decoder sizes each Huffman table for 256 codes and never checks the counts a DHT
// segment gives (up to 16 x 255): more would overrun it. Every DHT segment, also those between the
// scans of a progressive file, is checked before the decoder sees the file.
bool CheckJpegTables(const std::uint8_t* data, std::size_t size, std::string& error) {
    // The start marker may follow any number of fill bytes, as the decoder reads it.
    std::size_t p = 0;
    while (p < size && data[p] == 0xFF) ++p;
    if (p == 0 || p >= size || data[p] != 0xD8) return true;
    ++p;
    while (p + 4 <= size) {
        if (data[p] != 0xFF) {
            ++p;  // entropy-coded data between markers
            continue;
        }
        const std::uint8_t marker = data[p + 1];
        if (marker == 0xFF) {
            ++p;  // fill byte
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2;  // a stuffed byte, or a marker without a length
            continue;
        }
        if (marker == 0xD9) break;
        const std::size_t length = static_cast<std::size_t>(data[p + 2]) << 8 | data[p + 3];
        if (length < 2) break;
        if (marker == 0xC4) {
            // Also a segment the file cuts short: the decoder reads its counts up to the end.
            std::size_t q = p + 4;
            const std::size_t end = std::min(p + 2 + length, size);
            while (q < end) {
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16; ++i) codes += q + i < size ? data[q + i] : 0;
                if (codes > 256) {
                    error = "the JPEG file is damaged: a Huffman table has more than 256 codes";
                    return false;
                }
                q += 17 + codes;
            }
        }
        if (length > size - p - 2) break;  // cut short: the decoder stops there too
        p += 2 + length;
    }
    return true;
}

}  // namespace

bool Image::Decode(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    int w = 0, h = 0, n = 0;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = "no image data";
        return false;
    }
    std::vector<std::uint8_t> cleaned;
    std::string why;
    if (!CheckPngChunks(data, size, cleaned, why) || !CheckJpegTables(data, size, why)) {
        if (error) *error = why;
        return false;
    }
    if (!cleaned.empty()) {
        data = cleaned.data();
        size = cleaned.size();
    }
    // The decoder allocates for the size a header claims before it reads any pixel: a few bytes
    // could ask for gigabytes. No texture of the game comes near this.
    constexpr long long kMaxPixels = 8192LL * 8192;
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) && static_cast<long long>(w) * h > kMaxPixels) {
        if (error) *error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than 8192x8192";
        return false;
    }
    stbi_set_flip_vertically_on_load_thread(1);
    std::uint8_t* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

}  // namespace Engine
