/*
 * Makes textures from a camera's view, from a block of another texture, from two textures laid
 * over each other, or from the next finished frame. The two captures need an active render system,
 * while trimming and merging work on pixels alone. Failures are logged and give a null texture;
 * the frame capture delivers its result through a task, the others return it directly.
 */
#include "tarn/game/services/ImageCaptureManager.h"

#include <cmath>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/RenderTexture.h"

namespace Tarn {

namespace {
bool HasSurface() { return Engine::RenderSystem::Active() != nullptr; }
}  // namespace

ImageCaptureManager::TexturePtr ImageCaptureManager::CaptureTexture2D(Engine::Camera* camera, int width, int height,
                                                                      Engine::TextureFormat textureFormat) {
    if (!camera || width <= 0 || height <= 0) {
        Engine::Log::ErrorF("CaptureTexture2D: needs a camera and a size above zero (got {} × {})", width, height);
        return nullptr;
    }
    if (!HasSurface()) {
        Engine::Log::Error("CaptureTexture2D: nothing is drawn without a surface");
        return nullptr;
    }
    if (camera->targetTexture()) {
        Engine::Log::Warning("CaptureTexture2D: the camera draws to the screen again after the capture");
    }
    // The camera draws into a temporary target of the asked size, which is then made active
    // because ReadPixels reads from the active render texture.
    auto target = std::make_shared<Engine::RenderTexture>(width, height, 24, 8);
    camera->SetTargetTexture(target);
    camera->Render();
    Engine::RenderTexture* wasActive = Engine::RenderTexture::active();
    Engine::RenderTexture::SetActive(target.get());
    auto texture = std::make_shared<Engine::Texture2D>(width, height, textureFormat);
    bool read = texture->ReadPixels(Engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
    texture->Apply();
    // The camera lets go of the target before it is released, so it is not left drawing into a
    // dead texture.
    camera->SetTargetTexture(nullptr);
    // Rendering may have left the target itself active. Restoring it would make a released texture
    // active, so null is set in that case.
    Engine::RenderTexture::SetActive(wasActive == target.get() ? nullptr : wasActive);
    target->Release();
    // Checked only after the clean-up, so a failed read still detaches the camera and releases the
    // target.
    if (!read) {
        Engine::Log::Error("CaptureTexture2D: the camera's picture could not be read");
        return nullptr;
    }
    return texture;
}

ImageCaptureManager::TexturePtr ImageCaptureManager::TrimTexture2D(const Engine::Texture2D& baseTexture,
                                                                   const Engine::Rect& rect,
                                                                   Engine::TextureFormat textureFormat) {
    // The rect's x and y are the offset of the block's centre from the texture's centre, and
    // fractions are cut off. For a 200 x 100 texture and a rect at (10, -5) of size 40 x 20, x =
    // 100 + 10 - 20 = 90 and y = 50 - 5 - 10 = 35.
    int w = static_cast<int>(rect.width);
    int h = static_cast<int>(rect.height);
    int x = baseTexture.width() / 2 + static_cast<int>(rect.x) - w / 2;
    int y = baseTexture.height() / 2 + static_cast<int>(rect.y) - h / 2;
    // Refuses a block that sticks out instead of clipping it, so the copy loop below reads only
    // pixels inside the texture.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > baseTexture.width() || y + h > baseTexture.height()) {
        Engine::Log::ErrorF("TrimTexture2D: a {} × {} block at ({}, {}) does not lie inside the {} × {} texture", w, h, x,
                            y, baseTexture.width(), baseTexture.height());
        return nullptr;
    }
    auto out = std::make_shared<Engine::Texture2D>(w, h, textureFormat);
    const Engine::Image& src = baseTexture.image();
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) out->SetPixel(col, row, src.At(x + col, y + row).ToColor());
    }
    out->Apply();
    return out;
}

ImageCaptureManager::TexturePtr ImageCaptureManager::MergeTexture(const Engine::Texture2D& baseTexture,
                                                                  const Engine::Texture2D& additiveTexture) {
    auto base = baseTexture.GetPixels32();
    auto add = additiveTexture.GetPixels32();
    if (base.size() != add.size()) {
        Engine::Log::ErrorF("MergeTexture: the textures differ in size ({} and {} pixels)", base.size(), add.size());
        return nullptr;
    }
    // Mixes one channel by the weight t: 0 keeps the base, 1 takes the additive value. With b =
    // 100, a = 200 and an alpha of 128, t is about 0.502 and the result 150. It stays between the
    // two inputs, so it fits a byte.
    auto blend = [](std::uint8_t b, std::uint8_t a, float t) {
        return static_cast<std::uint8_t>(std::lround(b * (1.f - t) + a * t));
    };
    std::vector<Engine::Color32> out(base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        // The additive pixel's own alpha is the weight for all four channels, alpha included.
        float t = add[i].a / 255.f;
        out[i] = {blend(base[i].r, add[i].r, t), blend(base[i].g, add[i].g, t), blend(base[i].b, add[i].b, t),
                  blend(base[i].a, add[i].a, t)};
    }
    auto texture = std::make_shared<Engine::Texture2D>(baseTexture.width(), baseTexture.height(), Engine::TextureFormat::ARGB32);
    texture->SetPixels32(out);
    texture->Apply();
    return texture;
}

// Returns at once with a task that finishes when the next frame has been captured. Without a
// render system the task comes back already finished, holding a null texture, so an awaiting
// caller does not hang.
Engine::Task<ImageCaptureManager::TexturePtr> ImageCaptureManager::CaptureTexture2D(Engine::TextureFormat textureFormat) {
    Engine::TaskCompletionSource<TexturePtr> done;
    Engine::RenderSystem* rs = Engine::RenderSystem::Active();
    if (!rs) {
        Engine::Log::Error("CaptureTexture2D: there is no screen picture without a surface");
        done.TrySetResult(TexturePtr());
        return done.GetTask();
    }
    // The finished picture of the next frame, overlays included; a window's picture can only be
    // read while it is being presented.
    rs->CaptureNextFrame([done, textureFormat](const Engine::Image& picture) mutable {
        auto texture = std::make_shared<Engine::Texture2D>(picture.width, picture.height, textureFormat);
        std::vector<Engine::Color32> pixels(static_cast<std::size_t>(picture.width) * picture.height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The picture stores four bytes per pixel in red, green, blue, alpha order, so pixel 3
            // starts at byte 12.
            const std::uint8_t* p = &picture.rgba[i * 4];
            pixels[i] = {p[0], p[1], p[2], p[3]};
        }
        texture->SetPixels32(pixels);
        texture->Apply();
        done.TrySetResult(texture);
    });
    return done.GetTask();
}

}  // namespace Tarn
