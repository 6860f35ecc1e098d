// The browser draws only into the page's canvas; pictures of it are taken by the page's own tools.
#include "tarn/engine/render/OffscreenSurface.h"

namespace Engine {

std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(const OffscreenOptions&, std::string& error) {
    error = "offscreen drawing is not available in the browser";
    return nullptr;
}

OffscreenSurface::~OffscreenSurface() = default;
bool OffscreenSurface::MakeCurrent() { return false; }
void OffscreenSurface::BindDrawTarget() {}
void OffscreenSurface::BindReadTarget() {}
void OffscreenSurface::Present() {}
bool OffscreenSurface::Resize(int, int) { return false; }
Image OffscreenSurface::ReadPixels() { return {}; }
bool OffscreenSurface::MakeTargets(std::string& error) {
    error = "offscreen drawing is not available in the browser";
    return false;
}
void OffscreenSurface::FreeTargets() {}

}  // namespace Engine
