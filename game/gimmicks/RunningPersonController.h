#pragma once
#include <cstdint>
#include <functional>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"

namespace Tarn {

enum class RunningPersonState : std::int32_t {
    Appear = 0,
    Running = 1,
};

// One runner of a running machine: walks in from the machine's entry point to its own treadmill
// and runs there for the rest of the stage. Only a runner on its treadmill powers the machine.
class RunningPersonController : public Engine::Component {
public:
    RunningPersonController() = default;

    void Initialize(RunningPersonState state, Engine::Transform* appearPositionTr, Engine::Transform* runningPositionTr);

    bool IsActive() const { return isActive; }
    RunningPersonState State() const { return state; }
    Engine::Animator* Anime() const { return anime.Get(); }
    float Speed() const { return speed; }

    template <class V>
    void VisitFields(V& v) {
        v("anime", anime);
        v("speed", speed);
    }

protected:
    void OnDestroy() override;

private:
    void ChangeState(RunningPersonState next);
    void PlayAppear(std::function<void()> onComplted);
    void PlayRunning();

    Engine::Ref<Engine::Animator> anime;
    float speed = 1.2f;
    bool isActive = false;
    RunningPersonState state = RunningPersonState::Appear;
    Engine::Ref<Engine::Transform> appearPositionTr;
    Engine::Ref<Engine::Transform> runningPositionTr;
    Engine::CompositeDisposable compositeDisposable;
};

}  // namespace Tarn
