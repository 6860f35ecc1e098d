/*
 * Describes a rectangle of a texture and can put off making that texture until it is asked for.
 * The factories that build a sprite end in Make, which checks the rectangle and normalises the
 * border, and then attach either a finished texture or a function that makes one. The first call
 * to texture() runs PaintNow, which makes the texture and then paints it. Until then the stored
 * width and height stand in for the real ones.
 */
#include "tarn/engine/ui/Sprite.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tarn/engine/render/Texture2D.h"

namespace Engine {

std::shared_ptr<Sprite> Sprite::Make(int textureWidth, int textureHeight, const Rect& rect, const Vector2& pivot,
                                     float pixelsPerUnit, const Vector4& border) {
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.xMax() > textureWidth ||
        rect.yMax() > textureHeight)
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    auto s = std::shared_ptr<Sprite>(new Sprite());
    s->textureWidth_ = textureWidth;
    s->textureHeight_ = textureHeight;
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
    // Borders wider than the sprite would turn the middle inside out.
    Vector4 b = glm::max(border, Vector4(0));
    // Each axis is judged by the sum of its two borders: 8 and 6 on a width of 10 both become 5,
    // leaving a middle of zero width.
    if (b.x + b.z > rect.width) b.x = b.z = rect.width * 0.5f;
    if (b.y + b.w > rect.height) b.y = b.w = rect.height * 0.5f;
    s->border_ = b;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit, const Vector4& border) {
    if (!texture) return nullptr;
    auto s = Make(texture->width(), texture->height(), rect, pivot, pixelsPerUnit, border);
    if (!s) return nullptr;
    // The name has to be read before the next line moves the texture away.
    s->SetName(texture->Name());
    s->texture_ = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> Sprite::CreateDeferred(int textureWidth, int textureHeight, const Rect& rect, const Vector2& pivot,
                                               float pixelsPerUnit, const Vector4& border,
                                               std::function<std::shared_ptr<Texture2D>()> make) {
    if (!make) return nullptr;
    auto s = Make(textureWidth, textureHeight, rect, pivot, pixelsPerUnit, border);
    if (s) s->make_ = std::move(make);
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, const Vector4& border) {
    if (!texture) return nullptr;
    // The size is taken here because the texture is moved into Create below.
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), r, {0.5f, 0.5f}, 100.f, border);
}

void Sprite::PaintNow() const {
    if (make_) {
        // Each function is moved out and its member nulled before the call, so it runs once even
        // if it asks this sprite for its texture again. The explicit null is needed because a
        // moved-from std::function is left in an unspecified state. Making comes before painting,
        // since painting needs the texture that make returns.
        auto make = std::move(make_);
        make_ = nullptr;
        texture_ = make();
    }
    if (!paint_) return;
    auto paint = std::move(paint_);
    paint_ = nullptr;
    if (texture_) paint(*texture_);
}

Vector4 Sprite::uv() const {
    // A texture still to be made has the size it will be made with.
    float w = texture_ ? static_cast<float>(texture_->width()) : textureWidth_ > 0 ? static_cast<float>(textureWidth_) : 1.f;
    float h = texture_ ? static_cast<float>(texture_->height()) : textureHeight_ > 0 ? static_cast<float>(textureHeight_) : 1.f;
    return {rect_.x / w, rect_.y / h, rect_.xMax() / w, rect_.yMax() / h};
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 1 by 1 size is only a start; the sprite's rectangle is built from the size the texture
    // has after loading.
    auto tex = std::make_shared<Texture2D>(1, 1);
    if (!tex->LoadImage(bytes, &error)) return nullptr;
    tex->SetWrapMode(TextureWrapMode::Clamp);
    auto slash = path.find_last_of('/');
    tex->SetName(slash == std::string::npos ? path : path.substr(slash + 1));

    Vector4 border(0);
    float ppu = 100.f;
    std::ifstream meta(path + ".json");
    if (meta) {
        // With exceptions turned off, a syntax error gives a discarded value, which the next test
        // turns into an error message.
        auto j = nlohmann::json::parse(meta, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            error = "the sprite settings next to the picture are not a JSON object";
            return nullptr;
        }
        if (auto it = j.find("border"); it != j.end()) {
            if (!it->is_array() || it->size() != 4 || !std::all_of(it->begin(), it->end(), [](auto& v) { return v.is_number(); })) {
                error = "border: expected [left, bottom, right, top]";
                return nullptr;
            }
            border = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
        }
        // Unlike a malformed border, which fails the load, a value here that is not a number is
        // ignored and the default stays.
        if (auto it = j.find("pixelsPerUnit"); it != j.end() && it->is_number()) ppu = it->get<float>();
    }
    Rect r{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    auto sprite = Create(tex, r, {0.5f, 0.5f}, ppu, border);
    if (sprite) sprite->SetName(tex->Name());
    return sprite;
}

}  // namespace Engine
