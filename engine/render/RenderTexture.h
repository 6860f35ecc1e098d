#pragma once
#include <cstdint>

#include "tarn/engine/core/Object.h"

namespace Engine {

// GPU side of a render target: a multisampled target (when anti-aliased) resolved into a plain one.
struct GpuRenderTargetHandle {
    std::uint32_t fbo = 0, color = 0, depth = 0;              // what is drawn into
    std::uint32_t resolveFbo = 0, resolveColor = 0;           // single-sample copy (when anti-aliased)
    std::uint64_t generation = 0;
    int width = 0, height = 0, samples = 0;
};

// An offscreen picture a camera can draw into (Camera::SetTargetTexture) and that
// Texture2D::ReadPixels can read while it is active.
class RenderTexture final : public Object {
public:
    RenderTexture(int width, int height, int depthBits = 24, int antiAliasing = 1);
    ~RenderTexture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }
    int antiAliasing() const { return antiAliasing_; }

    // The target that Texture2D::ReadPixels reads; null: the surface.
    static RenderTexture* active();
    static void SetActive(RenderTexture* rt);

    // Frees the GPU copy now (it is made again on next use).
    void Release();
    GpuRenderTargetHandle& gpu() const { return gpu_; }

private:
    int width_, height_, depth_, antiAliasing_;
    mutable GpuRenderTargetHandle gpu_;
};

}  // namespace Engine
