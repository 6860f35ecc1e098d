#pragma once
#include <functional>
#include <memory>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/game/stage/ItemImportModel.h"
#include "tarn/game/stage/MoveInfo.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/stage/WalkArea.h"

namespace Tarn {

class CompanionController;
class ItemController;
class ItemStockController;

// The character the finger steers. It walks and turns by the swipe records, shows walking with the
// animator's integer "State" (1 moving, 0 standing), and carries its items on the companion's
// stack.
class PlayerController : public Engine::Component {
public:
    // Creates the companion beside the player and starts following the finger.
    void Initialize();
    // Binds the stage's player model to the carried stack.
    void StartGame(std::shared_ptr<PlayerModel> model);

    // The item flies onto the carried stack; false while the stack is full or waiting between two
    // pick-ups.
    bool AddItem(ItemController* item);
    // Takes the topmost carried item that the import still wants (any wanted type once the
    // import is infinite), closes the gap in the stack and vibrates briefly. Null when nothing
    // fits.
    ItemController* ImportItem(const ItemImportModel& itemImport);
    ItemController* ImportItem(const std::shared_ptr<ItemImportModel>& itemImport) {
        return itemImport ? ImportItem(*itemImport) : nullptr;
    }
    // The stage is won: input stops and the player sits down on `target` (the goal's seat).
    // `onCompleted` runs once, on the first frame after both the companion and the sitting
    // animation are done.
    void PlayResultMotion(Engine::Transform* target, std::function<void()> onCompleted);

    // The ground the player may walk on; without one the player walks anywhere.
    void SetWalkArea(std::shared_ptr<const WalkArea> area) { walkArea = std::move(area); }
    const std::shared_ptr<const WalkArea>& GetWalkArea() const { return walkArea; }
    float WalkRadius() const { return walkRadius; }

    bool IsMove() const { return isMove; }
    // A player without a model yet can carry nothing, so it counts as full.
    bool IsItemStockMax() const;
    const std::shared_ptr<PlayerModel>& Model() const { return model; }
    ItemStockController* ItemStock() const { return itemStock.Get(); }
    CompanionController* Companion() const { return companion.Get(); }
    Engine::Collider* Collider() const { return collider.Get(); }
    Engine::Animator* Anime() const { return anime.Get(); }
    Engine::Transform* CompanionPosition() const { return companionPosition.Get(); }
    // Where the carried stack rides: on the player's back, so that it shows above the player
    // from the game's camera. Without one it stays on the companion.
    Engine::Transform* StackPosition() const { return stackPosition.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("tr", tr);
        v("companionTemplate", companionTemplate);
        v("companionPosition", companionPosition);
        v("stackPosition", stackPosition);
        v("anime", anime);
        v("collider", collider);
        v("walkRadius", walkRadius);
    }

private:
    Engine::Transform* Tr() const;
    void Move(const MoveInfo& info);

    Engine::Ref<Engine::Transform> tr;
    std::shared_ptr<Engine::Template> companionTemplate;
    Engine::Ref<Engine::Transform> companionPosition;
    Engine::Ref<Engine::Transform> stackPosition;
    Engine::Ref<Engine::Animator> anime;
    Engine::Ref<Engine::Collider> collider;

    // How much room the character takes on the ground.
    float walkRadius = 0.35f;
    std::shared_ptr<const WalkArea> walkArea;

    bool isMove = false;
    std::shared_ptr<PlayerModel> model;
    Engine::Ref<ItemStockController> itemStock;
    Engine::Ref<CompanionController> companion;
    Engine::CompositeDisposable compositeDisposable;
};

}  // namespace Tarn
