#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tarn/engine/render/Surface.h"

namespace Engine {

struct WindowOptions {
    std::string title = "Tarn";
    int width = 1280;   // in screen points; the drawable may have more pixels on high-DPI screens
    int height = 720;
    // Multisampling, dropped if the display cannot give it; kAutoSamples: 4 on a GPU, none on a
    // software renderer (where 4x costs more than twice the frame).
    int samples = kAutoSamples;
    static constexpr int kAutoSamples = -1;
    bool resizable = true;
    bool vsync = true;
};

// A desktop window (SDL2) with a GL ES 3.0 context. Its mouse, touch, keyboard, text, wheel and
// focus events go to the input module; its drawable size is reported as the screen size.
class WindowSurface final : public Surface {
public:
    // Null with `error` set when no window can be opened; without a display the error starts
    // with "no display is available".
    static std::unique_ptr<WindowSurface> Create(const WindowOptions& options, std::string& error);
    ~WindowSurface() override;

    bool isWindow() const override { return true; }
    bool resizesOnRequest() const override;
    bool MakeCurrent() override;
    void BindDrawTarget() override;
    void BindReadTarget() override;
    void Present() override;

    // Handles the pending window events; false once the user closed the window.
    bool PumpEvents();
    bool closeRequested() const { return closeRequested_; }
    void SetTitle(const std::string& title);
    void SetSize(int width, int height);
    // Drawable pixels per screen point (2 on a typical high-DPI screen).
    float pixelScale() const;

    // Shows `message` in an error window over this one and waits until the user closes it;
    // false when it cannot be shown.
    bool ShowError(const std::string& title, const std::string& message);

private:
    WindowSurface() = default;
    void UpdateDrawableSize();

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool closeRequested_ = false;
    void* resolutionRuntime_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool videoInitialised_ = false;
};

}  // namespace Engine
