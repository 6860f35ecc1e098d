// The browser's window: the page's canvas with a WebGL 2 context (the GL ES 3.0 renderer runs on
// it unchanged). The canvas fills the page; its drawing buffer follows the page's size times the
// device pixel ratio, capped (Module.tarnMaxPixelRatio, 3 unless the page says otherwise) so that
// phones whose frame budget is tight can draw fewer pixels. Touches (with their ids), the
// mouse and the keyboard go to the input module as the desktop window sends them; the page
// being hidden reads as lost focus.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/WindowSurface.h"

// CSS size, pixel ratio (capped), safe-area insets and full-screen state of the page, read in one go.
EM_JS(void, tarn_web_page_metrics, (double* out), {
    var canvas = Module.canvas || document.getElementById('canvas');
    var rect = canvas.getBoundingClientRect();
    var cap = Module.tarnMaxPixelRatio || 3;
    var ratio = Math.min(window.devicePixelRatio || 1, cap);
    var probe = document.getElementById('tarn-safe-area');
    var inset = [0, 0, 0, 0];
    if (probe) {
        var style = getComputedStyle(probe);
        inset = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft].map(parseFloat);
    }
    var fullScreen = [document.fullscreenEnabled && Module.tarnSetFullScreen ? 1 : 0, document.fullscreenElement ? 1 : 0];
    var values = [rect.width, rect.height, ratio].concat(inset, fullScreen);
    for (var i = 0; i < values.length; ++i) HEAPF64[(out >> 3) + i] = values[i] || 0;
});

// The page enters full screen (and locks the orientation it prefers) or leaves it.
EM_JS(void, tarn_web_set_full_screen, (int on), {
    if (Module.tarnSetFullScreen) Module.tarnSetFullScreen(!!on);
});

namespace Engine {

namespace {

struct PageEvents {
    std::vector<InputEvent> queue;
    float cssHeight = 0;
    float scale = 1;  // drawing-buffer pixels per CSS pixel
    bool hidden = false;
};
PageEvents g_page;

// CSS pixels from the canvas's top-left corner to drawing-buffer pixels from its bottom-left.
Vector2 ToScreen(double x, double y) {
    return Vector2(static_cast<float>(x) * g_page.scale, (g_page.cssHeight - static_cast<float>(y)) * g_page.scale);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vector2 p = ToScreen(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        std::int64_t id = t.identifier;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: g_page.queue.push_back(InputEvents::TouchDown(id, p)); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: g_page.queue.push_back(InputEvents::TouchMove(id, p)); break;
            default: g_page.queue.push_back(InputEvents::TouchUp(id, p)); break;
        }
    }
    // Handled here: no scrolling, zooming or copied mouse events.
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Vector2 p = ToScreen(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
    int button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (button >= 0) g_page.queue.push_back(InputEvents::MouseDown(p, button));
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (button >= 0) g_page.queue.push_back(InputEvents::MouseUp(p, button));
            break;
        default: g_page.queue.push_back(InputEvents::MouseMove(p)); break;
    }
    return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    // Browsers report pixels with y down; the input module wants steps with y up.
    float dx = static_cast<float>(e->deltaX), dy = static_cast<float>(-e->deltaY);
    if (e->deltaMode == DOM_DELTA_PIXEL) {
        dx /= 100.f;
        dy /= 100.f;
    }
    g_page.queue.push_back(InputEvents::Wheel({dx, dy}));
    return EM_TRUE;
}

KeyCode MapKey(const EmscriptenKeyboardEvent* e) {
    std::string code = e->code;
    if (code.size() == 4 && code.rfind("Key", 0) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.rfind("Digit", 0) == 0)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (code[5] - '0'));
    if (code.size() >= 2 && code[0] == 'F' && std::isdigit(static_cast<unsigned char>(code[1]))) {
        int n = std::atoi(code.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    static const std::pair<const char*, KeyCode> named[] = {
        {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},           {"Enter", KeyCode::Return},
        {"NumpadEnter", KeyCode::Return},  {"Escape", KeyCode::Escape},     {"Space", KeyCode::Space},
        {"Delete", KeyCode::Delete},       {"ArrowUp", KeyCode::UpArrow},   {"ArrowDown", KeyCode::DownArrow},
        {"ArrowLeft", KeyCode::LeftArrow}, {"ArrowRight", KeyCode::RightArrow}, {"Insert", KeyCode::Insert},
        {"Home", KeyCode::Home},           {"End", KeyCode::End},           {"PageUp", KeyCode::PageUp},
        {"PageDown", KeyCode::PageDown},   {"ShiftLeft", KeyCode::LeftShift}, {"ShiftRight", KeyCode::RightShift},
        {"ControlLeft", KeyCode::LeftControl}, {"ControlRight", KeyCode::RightControl},
        {"AltLeft", KeyCode::LeftAlt},     {"AltRight", KeyCode::RightAlt}, {"MetaLeft", KeyCode::LeftSuper},
        {"MetaRight", KeyCode::RightSuper},
    };
    for (const auto& [name, key] : named)
        if (code == name) return key;
    return KeyCode::None;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    KeyCode k = MapKey(e);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (k != KeyCode::None) g_page.queue.push_back(InputEvents::KeyDown(k, e->repeat != 0));
        // A printable key's text (one character, no shortcut modifier) is typed text.
        std::string key = e->key;
        bool printable = !key.empty() && (key.size() == 1 || static_cast<unsigned char>(key[0]) >= 0x80) &&
                         key.size() <= 4 && !e->ctrlKey && !e->metaKey;
        if (printable) g_page.queue.push_back(InputEvents::Text(key));
    } else if (k != KeyCode::None) {
        g_page.queue.push_back(InputEvents::KeyUp(k));
    }
    // Keys the game uses would otherwise scroll the page.
    return k != KeyCode::None && k != KeyCode::Tab && k != KeyCode::F5 && k != KeyCode::F12;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    g_page.hidden = e->hidden != 0;
    g_page.queue.push_back(InputEvents::Focus(!g_page.hidden));
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    if (!g_page.hidden) g_page.queue.push_back(InputEvents::Focus(type == EMSCRIPTEN_EVENT_FOCUS));
    return EM_FALSE;
}

}  // namespace

