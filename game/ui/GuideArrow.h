#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {

class StageController;

// Shows the player where to go next: over the next useful place a small bouncing marker while it
// is on screen, otherwise an arrow at the screen's edge pointing at it with the icon of the item
// it is about. It keeps to the part of the screen the HUD leaves free.
class GuideArrow : public Engine::Component {
public:
    // Where to go and for which item type.
    struct Target {
        Engine::Transform* where = nullptr;
        std::int32_t itemType = 0;
        // Where standing takes or gives the items (the pile's or the point's trigger), if known.
        const Engine::Collider* area = nullptr;
    };
    // The next useful place for a player at `from` carrying `carried`: the nearest open import
    // point that wants a carried type; else the nearest pile holding a type some open import
    // wants; else the pile of a built producer of such a type. None when nothing is wanted.
    static Target NextTarget(const StageController& stage, const ItemStockModel* carried, const Engine::Vector3& from);

    // How the guide shows a target seen at `screenPoint` (pixels, z the depth): the marker while
    // the target is drawn in `seen` (the screen's safe area) outside every rectangle of `hud` and
    // a marker `markerPixels` tall fits near it, as high as `over` (the point it hangs from) plus
    // `bounce` and no lower than its own height under the target, clear of `hud` and inside `seen`;
    // else the arrow on the edge of `free` (where a whole arrow fits clear of the HUD). The marker
    // stands on top of any of `cards` (the floating labels) it would cover; where a card leaves it
    // no room, the place is in view and neither is shown (the card over it says enough).
    struct Placement {
        bool onScreen = false;      // the marker over the target, no arrow
        bool hidden = false;        // in view with no room for the marker: neither shown
        Engine::Vector2 point{0, 0};  // the marker's foot or the arrow's centre, in screen pixels
        float angle = 0;            // the arrow's direction, degrees counter-clockwise from +x
    };
    static Placement Place(const Engine::Vector3& screenPoint, const Engine::Vector2& over, float bounce,
                           float markerPixels, const Engine::Rect& seen, const std::vector<Engine::Rect>& hud,
                           const std::vector<Engine::Rect>& cards, const Engine::Rect& free);
    // Whether someone at `at` stands inside `area` (seen from above).
    static bool StandsIn(const Engine::Collider& area, const Engine::Vector3& at);
    // The screen less the HUD's edges (HudArea::Insets) and a margin that keeps an arrow
    // `arrowPixels` wide whole, however it is turned.
    static Engine::Rect FreeRect(float width, float height, float arrowPixels);
    // The arrow's width and the marker's height on screen now.
    float ArrowPixels() const;
    float MarkerPixels() const;

    static constexpr float ArrowSize = 104;
    static constexpr float MarkerSize = 60;
    // The marker hangs this far above the target and bounces by up to BounceHeight pixels.
    static constexpr float MarkerLift = 2.4f;
    static constexpr float BounceHeight = 18;

    // A guide under `parent` (a rectangle that fills the canvas).
    static GuideArrow* Create(Engine::RectTransform* parent);

    // Guides the player of `stage` from now on (until Stop or the next Guide). `hero` is where the
    // player stands.
    void Guide(StageController* stage, std::shared_ptr<const ItemStockModel> carried, Engine::Transform* hero,
               Engine::Camera* mainCamera, Engine::Camera* uiCamera);
    void Stop();
    // Points at `where` instead of the next useful place (null goes back to that).
    void SetFixedTarget(Engine::Transform* where, std::int32_t itemType);

    const Target& CurrentTarget() const { return current; }
    // Neither the marker nor the arrow shows while the hero stands where it points.
    bool IsArrowShown() const;
    bool IsMarkerShown() const;
    Engine::RectTransform* Arrow() const { return arrow.Get(); }
    Engine::RectTransform* Marker() const { return marker.Get(); }
    // The arrow's direction now, degrees counter-clockwise from +x.
    float ArrowAngle() const { return arrowAngle; }

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnDestroy() override;

private:
    void Build();
    void Update(float seconds);
    void SetIcon(std::int32_t itemType);

    Engine::Ref<Engine::RectTransform> arrow;
    Engine::Ref<Engine::RectTransform> arrowBody;  // turned toward the target
    Engine::Ref<Engine::UI::Image> arrowIcon;
    Engine::Ref<Engine::RectTransform> marker;

    Engine::Ref<StageController> stage;
    std::shared_ptr<const ItemStockModel> carried;
    Engine::Ref<Engine::Transform> hero;
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<Engine::Transform> fixedWhere;
    std::int32_t fixedType = 0;
    bool fixed = false;

    Target current;
    std::int32_t iconType = -1;
    float arrowAngle = 0;
    float elapsed = 0;
    Engine::Disposable ticks;
};

}  // namespace Tarn
