/*
 * Holds the settings of an offscreen target and one global pointer to the active one. The
 * constructor makes no GPU objects.
 */
#include "tarn/engine/render/RenderTexture.h"

#include <algorithm>

#include "tarn/engine/render/GraphicsDevice.h"

namespace Engine {

namespace {
RenderTexture* g_active = nullptr;
}

// Any positive depth request becomes 24 bits, so 16 gives 24.
RenderTexture::RenderTexture(int width, int height, int depthBits, int antiAliasing)
    : width_(std::clamp(width, 1, 16384)),
      height_(std::clamp(height, 1, 16384)),
      depth_(depthBits > 0 ? 24 : 0),
      antiAliasing_(std::clamp(antiAliasing, 1, 8)) {
    SetName("RenderTexture");
}

RenderTexture::~RenderTexture() {
    // Without this, active() would go on returning a destroyed target.
    if (g_active == this) g_active = nullptr;
    GraphicsDevice::Release(gpu_);
}

RenderTexture* RenderTexture::active() { return g_active; }
void RenderTexture::SetActive(RenderTexture* rt) { g_active = rt; }
void RenderTexture::Release() { GraphicsDevice::Release(gpu_); }

}  // namespace Engine
