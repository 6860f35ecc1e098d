/*
 * Tracks which surface is current and ties a surface's lifetime to its device and render system.
 * One global pointer records the current surface.
 */
#include "tarn/engine/render/Surface.h"

#include <cstdint>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Engine {

namespace {
Surface* g_currentSurface = nullptr;
}

Surface::~Surface() {
    // Detaching first keeps the render system from holding a pointer to a destroyed surface.
    Detach();
    if (g_currentSurface == this) g_currentSurface = nullptr;
}

Surface* Surface::Current() { return g_currentSurface; }

void Surface::WaitForGpu() {
    if (!MakeCurrent()) return;
#ifdef __EMSCRIPTEN__
    // WebGL's finish() returns at once; reading a pixel back waits for the drawing in every browser.
    std::uint8_t pixel[4];
    // The pixel's value is unused; the read is there for the wait.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
    glFinish();
#endif
}

void Surface::MarkCurrent() {
    g_currentSurface = this;
    if (device_) device_->MakeCurrent();
}

bool Surface::CreateDevice(std::string& error) {
    g_currentSurface = this;
    device_ = std::make_unique<GraphicsDevice>();
    if (!device_->ok()) {
        error = device_->error();
        // A failed device is dropped after its error text is copied out, and no surface stays
        // current.
        device_.reset();
        g_currentSurface = nullptr;
        return false;
    }
    return true;
}

void Surface::DestroyDevice() {
    device_.reset();
    if (g_currentSurface == this) g_currentSurface = nullptr;
}

void Surface::SetSize(int w, int h) {
    width_ = w;
    height_ = h;
}

void Surface::AttachTo(Runtime& rt) {
    // Leaves any earlier render system first, so two never draw here.
    Detach();
    rt.Service<RenderSystem>().Attach(rt, this);
}

void Surface::Detach() {
    if (renderSystem_) renderSystem_->Detach(this);
    renderSystem_ = nullptr;
}

}  // namespace Engine
