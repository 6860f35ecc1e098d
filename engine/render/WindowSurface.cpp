/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's events into the engine's input
 * events. Create sets up video, window, context and device in that order, and the destructor
 * undoes them in reverse, also for a window that was only partly built. After that the caller
 * pumps events, makes the surface current, draws and presents. Sizes are requested in screen
 * points but reported in drawable pixels with y up, and pixelScale links the two.
 */
#include "tarn/engine/render/WindowSurface.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Engine {

namespace {

// Letters, digits and F1 to F12 are mapped by their distance from the start of the range, so
// KeyCode must keep each of these runs contiguous and in order: SDLK_c is 2 past SDLK_a and
// becomes KeyCode::A + 2. Keys without a mapping give None, which PumpEvents drops.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LGUI: return KeyCode::LeftSuper;
        case SDLK_RGUI: return KeyCode::RightSuper;
        default: return KeyCode::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, while the input module takes right as 1 and
// middle as 2, so the two swap order here. Other buttons give -1 and are ignored by the caller.
int MouseButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

// Returns null with `error` filled on failure. The hints have to be set before the video subsystem
// starts, since the driver is chosen at that moment.
std::unique_ptr<WindowSurface> WindowSurface::Create(const WindowOptions& o, std::string& error) {
    // Touches arrive as touch events; SDL's copies of them as mouse events would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#if defined(__linux__)
    // Left to itself SDL falls back to its offscreen driver when there is no display, which
    // "opens" a window nobody can see. Only drivers that show something are tried, unless the
    // user names a driver.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // An empty variable counts as unset. With only DISPLAY set the list becomes "x11,KMSDRM"; with
    // neither display variable, just "KMSDRM", which can draw on a console without a display
    // server.
    if (!chosen || !*chosen) {
        std::string drivers;
        if (const char* d = std::getenv("DISPLAY"); d && *d) drivers += "x11,";
        if (const char* d = std::getenv("WAYLAND_DISPLAY"); d && *d) drivers += "wayland,";
        drivers += "KMSDRM";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        std::string why = (!x || !*x) && (!w || !*w) ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : SDL_GetError();
        error = "no display is available (" + why + ")";
        return nullptr;
    }
    std::unique_ptr<WindowSurface> w(new WindowSurface());
    // Set as soon as video is running, so that each early return below lets the destructor shut
    // the subsystem down again.
    w->videoInitialised_ = true;
    // SDL reads these attributes when it creates the window and the context, so they must come
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Which renderer a context gets is known only once it exists: an automatic choice opens a
    // hidden window first and asks again without multisampling if the renderer is software.
    const bool automatic = o.samples == WindowOptions::kAutoSamples;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (automatic ? SDL_WINDOW_HIDDEN : 0);
    int width = std::clamp(o.width, 64, 16384), height = std::clamp(o.height, 64, 16384);
    // Ask for multisampling first; a display that cannot give it still gets a window.
    for (int samples : {automatic ? 4 : std::max(0, o.samples), 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (w->window_) {
            w->context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(w->window_));
            if (w->context_) break;
            SDL_DestroyWindow(static_cast<SDL_Window*>(w->window_));
            w->window_ = nullptr;
        }
        if (samples == 0) break;
    }
    if (!w->window_ || !w->context_) {
        error = std::string("cannot open an OpenGL ES 3.0 window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(w->window_), w->context_);
    // Late swap tearing (-1) keeps the frame rate up when a frame misses the refresh.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    if (!w->CreateDevice(error)) return nullptr;
    int got = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
    if (automatic) {
        // The renderer can be queried only through the device, hence the check after CreateDevice.
        // This window is released before the second call opens another. That call passes 0
        // samples, so it is not automatic and cannot recurse again. If no multisampling was
        // granted, there is nothing to drop and this window is kept.
        if (got > 0 && w->device_->isSoftwareRenderer()) {
            WindowOptions plain = o;
            plain.samples = 0;
            w.reset();
            return Create(plain, error);
        }
        SDL_ShowWindow(static_cast<SDL_Window*>(w->window_));
    }
    // Records what the driver granted, which can differ from the request.
    w->samples_ = got;
    w->UpdateDrawableSize();
    // Lets SDL send SDL_TEXTINPUT events, the source of the typed text that PumpEvents submits.
    SDL_StartTextInput();
    Log::InfoF("Window {}x{} pixels, {}x MSAA, {}", w->width_, w->height_, w->samples_, w->device_->rendererName());
    return w;
}

// The order matters: the flag first stops the resolution handler from using this object, then the
// device is destroyed while its context is current, and only then do the context, the window and
// the video subsystem go.
WindowSurface::~WindowSurface() {
    Detach();
    *alive_ = false;
    if (context_) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
        MarkCurrent();
        DestroyDevice();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowSurface::MakeCurrent() {
    // Both records are compared because the engine's current surface and SDL's current context can
    // change separately. When they already match, the switch is skipped.
    if (Surface::Current() != this || SDL_GL_GetCurrentContext() != context_) {
        if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_) != 0) return false;
        MarkCurrent();
    }
    return true;
}

void WindowSurface::BindDrawTarget() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
// Changes only the read binding, so the framebuffer bound for drawing stays as it was;
// BindDrawTarget sets both.
void WindowSurface::BindReadTarget() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
}
void WindowSurface::Present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

// A window 1280 points wide with a 2560 pixel drawable gives 2. A width of 0 gives 1, so callers
// can divide by the result.
float WindowSurface::pixelScale() const {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &pw, &ph);
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    return ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f;
}

