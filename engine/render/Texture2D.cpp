/*
 * Keeps a texture's picture in CPU memory as four bytes a pixel, whatever its format; the format
 * decides which channels are forced to 255. Pixel writes, image decoding and framebuffer reads all
 * change that picture. ReadPixels takes from the active RenderTexture, or else from the current
 * surface, and like nativeTexture it depends on a current graphics device.
 */
#include "tarn/engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/GraphicsDevice.h"
#include "tarn/engine/render/RenderTexture.h"
#include "tarn/engine/render/Surface.h"

namespace Engine {

namespace {
constexpr int kMaxSide = 16384;
int SafeSide(int v) { return Mathf::Clamp(v, 0, kMaxSide); }
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : image_(SafeSide(width), SafeSide(height)), format_(format), mipChain_(mipChain) {
    // A width of 20000 becomes 16384 and is logged; 0 is accepted and gives an empty picture,
    // which the size check below keeps from being indexed.
    if (width != image_.width || height != image_.height)
        Log::WarningF("Texture size {}x{} is outside 0..{}; clamped", width, height, kMaxSide);
    SetName("Texture2D");
    // Colour formats start opaque black; alpha-only starts transparent.
    // One pixel, then copies of what is filled so far: a large atlas fills in a few copies.
    std::vector<std::uint8_t>& px = image_.rgba;
    if (format_ != TextureFormat::Alpha8 && px.size() >= 4) {
        px[3] = 255;
        // The filled part doubles each round and the last copy is cut to fit. Five pixels are 20
        // bytes: 4 are filled, then 8, then 16, then the remaining 4.
        for (std::size_t filled = 4; filled < px.size();) {
            const std::size_t n = std::min(filled, px.size() - filled);
            std::memcpy(px.data() + filled, px.data(), n);
            filled += n;
        }
    }
}

Texture2D::~Texture2D() { GraphicsDevice::Release(gpu_); }

Color32 Texture2D::Store(const Color& c) const {
    Color32 v = Color32::From(c);
    if (format_ == TextureFormat::RGB24) v.a = 255;
    if (format_ == TextureFormat::Alpha8) v.r = v.g = v.b = 255;
    return v;
}

Color Texture2D::GetPixel(int x, int y) const { return image_.At(x, y).ToColor(); }
void Texture2D::SetPixel(int x, int y, const Color& c) { image_.Set(x, y, Store(c)); }

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out(static_cast<std::size_t>(image_.width) * image_.height);
    std::memcpy(out.data(), image_.rgba.data(), image_.rgba.size());
    return out;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    // Checked before anything is written, so a wrong count leaves the picture untouched.
    if (pixels.size() != static_cast<std::size_t>(image_.width) * image_.height) {
        Log::ErrorF("SetPixels32: {} colours given for a {}x{} texture", pixels.size(), image_.width, image_.height);
        return false;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        Color32 c = pixels[i];
        if (format_ == TextureFormat::RGB24) c.a = 255;
        if (format_ == TextureFormat::Alpha8) c.r = c.g = c.b = 255;
        std::memcpy(&image_.rgba[i * 4], &c, 4);
    }
    return true;
}

void Texture2D::Reinitialize(int width, int height) {
    // The old pixels are not carried over or scaled.
    image_ = Image(SafeSide(width), SafeSide(height));
    ++version_;
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes, std::string* error) {
    // Decoding goes into a local image, so a failed or oversized load leaves the current picture
    // and version_ as they were.
    Image decoded;
    if (!Image::Decode(bytes.data(), bytes.size(), decoded, error)) return false;
    if (decoded.width > kMaxSide || decoded.height > kMaxSide) {
        if (error) *error = "the image is larger than 16384 pixels a side";
        return false;
    }
    image_ = std::move(decoded);
    if (format_ == TextureFormat::RGB24)
        for (std::size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 255;
    ++version_;
    return true;
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    GraphicsDevice* dev = GraphicsDevice::Current();
    if (!dev) {
        Log::Warning("ReadPixels needs a surface; there is none");
        return false;
    }
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    // Only the part that fits both the source target and this texture is copied.
    int srcW, srcH;
    if (RenderTexture* rt = RenderTexture::active()) {
        // Has to come before the handle is read, since Release may have freed the framebuffers
        // whose names are taken from it.
        if (!dev->PrepareTarget(*rt)) return false;
        auto& g = rt->gpu();
        // Pixels can't be read straight from a multisampled framebuffer, so the resolved copy is
        // used when there is one.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo ? g.resolveFbo : g.fbo);
        srcW = rt->width();
        srcH = rt->height();
    } else if (Surface* s = Surface::Current()) {
        s->BindReadTarget();
        srcW = s->width();
        srcH = s->height();
    } else {
        return false;
    }
    // A negative source start moves the destination by the same amount and shrinks the size: x -10
    // with width 50 and destX 0 becomes x 0, width 40, destX 10.
    if (sx < 0) { destX -= sx; w += sx; sx = 0; }
    if (sy < 0) { destY -= sy; h += sy; sy = 0; }
    // The mirror case: destX -5 skips the first 5 source columns. It runs after the source clip
    // because that clip can change destX.
    if (destX < 0) { sx -= destX; w += destX; destX = 0; }
    if (destY < 0) { sy -= destY; h += destY; destY = 0; }
    // Trims the far edges. With no overlap the result is zero or negative, and ok turns false.
    w = std::min({w, srcW - sx, image_.width - destX});
    h = std::min({h, srcH - sy, image_.height - destY});
    bool ok = w > 0 && h > 0;
    if (ok) {
        Image part = dev->ReadPixels(sx, sy, w, h);
        // Copied row by row because the rows of part are w pixels long while the texture's are
        // image_.width.
        for (int y = 0; y < h; ++y)
            std::memcpy(&image_.rgba[(static_cast<std::size_t>(destY + y) * image_.width + destX) * 4],
                        &part.rgba[static_cast<std::size_t>(y) * w * 4], static_cast<std::size_t>(w) * 4);
        if (format_ == TextureFormat::RGB24)
            for (std::size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 255;
    }
    // Reached even when nothing was copied, because the read target was already bound and later
    // drawing expects the surface's own framebuffer.
    if (Surface* s = Surface::Current()) s->BindDrawTarget();
    return ok;
}

std::uint32_t Texture2D::nativeTexture() const {
    GraphicsDevice* dev = GraphicsDevice::Current();
    // Zero is the GL name for no texture.
    return dev ? dev->TextureName(this) : 0;
}

}  // namespace Engine
