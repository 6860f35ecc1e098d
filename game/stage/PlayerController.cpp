/*
 * Turns swipe records into movement, carries items on the companion's stack, and ends the stage
 * with a seated pose. Initialize makes the companion, borrows its ItemStockController and
 * subscribes to the swipe; StartGame then binds the player model to that stack, so it has to come
 * after Initialize. AddItem and ImportItem work on the same stack. compositeDisposable holds the
 * live subscriptions, and PlayResultMotion clears it to cut off input before adding its own waits
 * for the sitting animation and the companion.
 */
#include "tarn/game/stage/PlayerController.h"

#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/SwipeManager.h"
#include "tarn/game/services/Vibration.h"

namespace Tarn {

using Engine::Vector3;

namespace {
constexpr const char* kSitState = "CarSiting";
constexpr float kTiny = 1e-6f;
}  // namespace

Engine::Transform* PlayerController::Tr() const {
    if (Engine::Transform* t = tr.Get()) return t;
    return transform();
}

bool PlayerController::IsItemStockMax() const {
    return !model || !model->ItemStock() || model->ItemStock()->IsMax();
}

void PlayerController::Initialize() {
    if (!GameConfig::Instance()) Engine::Log::Error("PlayerController: no game configuration; the player cannot move");

    // A repeated call keeps the existing companion and its stack, and goes on to renew the
    // subscriptions below.
    if (!companion) {
        if (companionTemplate) {
            companion = Engine::Instantiate<CompanionController>(*companionTemplate, transform()->parent());
        } else {
            Engine::Log::ErrorF("PlayerController \"{}\": no companion template; the player carries nothing",
                                gameObject()->Name());
        }
        if (CompanionController* c = companion.Get()) {
            c->Initialize(transform(), companionPosition ? companionPosition.Get() : transform());
            itemStock = c->ItemStock();
            if (!itemStock)
                Engine::Log::ErrorF("PlayerController \"{}\": the companion has no item stock", gameObject()->Name());
            // The companion still owns the stack; it is only carried where the player shows it.
            Engine::Transform* back = stackPosition.Get();
            if (ItemStockController* stock = itemStock.Get(); stock && back) {
                stock->transform()->SetParent(back, false);
                stock->transform()->SetLocalPosition(Vector3(0, 0, 0));
                stock->transform()->SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
            }
        }
    }

    SwipeManager* swipe = SwipeManager::Instance();
    if (!swipe) {
        // The start-up objects should have made one; without it the finger would do nothing.
        Engine::Log::Error("PlayerController: no SwipeManager exists; one is created now");
        swipe = SwipeManager::CreateInstance();
    }
    swipe->Initialize(true, true);

    // Without this a second Initialize would leave two swipe subscriptions, and each record would
    // move the player twice.
    compositeDisposable.Clear();
    Engine::Disposable input = swipe->SwipeAsObservable().Subscribe([this](const MoveInfo& info) { Move(info); });
    // Held twice: AddTo ties it to this component's life, while the composite lets
    // PlayResultMotion end it earlier.
    input.AddTo(this);
    compositeDisposable.Add(input);

    compositeDisposable.Add(Engine::ObserveEveryValueChanged(this, [this] { return isMove; }).Subscribe([this](const bool& moving) {
        if (Engine::Animator* a = anime.Get()) a->SetInteger("State", moving ? 1 : 0);
    }));
}

void PlayerController::StartGame(std::shared_ptr<PlayerModel> playerModel) {
    model = std::move(playerModel);
    if (!model) {
        Engine::Log::ErrorF("PlayerController \"{}\": StartGame without a player model", gameObject()->Name());
        return;
    }
    // The carried stack is not collectable: its items leave through ImportItem rather than by
    // contact.
    if (ItemStockController* stock = itemStock.Get()) stock->Initialize(model->ItemStock(), false);
}

void PlayerController::Move(const MoveInfo& info) {
    // Set before the early returns, so the walking animation follows the finger even when no step
    // is taken.
    isMove = info.IsMove();
    if (!isMove) return;
    const GameConfig* config = GameConfig::Instance();
    if (!config) return;
    const InputConfig& input = config->Input();

    Vector3 v = info.GetMoveVectorXZ(input.SwipeAccel()) * input.SwipeSpeed();
    const float len = glm::length(v);
    // Caps the length and keeps the direction: a step of 0.5 under a limit of 0.3 is scaled by
    // 0.6.
    if (len > input.MaxSpeed()) v = v / len * input.MaxSpeed();

    Engine::Transform* t = Tr();
    Vector3 to = t->position() + v;
    if (walkArea) to = walkArea->Resolve(to, walkRadius);
    // Sliding along a wall, the character faces the way it actually goes.
    Vector3 moved = to - t->position();
    moved.y = 0;
    // A fully blocked step leaves v as the finger gave it, so the character still turns towards
    // the wall.
    if (glm::length(moved) > kTiny) v = moved;
    t->SetPosition(to);

    const float step = glm::length(v);
    if (step <= kTiny) return;  // no direction to turn to
    const Vector3 f = t->forward();
    // Turns part of the way on each record: facing (0, 0, 1) with a step along +x and ForwardAim
    // 0.25 gives (0.25, 0, 0.75).
    const Vector3 turned = f + (v / step - f) * Engine::Mathf::Clamp01(config->Player().ForwardAim());
    // Opposite directions blended at one half cancel to zero, which is no direction, so the old
    // facing is kept.
    if (glm::length(turned) > kTiny) t->SetForward(turned);
}

bool PlayerController::AddItem(ItemController* item) {
    ItemStockController* stock = itemStock.Get();
    return stock && item && stock->Add(item, false);
}

ItemController* PlayerController::ImportItem(const ItemImportModel& itemImport) {
    ItemStockController* stock = itemStock.Get();
    if (!stock) return nullptr;
    std::vector<std::int32_t> types;
    for (const auto& wanted : itemImport.Items()) {
        if (wanted && (itemImport.IsInfinite() || !wanted->IsMax())) types.push_back(wanted->Type());
    }
    if (types.empty()) return nullptr;
    ItemController* item = stock->Remove(types);
    if (!item) return nullptr;
    // Remove leaves an empty slot; the gap is closed here, before the next pick-up looks for a
    // free one.
    stock->DoAlignment();
    Vibration::Vibrate(VibrationType::Short);
    return item;
}

void PlayerController::PlayResultMotion(Engine::Transform* target, std::function<void()> onCompleted) {
    if (Engine::Collider* c = collider.Get()) c->SetEnabled(false);
    // Ends the swipe and animator subscriptions first; the waits added further down go into the
    // same composite and must survive.
    compositeDisposable.Clear();
    isMove = false;

    if (target) {
        transform()->SetParent(target, false);
        transform()->SetLocalPosition(Vector3(0, 0, 0));
        transform()->SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    } else {
        Engine::Log::ErrorF("PlayerController \"{}\": no seat for the result motion; the player stays where it is",
                            gameObject()->Name());
    }

    // Two things to wait for, the companion and the sitting state; one that is missing is taken
    // off at once. Shared, because the callbacks can run after this method has returned.
    auto counter = std::make_shared<int>(2);
    auto sitEnded = std::make_shared<bool>(false);

    if (CompanionController* c = companion.Get()) c->PlayResultMotion(target, [counter] { --*counter; });
    else --*counter;

    Engine::Animator* a = anime.Get();
    if (a && a->HasState(0, Engine::Animator::StringToHash(kSitState))) {
        a->Play(kSitState, 0, 0.f);
        compositeDisposable.Add(a->OnStateEndedAsObservable().Subscribe([counter, sitEnded](const Engine::AnimatorStateEvent& e) {
            // The end event and the frame watch below can both see the state finish; sitEnded lets
            // just one of them count it.
            if (*sitEnded || e.layer != 0 || e.stateName != kSitState) return;
            *sitEnded = true;
            --*counter;
        }));
    } else {
        // Without the sitting state the result would wait for ever.
        Engine::Log::WarningF("PlayerController \"{}\": the animator has no state \"{}\"; the result motion does not wait for it",
                              gameObject()->Name(), kSitState);
        *sitEnded = true;
        --*counter;
    }

    Engine::Ref<Engine::Animator> animRef(a);
    auto done = std::make_shared<bool>(false);
    auto tick = std::make_shared<Engine::Disposable>();
    *tick = Engine::Rx::EveryUpdate().Subscribe([counter, sitEnded, animRef, done, tick, onCompleted] {
        // A state left by a transition before its end counts as ended.
        if (!*sitEnded) {
            Engine::Animator* anim = animRef.Get();
            if (!anim || !anim->GetCurrentAnimatorStateInfo(0).IsName(kSitState)) {
                *sitEnded = true;
                --*counter;
            }
        }
        // Both parts must have reported, in either order: the first takes the counter from 2 to 1,
        // the second to 0.
        if (*done || *counter > 0) return;
        *done = true;
        tick->Dispose();
        if (onCompleted) onCompleted();
    });
    // Kept with the other subscriptions, so a later Initialize or PlayResultMotion drops this wait
    // together with its onCompleted.
    compositeDisposable.Add(*tick);
}

}  // namespace Tarn
