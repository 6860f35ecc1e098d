/*
 * Moves an item's local transform to a target over time and reports when a touching player accepts
 * it. Initialize replaces the trigger subscription that offers the item to the player; MoveTo
 * replaces the flight under way with a per-frame subscription that ends itself on arrival.
 */
#include "tarn/game/stage/ItemController.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/physics/TriggerObservables.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/stage/PlayerController.h"

namespace Tarn {

using Engine::Quaternion;
using Engine::Vector3;

void ItemController::Initialize(std::shared_ptr<ItemModel> itemModel) {
    model = std::move(itemModel);
    contactWatch.Dispose();
    if (!collider) return;
    contactWatch = Engine::OnTriggerStayAsObservable(collider.Get()).Subscribe([this](Engine::Collider* other) {
        if (!other) return;
        auto* player = other->GetComponentInParent<PlayerController>();
        // A refused item reports nothing, and the next stay event offers it again.
        if (player && player->AddItem(this)) pickSubject.OnNext(Engine::Unit{});
    });
    contactWatch.AddTo(this);
}

void ItemController::MoveTo(const Vector3& target, float duration, std::function<void()> onCompleted) {
    currentMove.Dispose();
    Engine::Transform* t = transform();
    auto finish = [t, target, onCompleted] {
        t->SetLocalPosition(target);
        t->SetLocalRotation(Quaternion(1, 0, 0, 0));
        if (onCompleted) onCompleted();
    };
    // The negated test also catches NaN, and it keeps a zero duration away from the division
    // below.
    if (!(duration > 0.f)) {
        finish();
        return;
    }
    const Vector3 p0 = t->localPosition();
    const Quaternion r0 = t->localRotation();
    auto elapsed = std::make_shared<float>(0.f);
    auto self = std::make_shared<Engine::Disposable>();
    *self = Engine::Rx::EveryUpdate().Subscribe([t, target, duration, p0, r0, elapsed, self, finish] {
        *elapsed += Engine::Time::deltaTime();
        // The same small tolerance as the timers, so N frames of duration / N end the flight.
        if (*elapsed + 1e-6f >= duration) {
            // The subscription ends before finish runs, so the callback may start another MoveTo
            // without this flight writing to the transform afterwards.
            self->Dispose();
            finish();
            return;
        }
        const float k = Engine::Mathf::Clamp01(*elapsed / duration);
        t->SetLocalPosition(p0 + (target - p0) * k);
        t->SetLocalRotation(glm::slerp(r0, Quaternion(1, 0, 0, 0), k));
    });
    currentMove = *self;
    currentMove.AddTo(this);
}

}  // namespace Tarn
