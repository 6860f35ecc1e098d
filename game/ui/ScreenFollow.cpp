#include "tarn/game/ui/ScreenFollow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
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
    // What labels keep clear of besides the HUD: the world objects registered with Avoid, and the
    // labels already placed in this step (the earlier one keeps its place).
    struct Avoided {
        Engine::Ref<Engine::Camera> camera;
        Engine::Ref<Engine::Transform> target;
        float height = 0;
        int id = 0;
    };
    // Shared with the handles Avoid gives out, which may outlive the runtime.
    std::shared_ptr<std::vector<Avoided>> avoided = std::make_shared<std::vector<Avoided>>();
    int nextAvoidedId = 0;
    std::optional<std::vector<Engine::Rect>> obstacles;
    std::vector<Engine::Rect> taken;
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
                    s.obstacles.reset();
                    s.taken.clear();
                }
            } running(step);
            step.ticks.OnNext(Engine::Unit{});
        });
    }
    return step;
}

AfterCamerasStep* RunningStep() {
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    AfterCamerasStep* step = rt ? rt->FindService<AfterCamerasStep>() : nullptr;
    return step && step->running ? step : nullptr;
}

// A world object's screen rectangle: from its origin up `height` units, a third as wide as tall.
std::optional<Engine::Rect> ScreenRectOf(const AfterCamerasStep::Avoided& a) {
    const Engine::Camera* camera = a.camera.Get();
    const Engine::Transform* target = a.target.Get();
    if (!camera || !target || !target->gameObject()->activeInHierarchy()) return std::nullopt;
    const Engine::Vector3 foot = camera->WorldToScreenPoint(target->position());
    const Engine::Vector3 head = camera->WorldToScreenPoint(target->position() + Engine::Vector3(0, a.height, 0));
    if (!(foot.z > 0) || !(head.z > 0)) return std::nullopt;
    const float h = std::abs(head.y - foot.y), w = std::max(std::abs(head.x - foot.x), 0.f) + h / 3;
    return Engine::Rect{std::min(foot.x, head.x) - h / 6, std::min(foot.y, head.y), w, h};
}

// What a label must keep clear of, in the order they are tried: the HUD, the avoided objects, the
// labels placed before it in this step and what it describes. Held as views of the step's lists,
// since every label of the step shares them and copying them per label cost more than the test.
struct Obstacles {
    std::vector<Engine::Rect> own;  // the HUD, outside the step only
    const std::vector<Engine::Rect>* parts[3] = {};
    const Engine::Rect* extra = nullptr;
};

// Within the step the HUD and the objects are measured once for all the labels.
void GatherObstacles(Obstacles& out) {
    AfterCamerasStep* step = RunningStep();
    if (!step) {
        out.own = HudArea::ScreenRects();
        out.parts[0] = &out.own;
        return;
    }
    if (!step->hud) step->hud = HudArea::ScreenRects();
    if (!step->obstacles) {
        step->obstacles.emplace();
        for (const auto& a : *step->avoided)
            if (auto r = ScreenRectOf(a)) step->obstacles->push_back(*r);
    }
    out.parts[0] = &*step->hud;
    out.parts[1] = &*step->obstacles;
    out.parts[2] = &step->taken;
}

bool Overlaps(const Engine::Rect& a, const Engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// The smallest move of `drawn` that keeps it inside `screen` and off every obstacle, found by
// trying the four ways around the first obstacle in the way, up to three obstacles deep; none
// when the label has no room.
std::optional<Engine::Vector2> WayAround(const Engine::Rect& drawn, const Engine::Rect& screen,
                                        const Obstacles& obstacles) {
    constexpr float gap = 4;
    auto moved = [&](Engine::Vector2 d) { return Engine::Rect{drawn.x + d.x, drawn.y + d.y, drawn.width, drawn.height}; };
    auto inside = [&](const Engine::Rect& r) {
        return r.xMin() >= screen.xMin() - 0.5f && r.xMax() <= screen.xMax() + 0.5f && r.yMin() >= screen.yMin() - 0.5f &&
               r.yMax() <= screen.yMax() + 0.5f;
    };
    auto blocker = [&](const Engine::Rect& r) -> const Engine::Rect* {
        for (const auto* part : obstacles.parts)
            if (part)
                for (const auto& o : *part)
                    if (Overlaps(r, o)) return &o;
        if (obstacles.extra && Overlaps(r, *obstacles.extra)) return obstacles.extra;
        return nullptr;
    };
    std::optional<Engine::Vector2> best;
    float bestLength = std::numeric_limits<float>::infinity();
    // Four tries per blocked one and level: at most 4^3 on the deepest level, which is tried but
    // not branched from. Held in place, as every label runs this every frame.
    constexpr int kDeepest = 3;
    std::array<Engine::Vector2, 64> levels[2];
    levels[0][0] = {0, 0};
    std::size_t count = 1;
    for (int depth = 0; depth <= kDeepest && count > 0; ++depth) {
        const auto& tries = levels[depth & 1];
        auto& next = levels[(depth + 1) & 1];
        std::size_t nextCount = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Engine::Vector2 d = tries[i];
            const float length = std::abs(d.x) + std::abs(d.y);
            if (length >= bestLength) continue;
            const Engine::Rect r = moved(d);
            if (!inside(r)) continue;
            const Engine::Rect* o = blocker(r);
            if (!o) {
                best = d;
                bestLength = length;
                continue;
            }
            if (depth == kDeepest) continue;
            next[nextCount++] = {d.x, d.y + o->yMin() - r.yMax() - gap};
            next[nextCount++] = {d.x, d.y + o->yMax() - r.yMin() + gap};
            next[nextCount++] = {d.x + o->xMin() - r.xMax() - gap, d.y};
            next[nextCount++] = {d.x + o->xMax() - r.xMin() + gap, d.y};
        }
        count = nextCount;
    }
    return best;
}

}  // namespace

