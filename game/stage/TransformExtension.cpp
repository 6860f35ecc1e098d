/*
 * Moves transforms in a straight line over time and measures what is drawn under them. The three
 * move functions share LinearMove and differ in the space they read and write and in how they
 * supply the goal. A move keeps its start fixed, asks for the goal on each update and places the
 * transform by the share of time elapsed.
 */
#include "tarn/game/stage/TransformExtension.h"

#include <memory>
#include <optional>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

using Engine::Ref;
using Engine::Transform;
using Engine::Vector3;

namespace {

// A linear move over `duration`: `goal()` says where to go (null when the goal has gone), `set`
// places the transform; the start is read from `get` when the move starts.
template <class Get, class Set, class Goal>
Engine::Disposable LinearMove(Ref<Transform> moved, float duration, Get get, Set set, Goal goal,
                              std::function<void()> onComplete) {
    Transform* t = moved.Get();
    if (!t) return Engine::Disposable::Empty();
    const Vector3 start = get(*t);
    // Written as a negation so that a NaN duration also lands here. The move then finishes inside
    // the call, and `onComplete` runs before the caller has received the handle.
    if (!(duration > 0.f)) {
        if (auto g = goal()) set(*t, *g);
        if (onComplete) onComplete();
        return Engine::Disposable::Empty();
    }
    auto elapsed = std::make_shared<float>(0.f);
    auto self = std::make_shared<Engine::Disposable>();
    *self = Engine::Rx::EveryUpdate().Subscribe([moved, duration, set, goal, onComplete, start, elapsed, self] {
        Transform* tr = moved.Get();
        // Asked afresh on each update, so a moving target bends the path: from a start of x = 0,
        // halfway through with the target now at 20, the transform is placed at 10.
        auto g = goal();
        if (!tr || !g) {
            self->Dispose();
            return;
        }
        *elapsed += Engine::Time::deltaTime();
        // The small margin absorbs rounding in the summed frame times, which could otherwise cost
        // one more frame.
        if (*elapsed + 1e-6f >= duration) {
            self->Dispose();
            set(*tr, *g);
            // Called last, with the transform in place and this move already disposed, so a new
            // move begun here isn't overwritten by the old one.
            if (onComplete) onComplete();
            return;
        }
        set(*tr, start + (*g - start) * (*elapsed / duration));
    });
    // Disposing this handle leaves the transform where it has got to.
    return *self;
}

Vector3 WorldOf(const Transform& t) { return t.position(); }
void SetWorld(Transform& t, const Vector3& p) { t.SetPosition(p); }

}  // namespace

Engine::Disposable TransformExtension::MoveTo(Transform& t, Transform& target, float duration,
                                              std::function<void()> onComplete) {
    // The move can outlast the target, so the goal is held as a Ref and looked up on each update
    // instead of through a raw reference.
    Ref<Transform> goalRef(&target);
    return LinearMove(Ref<Transform>(&t), duration, WorldOf, SetWorld,
                      [goalRef]() -> std::optional<Vector3> {
                          if (Transform* g = goalRef.Get()) return g->position();
                          return std::nullopt;
                      },
                      std::move(onComplete));
}

Engine::Disposable TransformExtension::MoveToPosition(Transform& t, const Vector3& position, float duration,
                                                      std::function<void()> onComplete) {
    return LinearMove(Ref<Transform>(&t), duration, WorldOf, SetWorld,
                      [position]() -> std::optional<Vector3> { return position; }, std::move(onComplete));
}

Engine::Disposable TransformExtension::MoveToLocalPosition(Transform& t, const Vector3& localPosition, float duration,
                                                           std::function<void()> onCompleted) {
    // Start and goal are both in the parent's space, so the path travels along with a moving
    // parent.
    return LinearMove(
        Ref<Transform>(&t), duration, [](const Transform& x) { return x.localPosition(); },
        [](Transform& x, const Vector3& p) { x.SetLocalPosition(p); },
        [localPosition]() -> std::optional<Vector3> { return localPosition; }, std::move(onCompleted));
}

bool TransformExtension::DrawnBounds(const Engine::Transform& t, Engine::Bounds& out) {
    bool any = false;
    for (auto* r : t.gameObject()->GetComponentsInChildren<Engine::MeshRenderer>()) {
        if (!r->drawMesh()) continue;
        // The first box replaces whatever the caller had in `out`; merging into it would let old
        // contents widen the result.
        if (!any) out = r->bounds();
        else out.Encapsulate(r->bounds());
        any = true;
    }
    return any;
}

}  // namespace Tarn