std::unique_ptr<WindowSurface> WindowSurface::Create(const WindowOptions& o, std::string& error) {
    std::unique_ptr<WindowSurface> w(new WindowSurface());
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = o.samples > 0 ? EM_TRUE : EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0) {
        error = "This browser could not start WebGL 2, which the game needs to draw. Try another browser, "
                "or turn on hardware acceleration in this browser's settings, then reload the page.";
        Log::ErrorF("No WebGL 2 context (error {})", static_cast<long>(context));
        return nullptr;
    }
    w->context_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(context));
    emscripten_webgl_make_context_current(context);
    w->videoInitialised_ = true;
    if (!w->CreateDevice(error)) return nullptr;
    EmscriptenWebGLContextAttributes got;
    emscripten_webgl_get_context_attributes(context, &got);
    w->samples_ = got.antialias ? 4 : 0;

    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, OnMouse);
    // Moves and releases are followed outside the canvas too, so a drag that leaves it still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_wheel_callback(canvas, nullptr, EM_TRUE, OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnFocus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnFocus);

    w->UpdateDrawableSize();
    Log::InfoF("Canvas {}x{} pixels, {}x MSAA, {}", w->width_, w->height_, w->samples_, w->device_->rendererName());
    return w;
}

WindowSurface::~WindowSurface() {
    Detach();
    *alive_ = false;
    if (context_) {
        auto context = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context_));
        emscripten_webgl_make_context_current(context);
        MarkCurrent();
        DestroyDevice();
        emscripten_webgl_destroy_context(context);
    }
}

// The page sizes the canvas; the game's resolution requests do not.
bool WindowSurface::resizesOnRequest() const { return false; }

bool WindowSurface::MakeCurrent() {
    auto context = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context_));
    if (Surface::Current() != this || emscripten_webgl_get_current_context() != context) {
        if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
        MarkCurrent();
    }
    return true;
}

void WindowSurface::BindDrawTarget() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
void WindowSurface::BindReadTarget() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
}
// The browser shows the drawing buffer when the frame's callback returns.
void WindowSurface::Present() {}

float WindowSurface::pixelScale() const { return g_page.scale; }

void WindowSurface::UpdateDrawableSize() {
    double m[9] = {};
    tarn_web_page_metrics(m);
    const double cssW = std::max(1.0, m[0]), cssH = std::max(1.0, m[1]), ratio = m[2] > 0 ? m[2] : 1.0;
    const int pw = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int ph = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int cw = 0, chh = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &chh);
    if (cw != pw || chh != ph) emscripten_set_canvas_element_size("#canvas", pw, ph);
    g_page.cssHeight = static_cast<float>(cssH);
    g_page.scale = static_cast<float>(pw / cssW);
    Surface::SetSize(pw, ph);
    if (Runtime::TryCurrent()) {
        Screen::SetPlatformSize(width_, height_, static_cast<float>(96.0 * ratio));
        // Insets in CSS pixels (top, right, bottom, left) to a rectangle from the bottom-left.
        const float s = g_page.scale;
        Rect safe{static_cast<float>(m[6]) * s, static_cast<float>(m[5]) * s,
                  static_cast<float>(width_) - static_cast<float>(m[4] + m[6]) * s,
                  static_cast<float>(height_) - static_cast<float>(m[3] + m[5]) * s};
        Screen::SetSafeArea(safe);
        Screen::SetPlatformFullScreen(m[7] != 0, m[8] != 0);
    }
}

void WindowSurface::SetTitle(const std::string& title) { emscripten_set_window_title(title.c_str()); }

// The page decides the canvas's size; a request from the game is only noted.
void WindowSurface::SetSize(int width, int height) {
    Log::InfoF("The page sets the canvas size; {}x{} is not applied", width, height);
}

bool WindowSurface::PumpEvents() {
    // Resizes and orientation changes show up as a new page size; checking each frame also
    // catches the browser's toolbars coming and going, which send no event everywhere.
    if (auto* rt = Runtime::TryCurrent(); rt && resolutionRuntime_ != rt) {
        resolutionRuntime_ = rt;
        rt->fullScreenRequested.Add([](bool on) { tarn_web_set_full_screen(on ? 1 : 0); });
    }
    UpdateDrawableSize();
    auto events = std::move(g_page.queue);
    g_page.queue.clear();
    for (auto& e : events) Input::Submit(std::move(e));
    return !closeRequested_;
}

}  // namespace Engine
