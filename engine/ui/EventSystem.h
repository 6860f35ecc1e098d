#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"

namespace Engine {
class Camera;
class Canvas;
}

namespace Engine::UI {

class Graphic;

// A graphic under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Camera* eventCamera = nullptr;  // the camera that sees the graphic's canvas (null: overlay)
    int depth = 0;                  // drawing position in its canvas
    Vector2 screenPosition{0, 0};
    bool isValid() const { return gameObject.Get() != nullptr; }
};

// The state of one finger as the UI sees it, handed to every pointer handler.
class PointerEventData {
public:
    int pointerId = 0;                 // the touch's fingerId
    Vector2 position{0, 0};            // screen pixels, bottom-left origin
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 scrollDelta{0, 0};         // wheel notches (y > 0: away from the user)
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;      // the object under the finger
    Ref<GameObject> pointerPress;      // the object that took the press (gets up and click)
    Ref<GameObject> rawPointerPress;   // what was hit at the press, handler or not
    Ref<GameObject> pointerDrag;       // the object that drags
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;
    bool used = false;
    std::vector<Ref<GameObject>> hovered;

    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera; }
    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera; }
    void Use() { used = true; }
};

// Handler interfaces. A component implements the ones it wants; events go to the first object,
// from the one under the finger up through its parents, that has a handler of that kind, and to
// every enabled handler component on that object.
class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };
// Every frame on the selected object (keyboard and text entry for input fields).
class IUpdateSelectedHandler { public: virtual ~IUpdateSelectedHandler() = default; virtual void OnUpdateSelected() = 0; };

namespace ExecuteEvents {

// Enabled components of `go` implementing H.
template <class H>
std::vector<Ref<Component>> Handlers(GameObject* go) {
    std::vector<Ref<Component>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->Components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (ComponentCast<H>(c.get())) out.emplace_back(c.get());
    }
    return out;
}

template <class H>
bool CanHandle(GameObject* go) { return !Handlers<H>(go).empty(); }

// The first object from `go` up through its parents that handles H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Calls fn(handler) on each handler of `go`; true if there was one. A handler destroyed by an
// earlier one in the same call is skipped.
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
    auto list = Handlers<H>(go);
    for (auto& ref : list) {
        Component* c = ref.Get();
        if (c && c->isActiveAndEnabled()) fn(*ComponentCast<H>(c));
    }
    return !list.empty();
}

template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, fn);
    return target;
}

}  // namespace ExecuteEvents

// Routes touches (the mouse's left button counts as touch 0), the wheel and the keyboard to UI
// objects, as a phone would: a press goes to the topmost raycast target under the finger
// (whatever is drawn last wins, whether it handles the press or not), a click is a release over
// the object that took the press, and a finger that moves far enough starts a drag, which cancels
// the click of a press handler that does not drag. One per runtime; it runs at the start of the
// frame, right after the input has been read.
class EventSystem {
public:
    EventSystem() = default;

    // The current runtime's (made on first use).
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);

    // Pixels a finger must move before a drag starts.
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int px) { pixelDragThreshold_ = px < 0 ? 0 : px; }

    // Whether the finger (any finger for -1) is over a UI raycast target.
    bool IsPointerOverGameObject(int fingerId = -1) const;
    // Every raycast target under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) const;

    // A pointer that starts where `blocked` says is taken by something drawn above the canvases
    // (the immediate-mode GUI) and never reaches them.
    void SetPointerFilter(std::function<bool(const Vector2&)> blocked) { filter_ = std::move(blocked); }

    // One frame of routing (the UI system calls this).
    void Process();
    // Drops every pointer in flight (their press and drag end without a click).
    void Reset();

private:
    PointerEventData* DataFor(int fingerId);
    void Press(PointerEventData& d);
    void Move(PointerEventData& d);
    void Release(PointerEventData& d, bool canceled);
    void EnterExit(PointerEventData& d, GameObject* newEnter);

    Ref<GameObject> selected_;
    int pixelDragThreshold_ = 10;
    std::function<bool(const Vector2&)> filter_;
    struct Pointer {
        std::unique_ptr<PointerEventData> data;
        bool blocked = false;
    };
    std::map<int, Pointer> pointers_;
};

}  // namespace Engine::UI
