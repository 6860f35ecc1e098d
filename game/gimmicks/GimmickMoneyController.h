#pragma once
#include <memory>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/Object.h"
#include "tarn/game/gimmicks/GimmickProduceController.h"

namespace Tarn {

// The produce gimmick of type Money. It adds up the speed bonus of the gimmicks it observes (the
// stage's running machines) and runs its machine animation only while built.
class GimmickMoneyController : public GimmickProduceController {
public:
    void Initialize(std::shared_ptr<GimmickModel> model) override;

    Engine::Animator* Anime() const { return anime.Get(); }
    void SetAnime(Engine::Animator* value) { anime = value; }

    template <class V>
    void VisitFields(V& v) {
        GimmickProduceController::VisitFields(v);
        v("anime", anime);
    }

private:
    Engine::Ref<Engine::Animator> anime;
};

}  // namespace Tarn
