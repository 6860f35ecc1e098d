/*
 * Moves a runner through two states, walking in and then standing on the treadmill. Initialize
 * must come first, since it supplies the two positions and enters the first state. ChangeState is
 * the one place that switches states; the walk is a per-frame subscription that calls back into it
 * on arrival.
 */
#include "tarn/game/gimmicks/RunningPersonController.h"

#include <memory>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

using Engine::Vector3;

void RunningPersonController::Initialize(RunningPersonState initial, Engine::Transform* appear,
                                         Engine::Transform* running) {
    appearPositionTr = appear;
    runningPositionTr = running;
    ChangeState(initial);
}

void RunningPersonController::ChangeState(RunningPersonState next) {
    // Ends the walk's per-frame subscription, so an old walk can't go on moving the runner in the
    // new state.
    compositeDisposable.Clear();
    state = next;
    switch (next) {
        case RunningPersonState::Appear:
            PlayAppear([this] { ChangeState(RunningPersonState::Running); });
            break;
        case RunningPersonState::Running:
            PlayRunning();
            break;
    }
}

void RunningPersonController::PlayAppear(std::function<void()> onComplted) {
    isActive = false;
    Engine::Transform* tr = transform();
    Engine::Transform* entry = appearPositionTr.Get();
    Engine::Transform* place = runningPositionTr.Get();
    if (!place) {
        Engine::Log::ErrorF("{}: a runner has no treadmill place to walk to", Name());
        return;
    }
    Vector3 target = place->position();
    if (entry) tr->SetPosition(entry->position());
    Vector3 offset = target - tr->position();
    // An entry point on the place itself gives no direction; the runner has arrived already.
    Vector3 direction = glm::dot(offset, offset) > 1e-12f ? glm::normalize(offset) : Vector3(0, 0, 0);
    auto lastDistance = std::make_shared<float>(glm::length(offset));
    Engine::Rx::EveryUpdate()
        .Subscribe([this, direction, lastDistance, onComplted](const Engine::Unit&) {
            Engine::Transform* tr = transform();
            Engine::Transform* place = runningPositionTr.Get();
            if (!place) return;
            tr->SetPosition(tr->position() + direction * speed * Engine::Time::deltaTime());
            float distance = glm::length(place->position() - tr->position());
            if (glm::dot(direction, direction) > 0) tr->SetForward(direction);
            // A growing distance means the step went past the place: at speed 1.2 a 0.5 s frame
            // moves 0.6, so 0.2 left becomes 0.4 beyond and the walk ends.
            if (distance < 0.1f || distance > *lastDistance) {
                // This clears the subscription now running, so nothing may follow but the return.
                onComplted();
                return;
            }
            *lastDistance = distance;
        })
        .AddTo(compositeDisposable);
}

// Snaps to the exact place, which removes the walk's leftover or overshoot.
void RunningPersonController::PlayRunning() {
    isActive = true;
    if (Engine::Transform* place = runningPositionTr.Get())
        transform()->SetPositionAndRotation(place->position(), place->rotation());
}

void RunningPersonController::OnDestroy() { compositeDisposable.Dispose(); }

}  // namespace Tarn
