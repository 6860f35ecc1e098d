/*
 * Sets the money gimmick's speed offset each frame to the sum over the gimmicks it observes, and
 * runs its animator at speed 1 above level 0, otherwise at 0.
 */
#include "tarn/game/gimmicks/GimmickMoneyController.h"

#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

void GimmickMoneyController::Initialize(std::shared_ptr<GimmickModel> newModel) {
    GimmickProduceController::Initialize(std::move(newModel));
    if (!model) return;
    // Held weakly so the subscriptions don't keep the model alive; once it is gone, the watch
    // below reads as not built.
    std::weak_ptr<GimmickModel> weak = model;

    // Subscribed after the production tick, so it runs after it in every frame.
    Engine::Rx::EveryUpdate()
        .Subscribe([weak](const Engine::Unit&) {
            auto m = weak.lock();
            // With nothing observed, the last offset stays in place.
            if (!m || m->ObserveGimmicks().empty()) return;
            float sum = 0;
            for (const auto& g : m->ObserveGimmicks())
                if (g) sum += g->SpeedOffset();
            m->SetSpeedOffset(sum);
        })
        .AddTo(BindingDisposable());

    Engine::Ref<Engine::Animator> animator = anime;
    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m && m->Level() > 0;
    }).Subscribe([animator](const bool& built) {
        if (Engine::Animator* a = animator.Get()) a->SetSpeed(built ? 1.f : 0.f);
    }).AddTo(BindingDisposable());
}

}  // namespace Tarn
