#pragma once
#include <cstdint>
#include <functional>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

// The helper who walks behind the player and owns the player's items as a visible stack. Where
// the stack is shown on the player instead, the companion walks empty-handed: its carrier (the
// basket and strap) is hidden and it plays the plain idle and walk.
class CompanionController : public Engine::Component {
public:
    // The animator's integer "State". Following sets Idle..CarryWalk as a bit set (bit 0 walking,
    // bit 1 carrying); Sit is left to the content.
    enum class AnimeState : std::int32_t {
        Idle = 0,
        Walk = 1,
        CarryIdle = 2,
        CarryWalk = 3,
        Sit = 4,
    };

    // Starts following `target` (a point attached to the player), facing the player while resting.
    void Initialize(Engine::Transform* playerTr, Engine::Transform* target);
    // Stops following and stands idle; `onCompleted` runs at once.
    void PlayResultMotion(Engine::Transform* target, std::function<void()> onCompleted);

    ItemStockController* ItemStock() const { return itemStock.Get(); }
    // Whether the stack is shown on the companion itself.
    bool CarriesStack() const;
    AnimeState CurrentAnimeState() const { return animeState; }
    float PositionFollowRate() const { return positionFollowRate; }
    float RotationFollowRate() const { return rotationFollowRate; }

    template <class V>
    void VisitFields(V& v) {
        v("ItemStock", itemStock);
        v("tr", tr);
        v("positionFollowRate", positionFollowRate);
        v("rotationFollowRate", rotationFollowRate);
        v("anime", anime);
        v("carrier", carrier);
    }

private:
    Engine::Transform* Tr() const;
    void Follow();
    void SetAnimeState(AnimeState state, bool force);
    // The walking and carrying looks for this frame; `force` sets the animator even when unchanged.
    void ShowState(bool walking, bool force);

    Engine::Ref<ItemStockController> itemStock;
    Engine::Ref<Engine::Transform> tr;
    float positionFollowRate = 0.2f;
    float rotationFollowRate = 0.2f;
    Engine::Ref<Engine::Animator> anime;
    Engine::Ref<Engine::GameObject> carrier;

    AnimeState animeState = AnimeState::Idle;
    Engine::Ref<Engine::Transform> playerTr;
    Engine::Ref<Engine::Transform> target;
    Engine::CompositeDisposable compositeDisposable;
};

}  // namespace Tarn
