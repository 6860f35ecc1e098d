#pragma once
#include <memory>
#include <string>

#include "tarn/engine/render/Surface.h"

namespace Engine {

struct OffscreenOptions {
    int width = 1280;
    int height = 720;
    // Multisampling, lowered to what the GPU offers. Off by default: on the software rasteriser
    // resolving a 4x picture costs more than drawing it; 4 gives smoother single screenshots.
    int samples = 0;
};

// A picture in memory drawn by an EGL context that needs no display (Mesa's surfaceless platform):
// headless screenshots, tests and benchmarks.
class OffscreenSurface final : public Surface {
public:
    // Null with `error` set when no EGL context can be made.
    static std::unique_ptr<OffscreenSurface> Create(const OffscreenOptions& options, std::string& error);
    ~OffscreenSurface() override;

    bool isWindow() const override { return false; }
    bool MakeCurrent() override;
    void BindDrawTarget() override;
    void BindReadTarget() override;
    void Present() override;

    // Changes the picture size (pixels are lost).
    bool Resize(int width, int height);
    // The frame presented last, bottom row first.
    Image ReadPixels();

private:
    OffscreenSurface() = default;
    bool MakeTargets(std::string& error);
    void FreeTargets();

    void* context_ = nullptr;
    unsigned drawFbo_ = 0, drawColor_ = 0, drawDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0;
    int requestedSamples_ = 0;
};

}  // namespace Engine