// Sizes are kept at 1 or more, so a window without a drawable area never reports zero. The screen
// is told only while a runtime is current.
void WindowSurface::UpdateDrawableSize() {
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &pw, &ph);
    Surface::SetSize(std::max(1, pw), std::max(1, ph));
    if (Runtime::TryCurrent()) {
        float dpi = 96.f;
        float ddpi = 0;
        int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window_));
        // 96 stays in use when the display is unknown or reports no DPI.
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi = ddpi;
        Screen::SetPlatformSize(width_, height_, dpi * pixelScale());
    }
}

void WindowSurface::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

bool WindowSurface::resizesOnRequest() const { return true; }

// Takes screen points, with the same limits as Create. The drawable size is refreshed at once
// instead of waiting for the resize event.
void WindowSurface::SetSize(int width, int height) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), std::clamp(width, 64, 16384), std::clamp(height, 64, 16384));
    UpdateDrawableSize();
}

bool WindowSurface::PumpEvents() {
    // Registers the resolution handler once for each new runtime; without the comparison every
    // pump would add another.
    if (auto* rt = Runtime::TryCurrent(); rt && resolutionRuntime_ != rt) {
        resolutionRuntime_ = rt;
        // The handler may outlive this window (it stays with the runtime); the flag tells it so.
        rt->resolutionRequested.Add([this, alive = alive_](int w, int h, bool) {
            if (!*alive) return;
            // A request in drawable pixels; the window takes it in points.
            float s = pixelScale();
            // At scale 2, a request for 2560x1440 pixels becomes a window of 1280x720 points.
            SetSize(static_cast<int>(w / s), static_cast<int>(h / s));
        });
    }
    // At scale 2 with height_ 1440, the point (100, 20) near the top becomes (200, 1400).
    const float scale = pixelScale();
    // Window points (y down) to drawable pixels (y up).
    auto toScreen = [&](float x, float y) { return Vector2(x * scale, static_cast<float>(height_) - y * scale); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Only sets a flag, so the events still queued are handled before the loop ends.
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    UpdateDrawableSize();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    Input::Submit(InputEvents::Focus(false));
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    Input::Submit(InputEvents::Focus(true));
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closeRequested_ = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Mouse events that SDL makes from touches are skipped here as well as by the hint
                // in Create, since the finger cases already report them.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = MouseButtonIndex(e.button.button);
                if (b < 0) break;
                Vector2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                Input::Submit(e.type == SDL_MOUSEBUTTONDOWN ? InputEvents::MouseDown(p, b) : InputEvents::MouseUp(p, b));
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::Submit(InputEvents::MouseMove(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
                break;
            case SDL_MOUSEWHEEL: {
                float dx = static_cast<float>(e.wheel.x), dy = static_cast<float>(e.wheel.y);
                // A flipped wheel reports reversed signs; negating both axes gives the same
                // meaning in either mode.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    dx = -dx;
                    dy = -dy;
                }
                Input::Submit(InputEvents::Wheel({dx, dy}));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are 0..1 over the window.
                Vector2 p(e.tfinger.x * static_cast<float>(width_), (1.f - e.tfinger.y) * static_cast<float>(height_));
                auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
                Input::Submit(e.type == SDL_FINGERDOWN   ? InputEvents::TouchDown(id, p)
                              : e.type == SDL_FINGERUP ? InputEvents::TouchUp(id, p)
                                                       : InputEvents::TouchMove(id, p));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyCode k = MapKey(e.key.keysym.sym);
                // Punctuation and other unmapped keys send no key event, but their characters
                // still arrive through SDL_TEXTINPUT.
                if (k == KeyCode::None) break;
                // Auto-repeat presses are passed on with a flag, so the receiver can tell them
                // from the first press.
                Input::Submit(e.type == SDL_KEYDOWN ? InputEvents::KeyDown(k, e.key.repeat != 0) : InputEvents::KeyUp(k));
                break;
            }
            case SDL_TEXTINPUT:
                Input::Submit(InputEvents::Text(e.text.text));
                break;
            default:
                break;
        }
    }
    // The flag is not cleared here, so once closing is requested later calls return false too.
    return !closeRequested_;
}

bool WindowSurface::ShowError(const std::string& title, const std::string& message) {
    // SDL returns 0 on success, hence the comparison.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(),
                                    static_cast<SDL_Window*>(window_)) == 0;
}

}  // namespace Engine
