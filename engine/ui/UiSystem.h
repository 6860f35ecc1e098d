#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/EventSystem.h"
#include "tarn/engine/ui/UiMesh.h"

namespace Engine {
class Canvas;
class RectTransform;
class Runtime;
struct OverlayContext;
}  // namespace Engine

namespace Engine::UI {

class Graphic;
class HorizontalOrVerticalLayoutGroup;
class UiRenderer;

// The UI module of one runtime (a runtime service, made when the first canvas wakes). Each
// frame: pointer routing right after input; after the cameras have moved in the late update,
// canvas scaling, safe areas, layout groups and element positions; and, while a surface is
// attached, drawing every root canvas over the 3D picture.
class UiSystem {
public:
    UiSystem();
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The current runtime's (made on first use); Find does not make one.
    static UiSystem& Get();
    static UiSystem* Find();

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    // Enabled root canvases in drawing order (lower sorting layer, then lower sorting order,
    // first; equal ones in the order they were enabled).
    std::vector<Canvas*> RootCanvases() const;
    void CollectRootCanvases(std::vector<Canvas*>& roots) const;

    EventSystem& events() { return events_; }

    // Enabled layout groups: a child placed by its Transform from outside puts the group's canvas
    // up for layout again, as the group would place it back.
    void Register(HorizontalOrVerticalLayoutGroup* group);
    void Unregister(HorizontalOrVerticalLayoutGroup* group);

    // The late-update pass; tests call it to lay out without stepping a frame. Root canvases whose
    // layout did not change since their last pass are left alone (see Canvas::layoutDirty).
    void UpdateLayout();
    // Sizes and places the root canvases for the current screen (scalers included). Pointer
    // routing does this first, so a canvas made this frame or a screen that just changed size
    // already answers hits where it will be drawn.
    void PlaceCanvases();

    // One graphic as drawn: its canvas, its clip rectangle (screen pixels) and its drawing position.
    struct GraphicVisit {
        Graphic* graphic;
        RectTransform* rect;
        Canvas* canvas;
        bool clipped;
        Rect clip;
        int depth;
        Matrix4 toScreen;  // element space to screen pixels
    };
    // Calls fn for every drawn graphic of a root canvas, in drawing order.
    void ForEachGraphic(Canvas* root, const std::function<void(const GraphicVisit&)>& fn) const;

    // Builds the geometry of every canvas for this frame's screen.
    const UiDrawData& BuildDrawData();
    const UiDrawData& drawData() const { return drawData_; }

    // Statistics of the last BuildDrawData.
    int graphicsDrawn() const { return graphicsDrawn_; }

private:
    // Kept between frames so that placing and laying out allocate nothing.
    std::vector<Canvas*> placeRoots_, layoutRoots_;
    void Draw(const OverlayContext& ctx);

    void LayOut(Canvas* canvas);

    std::vector<Canvas*> canvases_;  // enabled canvases, in enabling order
    std::vector<HorizontalOrVerticalLayoutGroup*> groups_;
    Rect lastSafeArea_{-1, -1, -1, -1};
    EventSystem events_;
    UiDrawData drawData_;
    MeshBuilder mesh_;
    std::vector<UiVertex> scratch_;
    std::unique_ptr<UiRenderer> renderer_;
    Runtime* runtime_ = nullptr;
    int eventsSystem_ = -1, layoutSystem_ = -1, overlay_ = -1;
    int graphicsDrawn_ = 0;
};

}  // namespace Engine::UI
