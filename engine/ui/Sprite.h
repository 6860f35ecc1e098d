#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

class Texture2D;

// A rectangle of a texture drawn by UI images. `border` (left, bottom, right, top, in texture
// pixels) marks the edges a sliced image keeps unstretched.
class Sprite final : public Object {
public:
    // Null when the rectangle does not lie inside the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                          float pixelsPerUnit = 100.f, const Vector4& border = Vector4(0));
    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, const Vector4& border = Vector4(0));
    // A sprite of a texture `textureWidth` x `textureHeight` that `make` makes, painted, only
    // when the texture is first asked for: a run that draws nothing never holds its pixels.
    // Null when the rectangle does not lie inside that size.
    static std::shared_ptr<Sprite> CreateDeferred(int textureWidth, int textureHeight, const Rect& rect, const Vector2& pivot,
                                                  float pixelsPerUnit, const Vector4& border,
                                                  std::function<std::shared_ptr<Texture2D>()> make);
    // Reads a PNG file into a sprite of the whole picture; null with `error` otherwise. A file
    // "name.png" may come with "name.png.json" giving {"border": [l, b, r, t], "pixelsPerUnit": n}.
    static std::shared_ptr<Sprite> LoadFile(const std::string& path, std::string& error);

    // The texture, its pixels made first if they were deferred.
    const std::shared_ptr<Texture2D>& texture() const {
        if (paint_ || make_) PaintNow();
        return texture_;
    }
    // Pixels made only when the texture is first asked for (that is, drawn): `paint` fills it.
    void SetDeferredPixels(std::function<void(Texture2D&)> paint) { paint_ = std::move(paint); }
    bool pixelsDeferred() const { return paint_ || make_; }
    const Rect& rect() const { return rect_; }
    const Vector2& pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const Vector4& border() const { return border_; }
    // The rectangle in texture coordinates (0..1, bottom-left origin).
    Vector4 uv() const;  // xMin, yMin, xMax, yMax

private:
    Sprite() = default;
    static std::shared_ptr<Sprite> Make(int textureWidth, int textureHeight, const Rect& rect, const Vector2& pivot,
                                        float pixelsPerUnit, const Vector4& border);
    void PaintNow() const;
    mutable std::shared_ptr<Texture2D> texture_;
    int textureWidth_ = 0, textureHeight_ = 0;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.f;
    Vector4 border_{0};
    mutable std::function<void(Texture2D&)> paint_;
    mutable std::function<std::shared_ptr<Texture2D>()> make_;
};

}  // namespace Engine
