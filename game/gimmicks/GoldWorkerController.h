#pragma once
#include <cstdint>
#include <functional>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/game/gimmicks/GimmickGoldPositionSetting.h"

namespace Tarn {

class ItemController;
class ItemStockController;

enum class GoldWorkerState : std::int32_t {
    Wait = 0,
    MoveToGetPoint = 1,
    GetGold = 2,
    Carry = 3,
    PutGold = 4,
    Back = 5,
    ToWait = 6,
};

// A gold mine worker: waits at its place until called, then carries gold one piece at a time from
// the drop pile down the stairs to the gold pile and climbs back, until the drop pile is empty.
// When the gold pile is full, carrying workers queue: a worker that bumps into one ahead of it
// with an earlier ticket stops until the pile has room again.
class GoldWorkerController : public Engine::Component {
public:
    // Values of the animator's integer parameter "State".
    enum class AnimeState : std::int32_t {
        Wait = 0,
        CarryMove = 1,
        CarryWait = 2,
        Move = 3,
        DownStair = 4,
        UpStair = 5,
    };

    static constexpr float ArriveDistance = 0.1f;
    static constexpr float TurnRate = 0.2f;
    static constexpr float GetGoldDelay = 0.3f;

    void Init(ItemStockController* prevItemStock, ItemStockController* nextItemStock,
              const GimmickGoldPositionSetting& positions, Engine::Transform* waitPoint);
    void SetActive(bool isActive) { this->isActive = isActive; }

    bool IsActive() const { return isActive; }
    int CarryOrder() const { return carryOrder; }
    GoldWorkerState State() const { return state; }
    bool IsMove() const { return isMove; }
    ItemController* HoldItem() const { return holdItem.Get(); }
    Engine::Transform* WaitPoint() const { return waitPoint.Get(); }
    Engine::Animator* Anime() const { return anime.Get(); }

    // The next ticket to be handed out (shared by every worker of the process, never reset).
    static int NextCarryOrder() { return carryOrderCounter; }
    static int StateHash();

    template <class V>
    void VisitFields(V& v) {
        v("anime", anime);
        v("speed", speed);
        v("holdPoint", holdPoint);
    }

protected:
    void OnDestroy() override;

private:
    void ChangeState(GoldWorkerState next);
    void PlayWait();
    void PlayMoveToGetPoint();
    void PlayGetGold();
    void PlayCarry();
    void PlayPutGold();
    void PlayBack();
    void PlayToWait();

    void MoveTo(Engine::Transform* target, std::function<void()> onCompleted);
    void SetAnime(AnimeState value);
    // Runs `attempt` now and then once per frame until it reports success; ends with the state.
    void Until(std::function<bool()> attempt);
    float Step() const;

    Engine::Ref<Engine::Animator> anime;
    float speed = 1.f;
    Engine::Ref<Engine::Transform> holdPoint;

    bool isActive = false;
    int carryOrder = 0;
    Engine::Ref<ItemController> holdItem;
    Engine::Ref<ItemStockController> prevItemStock;
    Engine::Ref<ItemStockController> nextItemStock;
    GimmickGoldPositionSetting positions;
    Engine::Ref<Engine::Transform> waitPoint;
    bool isMove = false;
    bool isStair = false;
    GoldWorkerState state = GoldWorkerState::Wait;
    Engine::CompositeDisposable stateDisposable;

    inline static int carryOrderCounter = 1;
};

}  // namespace Tarn
