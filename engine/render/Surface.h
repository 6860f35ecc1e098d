#pragma once
#include <memory>
#include <string>

#include "tarn/engine/render/GraphicsDevice.h"
#include "tarn/engine/render/Image.h"

namespace Engine {

class Runtime;
class RenderSystem;

// Where frames are drawn: a desktop window or an offscreen picture. Each owns a GL ES 3.0
// context and the graphics device made in it. While a surface is attached to a runtime, the
// runtime's render system draws into it at the end of every frame.
class Surface {
public:
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Size in pixels of what is drawn (on high-DPI screens larger than the window's size in points).
    int width() const { return width_; }
    int height() const { return height_; }
    // Multisample count actually in use (0: none).
    int samples() const { return samples_; }
    virtual bool isWindow() const = 0;
    // Whether a resolution the game asks for (Screen::SetResolution) changes this surface's size.
    // A surface that keeps its size (an offscreen picture, a browser's canvas) is drawn at the
    // size it has, so the game is told that size back at once rather than a frame late.
    virtual bool resizesOnRequest() const { return false; }

    GraphicsDevice& device() { return *device_; }
    // Makes this surface's context and device current.
    virtual bool MakeCurrent() = 0;
    // Binds the framebuffer frames are drawn into.
    virtual void BindDrawTarget() = 0;
    // Binds for reading the framebuffer that holds the frame drawn last (before Present for a window).
    virtual void BindReadTarget() = 0;
    // Shows the frame: swaps the window's buffers, or resolves the offscreen picture.
    virtual void Present() = 0;
    // Returns once the GPU has carried out everything asked of it (for timing a frame).
    void WaitForGpu();

    // The surface whose context is current, or null.
    static Surface* Current();

    // Connects to a runtime: its render system draws here from now on (one runtime at a time).
    void AttachTo(Runtime& rt);
    void Detach();
    RenderSystem* renderSystem() const { return renderSystem_; }

protected:
    Surface() = default;
    // Makes the device once the context is current; false (with `error`) when it cannot work.
    bool CreateDevice(std::string& error);
    void DestroyDevice();
    void MarkCurrent();
    void SetSize(int w, int h);

    int width_ = 0, height_ = 0, samples_ = 0;
    std::unique_ptr<GraphicsDevice> device_;

private:
    friend class RenderSystem;
    RenderSystem* renderSystem_ = nullptr;
};

}  // namespace Engine
