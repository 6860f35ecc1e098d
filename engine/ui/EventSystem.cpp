/*
 * Turns the frame's touches and wheel into calls on UI handlers. Process keeps one entry in
 * pointers_ per finger from its start to its end, finds the topmost graphic under it and runs
 * Press, Move and Release, while EnterExit keeps track of what the finger is over. Objects are
 * held as Ref and read again after handlers have run, because a handler may destroy them. The
 * selection is shared by all fingers and is updated last.
 */
#include "tarn/engine/ui/EventSystem.h"

#include <algorithm>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Graphic.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/UiSystem.h"

namespace Engine::UI {

EventSystem* EventSystem::current() {
    if (!Runtime::TryCurrent()) return nullptr;
    return &UiSystem::Get().events();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = selected_.Get();
    if (old == go) return;
    // Cleared before the handlers run, so they see nothing selected, and a nested call that clears
    // the selection returns at once.
    selected_ = nullptr;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have selected something else already.
    if (selected_.Get()) return;
    selected_ = go;
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screen) const {
    std::vector<RaycastResult> hits;
    UiSystem* ui = UiSystem::Find();
    if (!ui) return hits;
    auto canvases = ui->RootCanvases();
    // The canvas drawn last is on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        // Depth is a position within one canvas, so hits are sorted per canvas and then appended.
        // One sort over all of them would mix up the canvases.
        std::vector<RaycastResult> local;
        ui->ForEachGraphic(canvas, [&](const UiSystem::GraphicVisit& v) {
            Graphic* g = v.graphic;
            if (!g->raycastTarget()) return;
            // The clip area is in screen pixels, so it is tested before the point is converted.
            if (v.clipped && !v.clip.Contains(screen.x, screen.y)) return;
            // Brings the point into the element's own space, where its rectangle is given. At
            // scale 2 with the origin at (960, 540), the screen point (1160, 540) becomes (100,
            // 0). Points on the edge count as hits.
            Matrix4 inv = glm::inverse(v.toScreen);
            Vector2 p(inv * Vector4(screen, 0.f, 1.f));
            Rect r = v.rect->rect();
            if (p.x < r.xMin() || p.x > r.xMax() || p.y < r.yMin() || p.y > r.yMax()) return;
            if (!g->IsRaycastLocationValid(p)) return;
            local.push_back({Ref<GameObject>(g->gameObject()), g, canvas, canvas->eventCamera(), v.depth, screen});
        });
        std::stable_sort(local.begin(), local.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
        hits.insert(hits.end(), local.begin(), local.end());
    }
    return hits;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    for (auto& [id, p] : pointers_) {
        if (fingerId >= 0 && id != fingerId) continue;
        // Uses the hit stored by Process and casts no new ray. A blocked finger does not count,
        // even over a graphic.
        if (!p.blocked && p.data && p.data->pointerCurrentRaycast.isValid()) return true;
    }
    return false;
}

PointerEventData* EventSystem::DataFor(int fingerId) {
    auto it = pointers_.find(fingerId);
    return it == pointers_.end() ? nullptr : it->second.data.get();
}

void EventSystem::Reset() {
    for (auto& [id, p] : pointers_)
        if (p.data && !p.blocked) Release(*p.data, true);
    pointers_.clear();
}

// Sends exits and enters for the parents too. Moving from child A to child B of one panel exits A
// and enters B, while the panel hears nothing.
void EventSystem::EnterExit(PointerEventData& d, GameObject* newEnter) {
    GameObject* old = d.pointerEnter.Get();
    if (old == newEnter) return;
    // Leave the old chain up to the first object the new chain shares with it, then enter.
    std::vector<GameObject*> newChain;
    for (Transform* t = newEnter ? newEnter->transform() : nullptr; t; t = t->parent()) newChain.push_back(t->gameObject());
    GameObject* common = nullptr;
    for (Transform* t = old ? old->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (std::find(newChain.begin(), newChain.end(), go) != newChain.end()) {
            common = go;
            break;
        }
        ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
        // Also drops entries whose object has been destroyed.
        std::erase_if(d.hovered, [go](const Ref<GameObject>& r) { return r.Get() == go || !r.Get(); });
    }
    // Changed between the two loops: exit handlers still see the old object, enter handlers the
    // new one.
    d.pointerEnter = newEnter;
    for (GameObject* go : newChain) {
        // The shared object and everything above it were entered before.
        if (go == common) break;
        d.hovered.emplace_back(go);
        ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
}

void EventSystem::Press(PointerEventData& d) {
    d.eligibleForClick = true;
    d.delta = {0, 0};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();

    // Pressing something that cannot be selected ends the current selection (an input field
    // loses its focus when the player taps elsewhere).
    GameObject* selectTarget = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    // Runs before the down handlers, so a selection made by one of them is kept. Pressing inside
    // the selected object leaves it selected.
    if (selectTarget != selected_.Get()) SetSelectedGameObject(nullptr);

    EnterExit(d, hit);
    GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles clicks but not presses still has to own the press, or Release would
    // find nothing to click.
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    float now = Time::unscaledTime();
    if (press && press == d.pointerPress.Get() && now - d.clickTime < 0.3f) ++d.clickCount;
    else d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = press;
    d.rawPointerPress = hit;
    // Often a parent of the pressed object, such as a scroll view around a button. It is only
    // noted here; the drag starts in Move.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    // Called after useDragThreshold was set above, so the handler can turn the threshold off for
    // this press.
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Move(PointerEventData& d) {
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging) {
        Vector2 moved = d.position - d.pressPosition;
        float threshold = static_cast<float>(pixelDragThreshold_);
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
        // waits, while (6, 8) gives 100 and starts the drag.
        if (d.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
        // A press handler that is not the dragging object loses its press: no click follows.
        if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
            // The handler gets its up call now, and clearing the press below keeps Release from
            // sending a second one.
            ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    // Read again because OnBeginDrag may have destroyed the object. The first OnDrag follows in
    // the same call.
    if (d.dragging && d.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

// The order is up, click, end of drag, and the state is cleared only afterwards, so each handler
// still sees the press and drag it belongs to.
void EventSystem::Release(PointerEventData& d, bool canceled) {
    GameObject* press = d.pointerPress.Get();
    if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    // Looked up from what is under the finger now, so a press on a button's label and a release on
    // its icon still click the button.
    GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // An object that took both the press and the drag keeps its press, so it can be clicked even
    // after dragging.
    if (!canceled && press && press == clickTarget && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.dragging = false;
    d.pointerDrag = nullptr;
    // A finger that lifts is no longer over anything.
    EnterExit(d, nullptr);
}

void EventSystem::Process() {
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began) {
            Pointer& p = pointers_[t.fingerId];
            p.data = std::make_unique<PointerEventData>();
            p.data->pointerId = t.fingerId;
            p.data->position = t.position;
            // Decided once, at the start: the finger stays blocked until it lifts, wherever it
            // moves.
            p.blocked = filter_ && filter_(t.position);
            if (p.blocked) {
                // The focus moves to what is drawn above: an input field below stops taking keys.
                SetSelectedGameObject(nullptr);
                // The entry stays in the map so that the finger's later phases are recognised and
                // swallowed.
                continue;
            }
            auto hits = RaycastAll(t.position);
            // A press on empty space goes through Press as well, with no object, which ends the
            // selection.
            p.data->pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
            Press(*p.data);
            continue;
        }
        auto it = pointers_.find(t.fingerId);
        // The finger has no entry, for example after Reset. It is ignored until it begins a new
        // touch.
        if (it == pointers_.end()) continue;
        Pointer& p = it->second;
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (p.blocked) {
            if (ended) pointers_.erase(it);
            continue;
        }
        PointerEventData& d = *p.data;
        // Has to be taken before the position is overwritten.
        d.delta = t.position - d.position;
        d.position = t.position;
        // In any other phase the finger keeps the hit from its last move.
        if (t.phase == TouchPhase::Moved || ended) {
            auto hits = RaycastAll(t.position);
            d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
            if (!ended) {
                // While held, the press keeps showing only while the finger stays over it.
                EnterExit(d, d.pointerCurrentRaycast.gameObject.Get());
                Move(d);
            }
        }
        if (ended) {
            // The lift can carry the last stretch of movement. Handling it before Release lets a
            // quick swipe start its drag and lose its click.
            if (t.phase == TouchPhase::Ended && d.delta != Vector2(0)) Move(d);
            Release(d, t.phase == TouchPhase::Canceled);
            // Comes last because d refers to data owned by this entry.
            pointers_.erase(it);
        }
    }

    Vector2 wheel = Input::mouseScrollDelta();
    if (wheel != Vector2(0)) {
        Vector2 at = Input::mousePosition();
        if (!(filter_ && filter_(at))) {
            auto hits = RaycastAll(at);
            if (!hits.empty()) {
                // The wheel belongs to no finger, so it gets temporary data with id -1 and leaves
                // the entries in pointers_ alone.
                PointerEventData d;
                d.pointerId = -1;
                d.position = at;
                d.scrollDelta = wheel;
                d.pointerCurrentRaycast = hits.front();
                // Goes to the nearest object with a scroll handler, from the topmost hit upwards.
                // Objects beneath that hit are not tried.
                ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hits.front().gameObject.Get(), [&](IScrollHandler& h) { h.OnScroll(d); });
            }
        }
    }

    // Runs after the touches, so an object selected in this frame gets its first update in the
    // same frame.
    if (GameObject* sel = selected_.Get()) {
        if (!sel->activeInHierarchy()) SetSelectedGameObject(nullptr);
        else ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, [](IUpdateSelectedHandler& h) { h.OnUpdateSelected(); });
    }
}

}  // namespace Engine::UI
