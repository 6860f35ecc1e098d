#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tarn/engine/core/Math.h"

namespace Engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
    static Color32 From(const Color& c);
    Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

// RGBA8 pixels with the first row at the bottom, as GL reads them and as screen points count
// (x right, y up from the bottom-left corner).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) counted from the bottom-left; clamped to the image.
    Color32 At(int x, int y) const;
    void Set(int x, int y, Color32 c);

    // PNG bytes (top row first, as image files store it).
    std::vector<std::uint8_t> EncodePng() const;
    // Writes a PNG file; false (and a log line) when the file cannot be written.
    bool WritePng(const std::string& path) const;
    // Decodes PNG or JPEG bytes; false when they are not an image this build can read.
    static bool Decode(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);
};

}  // namespace Engine
