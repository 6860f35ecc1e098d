#include "tarn/game/ui/ScreenFollow.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/game/ui/HudArea.h"

namespace Tarn {

namespace {

// The runtime's step after the cameras; made on first use.
struct AfterCamerasStep {
    Engine::Subject<Engine::Unit> ticks;
    bool added = false;
    // While the step runs, the HUD cannot move (the cameras have moved, the UI is laid out
    // later and labels only move themselves), so its screen rectangles are measured once for
    // all the labels placed in it rather than once per label.
    bool running = false;
    std::optional<std::vector<Engine::Rect>> hud;
};

AfterCamerasStep& StepOf(Engine::Runtime& rt) {
    auto& step = rt.Service<AfterCamerasStep>();
    if (!step.added) {
        step.added = true;
        rt.AddSystem(Engine::FramePhase::LateUpdate, ScreenFollow::Order, [&step] {
            struct Running {
                AfterCamerasStep& s;
                explicit Running(AfterCamerasStep& s) : s(s) { s.running = true; }
                ~Running() {
                    s.running = false;
                    s.hud.reset();
                }
            } running(step);
            step.ticks.OnNext(Engine::Unit{});
        });
    }
    return step;
}

// Whether the HUD covers `drawn`; within the step, against the step's one measurement.
bool HudCovers(const Engine::Rect& drawn) {
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    AfterCamerasStep* step = rt ? rt->FindService<AfterCamerasStep>() : nullptr;
    if (!step || !step->running) return HudArea::Covers(drawn);
    if (!step->hud) step->hud = HudArea::ScreenRects();
    return HudArea::Covers(*step->hud, drawn);
}

}  // namespace

Engine::Observable<Engine::Unit> ScreenFollow::AfterCamerasMoved() {
    return Engine::Observable<Engine::Unit>([](Engine::Observer<Engine::Unit> o) {
        Engine::Runtime* rt = Engine::Runtime::TryCurrent();
        if (!rt) return Engine::Disposable::Empty();
        return StepOf(*rt).ticks.AsObservable().Subscribe(std::move(o));
    });
}

bool ScreenFollow::Place(Engine::RectTransform* element, const Engine::Camera* mainCamera,
                         const Engine::Camera* uiCamera, const Engine::Transform* target) {
    if (!element || !mainCamera || !target) return false;
    Engine::RectTransform* parent = element->parentRect();
    if (!parent) return false;
    Engine::Vector3 screen = mainCamera->WorldToScreenPoint(target->position());
    if (!(screen.z > 0)) return false;
    Engine::Vector2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {screen.x, screen.y}, uiCamera, local))
        return false;
    element->SetLocalPosition({local.x, local.y, 0});
    KeepOnScreen(element, uiCamera, {screen.x, screen.y});
    return true;
}

void ScreenFollow::KeepOnScreen(Engine::RectTransform* element, const Engine::Camera* uiCamera,
                                Engine::Vector2 screenPoint) {
    Engine::Rect drawn = HudArea::DrawnScreenRect(element);
    if (drawn.width <= 0 || drawn.height <= 0) return;
    Engine::Rect screen{0, 0, static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
    if (auto* canvas = element->GetComponentInParent<Engine::Canvas>(true)) screen = canvas->rootCanvas()->pixelRect();
    // Slide back inside the screen; a label wider than the screen keeps its left edge in view.
    auto slide = [](float lo, float hi, float min, float max) {
        if (lo < min) return min - lo;
        if (hi > max) return std::max(max - hi, min - lo);
        return 0.f;
    };
    float dx = slide(drawn.xMin(), drawn.xMax(), screen.xMin(), screen.xMax());
    float dy = slide(drawn.yMin(), drawn.yMax(), screen.yMin(), screen.yMax());
    if (dx != 0 || dy != 0) {
        Engine::Vector2 local;
        if (Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                element->parentRect(), {screenPoint.x + dx, screenPoint.y + dy}, uiCamera, local))
            element->SetLocalPosition({local.x, local.y, 0});
        drawn.x += dx;
        drawn.y += dy;
    }
    // Under the HUD the label is not drawn at all rather than drawn beneath it.
    const bool covered = HudCovers(drawn);
    for (int i = 0; i < element->transform()->childCount(); ++i) {
        Engine::GameObject* child = element->transform()->GetChild(i)->gameObject();
        if (child->activeSelf() == covered) child->SetActive(!covered);
    }
}

Engine::Disposable ScreenFollow::Follow(Engine::RectTransform* element, Engine::Camera* mainCamera,
                                        Engine::Camera* uiCamera, Engine::Transform* target) {
    Engine::Ref<Engine::RectTransform> self(element);
    Engine::Ref<Engine::Camera> main(mainCamera), ui(uiCamera);
    Engine::Ref<Engine::Transform> anchor(target);
    const bool overlay = uiCamera == nullptr;
    return AfterCamerasMoved().Subscribe([self, main, ui, anchor, overlay] {
        // A UI camera that was given and is gone leaves the element where it is.
        if (!overlay && !ui) return;
        Place(self.Get(), main.Get(), ui.Get(), anchor.Get());
    });
}

}  // namespace Tarn
