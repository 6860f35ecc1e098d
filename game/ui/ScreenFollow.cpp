#include "tarn/game/ui/ScreenFollow.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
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

const GroundBody* ScreenFollow::BodyOf(const Engine::Transform* anchor) {
    const GimmickControllerBase* gimmick = anchor ? anchor->GetComponentInParent<GimmickControllerBase>(true) : nullptr;
    if (!gimmick) return nullptr;
    const auto bodies = gimmick->GetComponentsInChildren<GroundBody>(true);
    return bodies.empty() ? nullptr : bodies.front();
}

Engine::Rect ScreenFollow::ScreenRectOfBody(const Engine::Camera& camera, const GroundBody& body) {
    const Engine::Bounds b = body.bounds();
    // As WorldToScreenPoint does, with the camera's matrices worked out once for all eight corners.
    const Engine::Matrix4 view = camera.worldToCameraMatrix(), projection = camera.projectionMatrix();
    const Engine::Rect pixels = camera.pixelRect();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const Engine::Vector3 c{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
        const Engine::Vector4 v = view * Engine::Vector4(c, 1.f);
        if (!(v.z > 0)) return {};
        const Engine::Vector4 clip = projection * Engine::Vector4(Engine::Vector3(v), 1.f);
        const float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
        const float x = pixels.x + (clip.x / w * 0.5f + 0.5f) * pixels.width;
        const float y = pixels.y + (clip.y / w * 0.5f + 0.5f) * pixels.height;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool ScreenFollow::Place(Engine::RectTransform* element, const Engine::Camera* mainCamera,
                         const Engine::Camera* uiCamera, const Engine::Transform* target, const GroundBody* body) {
    if (!element || !mainCamera || !target) return false;
    Engine::RectTransform* parent = element->parentRect();
    if (!parent) return false;
    Engine::Vector3 screen = mainCamera->WorldToScreenPoint(target->position());
    if (!(screen.z > 0)) return false;
    Engine::Vector2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {screen.x, screen.y}, uiCamera, local))
        return false;
    element->SetLocalPosition({local.x, local.y, 0});
    Engine::Rect avoid;
    if (body && body->isActiveAndEnabled()) avoid = ScreenRectOfBody(*mainCamera, *body);
    KeepOnScreen(element, uiCamera, {screen.x, screen.y}, avoid.width > 0 ? &avoid : nullptr);
    return true;
}

void ScreenFollow::KeepOnScreen(Engine::RectTransform* element, const Engine::Camera* uiCamera,
                                Engine::Vector2 screenPoint, const Engine::Rect* avoid) {
    Engine::Rect drawn = HudArea::DrawnScreenRect(element);
    if (drawn.width <= 0 || drawn.height <= 0) return;
    // A card that grows while the player stands at it (to full size) is fitted at its full size,
    // so that growing never pushes it off the screen or onto what it describes.
    const float scale = element->localScale().x;
    if (scale > 0.f && scale < 1.f) {
        drawn = {screenPoint.x + (drawn.x - screenPoint.x) / scale, screenPoint.y + (drawn.y - screenPoint.y) / scale,
                 drawn.width / scale, drawn.height / scale};
    }
    Engine::Rect screen{0, 0, static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
    if (auto* canvas = element->GetComponentInParent<Engine::Canvas>(true)) screen = canvas->rootCanvas()->pixelRect();
    // Clear of the screen's edges by a margin, so that no border is cut off.
    const float margin = EdgeMarginFor(screen.width, screen.height);
    const Engine::Rect inner{screen.x + margin, screen.y + margin, screen.width - 2 * margin, screen.height - 2 * margin};
    // Slide back inside the screen; a label wider than the screen keeps its left edge in view.
    auto slide = [](float lo, float hi, float min, float max) {
        if (lo < min) return min - lo;
        if (hi > max) return std::max(max - hi, min - lo);
        return 0.f;
    };
    float dx = slide(drawn.xMin(), drawn.xMax(), inner.xMin(), inner.xMax());
    float dy = slide(drawn.yMin(), drawn.yMax(), inner.yMin(), inner.yMax());
    auto overlaps = [](const Engine::Rect& a, const Engine::Rect& b) {
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    };
    if (avoid) {
        Engine::Rect moved = drawn;
        moved.x += dx;
        moved.y += dy;
        // Over what it describes: above it instead, or beside it, where the screen has room clear
        // of the HUD. Without room it stays where it is, since a price the player cannot see is
        // worse than one over its installation.
        if (overlaps(moved, *avoid)) {
            const Engine::Vector2 shifts[] = {
                {0, avoid->yMax() + margin - moved.yMin()},
                {avoid->xMin() - margin - moved.xMax(), 0},
                {avoid->xMax() + margin - moved.xMin(), 0},
            };
            for (const Engine::Vector2& shift : shifts) {
                Engine::Rect there = moved;
                there.x += shift.x;
                there.y += shift.y;
                const bool fits = there.xMin() >= inner.xMin() && there.xMax() <= inner.xMax() &&
                                  there.yMin() >= inner.yMin() && there.yMax() <= inner.yMax();
                if (!fits || HudCovers(there)) continue;
                dx += shift.x;
                dy += shift.y;
                break;
            }
        }
    }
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
                                        Engine::Camera* uiCamera, Engine::Transform* target,
                                        const GroundBody* body) {
    Engine::Ref<Engine::RectTransform> self(element);
    Engine::Ref<Engine::Camera> main(mainCamera), ui(uiCamera);
    Engine::Ref<Engine::Transform> anchor(target);
    Engine::Ref<GroundBody> solid(const_cast<GroundBody*>(body));
    const bool overlay = uiCamera == nullptr;
    return AfterCamerasMoved().Subscribe([self, main, ui, anchor, solid, overlay] {
        // A UI camera that was given and is gone leaves the element where it is.
        if (!overlay && !ui) return;
        Place(self.Get(), main.Get(), ui.Get(), anchor.Get(), solid.Get());
    });
}

}  // namespace Tarn
