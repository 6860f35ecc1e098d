#pragma once
#include <memory>

#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/task/Task.h"
#include "tarn/framework/core/SingletonClass.h"

namespace Engine {
class Camera;
}

namespace Tarn {

// Makes textures from a camera or the screen, and crops and blends them, for share images.
// Every operation gives null (with a log line) when it cannot make its texture.
class ImageCaptureManager : public QV::SingletonClass<ImageCaptureManager> {
public:
    using TexturePtr = std::shared_ptr<Engine::Texture2D>;

    // Draws the camera into a width × height target (24-bit depth, 8× anti-aliasing) and reads it
    // into a new texture; afterwards the camera draws to the screen.
    TexturePtr CaptureTexture2D(Engine::Camera* camera, int width, int height, Engine::TextureFormat textureFormat);
    // A w × h block of `baseTexture` whose centre is rect's (x, y) away from the texture's centre,
    // w and h being the whole parts of rect's size. Null when the block leaves the texture.
    TexturePtr TrimTexture2D(const Engine::Texture2D& baseTexture, const Engine::Rect& rect,
                             Engine::TextureFormat textureFormat);
    // Each pixel of `additiveTexture` laid over `baseTexture` by its alpha, on all four channels;
    // an ARGB32 texture of the base's size. Null when the pixel counts differ.
    TexturePtr MergeTexture(const Engine::Texture2D& baseTexture, const Engine::Texture2D& additiveTexture);
    // The whole screen as the next frame draws it (completes in that frame's drawing).
    Engine::Task<TexturePtr> CaptureTexture2D(Engine::TextureFormat textureFormat);

private:
    friend class QV::SingletonClass<ImageCaptureManager>;
    ImageCaptureManager() = default;
};

}  // namespace Tarn
