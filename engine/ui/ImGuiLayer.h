#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/UiMesh.h"

struct ImGuiContext;
struct ImVec2;

namespace Engine {
class Component;
class Runtime;
struct OverlayContext;
}  // namespace Engine

namespace Engine::UI {

class UiRenderer;

// The immediate-mode GUI: a thin layer over Dear ImGui. Code that draws windows registers a
// drawer; every frame, after the UI layout, the layer starts a GUI frame fed by the same input
// as everything else (touch 0 or the mouse's left button, wheel, keys, typed text), runs the
// drawers, and keeps the draw lists, which are drawn over the canvases with the UI renderer
// while a surface is attached. Without a surface frames are still built, so tests can press
// buttons and read what was laid out. A touch that begins over a GUI window does not reach the
// canvases beneath it. One per runtime (a runtime service); its font has the Japanese glyphs.
class ImGuiLayer {
public:
    ImGuiLayer();
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // The current runtime's (made on first use).
    static ImGuiLayer& Get();
    static ImGuiLayer* Find();

    // `draw` runs inside every GUI frame until the returned handle is disposed.
    Disposable AddDrawer(std::function<void()> draw);
    // Runs only while `owner` is active and enabled; ends when it is destroyed.
    Disposable AddDrawer(const Component* owner, std::function<void()> draw);

    // Builds this frame's GUI now (the frame loop does this in the late update).
    void BuildFrame();
    // Triangles of the last frame built, in screen pixels with the origin at the bottom-left.
    const UiDrawData& drawData() const { return drawData_; }
    ImGuiContext* context() const { return context_; }
    // Whether a screen point (bottom-left origin) lies over a window of the last frame.
    bool IsOverWindow(float x, float y) const;
    long framesBuilt() const { return frames_; }

private:
    void FeedInput();
    void ConvertDrawData();
    void Draw(const OverlayContext& ctx);

    struct Drawer {
        std::uint64_t id;
        std::function<void()> fn;
        const Component* owner;
        std::shared_ptr<detail::Life> life;
    };
    std::vector<Drawer> drawers_;
    std::uint64_t nextId_ = 0;
    ImGuiContext* context_ = nullptr;
    UiDrawData drawData_;
    std::unique_ptr<UiRenderer> renderer_;
    Runtime* runtime_ = nullptr;
    std::shared_ptr<bool> alive_;
    int system_ = -1, overlay_ = -1;
    long frames_ = 0;
    float height_ = 0;
};

// ImGui helpers that know the game's text conventions.
namespace Gui {
// Text with colour tags ("<color=red>...</color>", see RichText.h): the tagged parts in their
// colours, the rest in the style's text colour. Wraps at `wrapWidth` pixels (negative: at the
// window's edge; 0: never), between words and around Japanese characters.
void RichText(std::string_view text, float wrapWidth = -1.f);
// The size RichText would take.
ImVec2 CalcRichTextSize(std::string_view text, float wrapWidth = -1.f);
}  // namespace Gui

}  // namespace Engine::UI
