#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Image.h"

namespace Engine {

enum class TextureFormat { RGBA32, RGB24, ARGB32, Alpha8 };
enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

// GPU copy of a texture; filled by the graphics device of the current context.
struct GpuTextureHandle {
    std::uint32_t id = 0;
    std::uint64_t generation = 0;
    std::uint64_t version = 0;
};

// An image in memory that the renderer and the UI can draw. Pixels live on the CPU side (so
// textures work headless); the GPU copy is made or refreshed on first use after Apply().
class Texture2D final : public Object {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    ~Texture2D() override;

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    TextureFormat format() const { return format_; }
    bool mipmaps() const { return mipChain_; }
    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f) { filter_ = f; ++version_; }
    TextureWrapMode wrapMode() const { return wrap_; }
    void SetWrapMode(TextureWrapMode w) { wrap_ = w; ++version_; }

    // Pixel access; (0, 0) is the bottom-left pixel. Colours are stored as the format allows:
    // RGB24 keeps alpha at 1, Alpha8 keeps only alpha (colour reads as white).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    std::vector<Color32> GetPixels32() const;
    // Needs width × height colours, bottom row first; false otherwise.
    bool SetPixels32(const std::vector<Color32>& pixels);
    const Image& image() const { return image_; }

    // Changes the size; the pixels become transparent black.
    void Reinitialize(int width, int height);
    // Replaces size and pixels with a decoded PNG or JPEG; false (texture unchanged) if the bytes
    // are not such an image.
    bool LoadImage(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
    std::vector<std::uint8_t> EncodeToPNG() const { return image_.EncodePng(); }

    // Reads pixels of the active render target (a RenderTexture made active, else the surface's
    // last frame) from `source` into this texture at (destX, destY).
    bool ReadPixels(const Rect& source, int destX, int destY);

    // Marks the pixels as changed so that the GPU copy is refreshed before the next draw.
    void Apply(bool updateMipmaps = true) { ++version_; }
    std::uint64_t version() const { return version_; }

    // The GL texture name of the current context, uploading if needed; 0 without a context.
    std::uint32_t nativeTexture() const;
    GpuTextureHandle& gpu() const { return gpu_; }

private:
    Color32 Store(const Color& c) const;
    Image image_;
    TextureFormat format_;
    bool mipChain_;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Repeat;
    std::uint64_t version_ = 1;
    mutable GpuTextureHandle gpu_;
};

}  // namespace Engine