Engine::Observable<Engine::Unit> ScreenFollow::AfterCamerasMoved() {
    return Engine::Observable<Engine::Unit>([](Engine::Observer<Engine::Unit> o) {
        Engine::Runtime* rt = Engine::Runtime::TryCurrent();
        if (!rt) return Engine::Disposable::Empty();
        return StepOf(*rt).ticks.AsObservable().Subscribe(std::move(o));
    });
}

const std::vector<Engine::Rect>& ScreenFollow::PlacedLabels() {
    static const std::vector<Engine::Rect> none;
    AfterCamerasStep* step = RunningStep();
    return step ? step->taken : none;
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
    // What is not drawn needs no place; it is placed again in the frame it shows.
    if (!element->gameObject()->activeInHierarchy()) return false;
    Engine::RectTransform* parent = element->parentRect();
    if (!parent) return false;
    Engine::Vector3 screen = mainCamera->WorldToScreenPoint(target->position());
    if (!(screen.z > 0)) return false;
    Engine::Vector2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {screen.x, screen.y}, uiCamera, local))
        return false;
    Engine::Rect avoid;
    if (body && body->isActiveAndEnabled()) avoid = ScreenRectOfBody(*mainCamera, *body);
    // Where what was measured of the element still holds, its rectangle at the anchor is known
    // without moving it there, and it is moved once, where it ends up; otherwise it is moved to the
    // anchor to be measured.
    const Engine::Vector3 anchored{local.x, local.y, 0};
    Engine::Rect drawn;
    const bool known = HudArea::KeptDrawnScreenRect(element, element->PlacedLocalPosition(anchored), drawn);
    if (!known) element->SetLocalPosition(anchored);
    Fit(element, uiCamera, {screen.x, screen.y}, avoid.width > 0 ? &avoid : nullptr, known ? &drawn : nullptr,
        known ? &anchored : nullptr);
    return true;
}

void ScreenFollow::KeepOnScreen(Engine::RectTransform* element, const Engine::Camera* uiCamera,
                                Engine::Vector2 screenPoint, const Engine::Rect* avoid) {
    Fit(element, uiCamera, screenPoint, avoid, nullptr, nullptr);
}

void ScreenFollow::Fit(Engine::RectTransform* element, const Engine::Camera* uiCamera, Engine::Vector2 screenPoint,
                       const Engine::Rect* avoid, const Engine::Rect* known, const Engine::Vector3* pending) {
    Engine::Rect drawn = known ? *known : HudArea::DrawnScreenRect(element);
    // Left where it is, the element is still moved where it was to be.
    bool placed = false;
    auto stay = [&] {
        if (pending && !placed) element->SetLocalPosition(*pending);
    };
    if (drawn.width <= 0 || drawn.height <= 0) return stay();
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
    // The element is moved once, where it ends up: nothing below reads its position.
    auto moveTo = [&](Engine::Vector2 at) {
        Engine::Vector2 local;
        if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(element->parentRect(), at, uiCamera, local))
            return false;
        element->SetLocalPosition({local.x, local.y, 0});
        placed = true;
        return true;
    };
    const bool slid = dx != 0 || dy != 0;
    if (slid) {
        drawn.x += dx;
        drawn.y += dy;
    }
    // A label in the way of the HUD, the hero, a label placed before it or the installation it
    // describes steps aside; one with no room anywhere near is not drawn at all rather than drawn
    // beneath the HUD. Where only its own installation leaves it no room, it stays over that, since
    // a price the player cannot see is worse than one over its installation.
    bool covered = false;
    Obstacles obstacles;
    GatherObstacles(obstacles);
    std::optional<Engine::Vector2> way;
    if (avoid) {
        obstacles.extra = avoid;
        way = WayAround(drawn, inner, obstacles);
        obstacles.extra = nullptr;
    }
    if (!way) way = WayAround(drawn, inner, obstacles);
    const bool stepped = way && (way->x != 0 || way->y != 0);
    if (stepped) {
        drawn.x += way->x;
        drawn.y += way->y;
    }
    if (!(stepped && moveTo({screenPoint.x + dx + way->x, screenPoint.y + dy + way->y})) && slid)
        moveTo({screenPoint.x + dx, screenPoint.y + dy});
    stay();
    if (way) {
        if (AfterCamerasStep* step = RunningStep()) step->taken.push_back(drawn);
    } else {
        covered = true;
    }
    for (int i = 0; i < element->transform()->childCount(); ++i) {
        Engine::GameObject* child = element->transform()->GetChild(i)->gameObject();
        if (child->activeSelf() == covered) child->SetActive(!covered);
    }
}

Engine::Disposable ScreenFollow::Avoid(Engine::Camera* camera, Engine::Transform* target, float height) {
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    if (!rt || !camera || !target) return Engine::Disposable::Empty();
    AfterCamerasStep& step = StepOf(*rt);
    const int id = ++step.nextAvoidedId;
    step.avoided->push_back({camera, target, height, id});
    std::weak_ptr<std::vector<AfterCamerasStep::Avoided>> list = step.avoided;
    return Engine::Disposable([list, id] {
        if (auto l = list.lock()) l->erase(std::remove_if(l->begin(), l->end(), [id](const auto& a) { return a.id == id; }), l->end());
    });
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
