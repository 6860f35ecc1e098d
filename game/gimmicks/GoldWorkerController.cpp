/*
 * Runs a worker as a state machine that takes pieces from prevItemStock and puts them on
 * nextItemStock. ChangeState ends the old state's subscriptions and calls the new state's Play
 * method, which walks with MoveTo or polls with Until and asks for the following state when that
 * finishes. Both helpers register in stateDisposable, so leaving a state also stops its pending
 * walk or poll. Init has to come first, as it supplies the piles, the route and the wait point.
 */
#include "tarn/game/gimmicks/GoldWorkerController.h"

#include <memory>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/physics/TriggerObservables.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

using Engine::Vector3;

int GoldWorkerController::StateHash() {
    static const int hash = Engine::Animator::StringToHash("State");
    return hash;
}

void GoldWorkerController::Init(ItemStockController* prev, ItemStockController* next,
                                const GimmickGoldPositionSetting& route, Engine::Transform* wait) {
    prevItemStock = prev;
    nextItemStock = next;
    positions = route;
    waitPoint = wait;
    if (Engine::Transform* w = waitPoint.Get()) transform()->SetPosition(w->position());
    // Gold already on the pile sends the worker off without a SetActive call.
    ChangeState(prev && !prev->IsEmpty() ? GoldWorkerState::MoveToGetPoint : GoldWorkerState::Wait);
}

void GoldWorkerController::ChangeState(GoldWorkerState next) {
    // Clearing must come before the Play method, which fills the same container; the other way
    // round would cancel the new state's own work. The state is also set first, because a Play
    // method may change it again before returning.
    stateDisposable.Clear();
    state = next;
    switch (next) {
        case GoldWorkerState::Wait: PlayWait(); break;
        case GoldWorkerState::MoveToGetPoint: PlayMoveToGetPoint(); break;
        case GoldWorkerState::GetGold: PlayGetGold(); break;
        case GoldWorkerState::Carry: PlayCarry(); break;
        case GoldWorkerState::PutGold: PlayPutGold(); break;
        case GoldWorkerState::Back: PlayBack(); break;
        case GoldWorkerState::ToWait: PlayToWait(); break;
    }
}

void GoldWorkerController::PlayWait() {
    SetAnime(AnimeState::Wait);
    Until([this] {
        if (!isActive) return false;
        ChangeState(GoldWorkerState::MoveToGetPoint);
        return true;
    });
}

void GoldWorkerController::PlayMoveToGetPoint() {
    SetAnime(AnimeState::Move);
    MoveTo(positions.CarryStart.Get(), [this] { ChangeState(GoldWorkerState::GetGold); });
}

void GoldWorkerController::PlayGetGold() {
    SetAnime(AnimeState::CarryWait);
    // The ticket is taken on arrival at the pile, before any piece is in hand, so the queue order
    // follows arrival and not pickup.
    carryOrder = carryOrderCounter++;
    // The quaternion's w comes first, so this is the identity: the worker lines up with its
    // parent.
    transform()->SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    Engine::Rx::Timer(GetGoldDelay)
        .Subscribe([this] {
            // Every worker reads the pile in its own turn of the frame, so of two workers that see
            // the last piece in one frame only the first takes it; the other keeps waiting.
            Until([this] {
                ItemStockController* prev = prevItemStock.Get();
                if (!prev || prev->IsEmpty()) return false;
                ItemController* item = prev->Remove();
                if (!item) return false;
                Engine::Transform* hands = holdPoint.Get() ? holdPoint.Get() : transform();
                item->transform()->SetParent(hands, true);
                holdItem = item;
                const GameConfig* config = GameConfig::Instance();
                Engine::Ref<GoldWorkerController> self(this);
                // The piece's move is not part of stateDisposable, so a state change does not
                // cancel it. Its callback therefore checks for itself that the worker still exists
                // and is still in GetGold.
                item->MoveTo(Vector3(0, 0, 0), config ? config->Item().MoveDuration() : 0.f, [self] {
                    GoldWorkerController* w = self.Get();
                    if (w && w->state == GoldWorkerState::GetGold) w->ChangeState(GoldWorkerState::Carry);
                });
                return true;
            });
        })
        .AddTo(stateDisposable);
}

void GoldWorkerController::PlayCarry() {
    isStair = false;
    MoveTo(positions.Stair01Start.Get(), [this] {
        isStair = true;
        MoveTo(positions.Stair01End.Get(), [this] {
            isStair = false;
            MoveTo(positions.CarryEnd.Get(), [this] { ChangeState(GoldWorkerState::PutGold); });
        });
    });

    // Queueing: only a full gold pile makes a worker give way, and only to one carrying ahead of it.
    Engine::OnTriggerEnterAsObservable(gameObject())
        .Subscribe([this](Engine::Collider* other) {
            ItemStockController* next = nextItemStock.Get();
            if (!other || !next || !next->IsMax()) return;
            auto* worker = other->GetComponentInParent<GoldWorkerController>(true);
            if (!worker || worker == this) return;
            // The state test matters as much as the ticket: a worker on its way back has ticket 0,
            // which would otherwise count as ahead of everyone. With tickets 4 and 5 touching, 5
            // stops and 4 walks on, so the two cannot block each other.
            const bool ahead = worker->state == GoldWorkerState::Carry || worker->state == GoldWorkerState::PutGold;
            if (ahead && worker->carryOrder < carryOrder) isMove = false;
        })
        .AddTo(stateDisposable);

    // When the pile stops being full, every worker halted by the trigger above walks again. A
    // missing pile reads as not full and so holds nobody.
    Engine::Ref<ItemStockController> next = nextItemStock;
    Engine::ObserveEveryValueChanged(this, [next] {
        ItemStockController* n = next.Get();
        return n && n->IsMax();
    }).Subscribe([this](const bool& full) {
        if (!full) isMove = true;
    }).AddTo(stateDisposable);

    Engine::ObserveEveryValueChanged(this, [this] { return isMove; })
        .Subscribe([this](const bool& walking) {
            if (isStair) SetAnime(walking ? AnimeState::DownStair : AnimeState::CarryWait);
            else SetAnime(walking ? AnimeState::CarryMove : AnimeState::CarryWait);
        })
        .AddTo(stateDisposable);
}

void GoldWorkerController::PlayPutGold() {
    SetAnime(AnimeState::CarryWait);
    Until([this] {
        ItemStockController* next = nextItemStock.Get();
        if (!next || next->IsMax()) return false;
        ItemController* item = holdItem.Get();
        // A piece that is gone (destroyed with its pile) cannot be put down; the worker walks on.
        if (item && !next->Add(item, true)) return false;
        // Reached only when the piece has been handed over or is gone; a refused Add returns
        // earlier, keeping piece and ticket for another try next frame. Tickets start at 1, so 0
        // marks a worker without one.
        holdItem.Reset();
        carryOrder = 0;
        ChangeState(GoldWorkerState::Back);
        return true;
    });
}

void GoldWorkerController::PlayBack() {
    SetAnime(AnimeState::Move);
    MoveTo(positions.Stair02Start.Get(), [this] {
        SetAnime(AnimeState::UpStair);
        MoveTo(positions.Stair02End.Get(), [this] {
            ItemStockController* prev = prevItemStock.Get();
            ChangeState(!prev || prev->IsEmpty() ? GoldWorkerState::ToWait : GoldWorkerState::MoveToGetPoint);
        });
    });
}

void GoldWorkerController::PlayToWait() {
    SetAnime(AnimeState::Move);
    MoveTo(waitPoint.Get(), [this] {
        // Must be cleared before entering Wait: PlayWait tests the flag at once and would send the
        // worker straight out again on the old call.
        isActive = false;
        ChangeState(GoldWorkerState::Wait);
    });
}

float GoldWorkerController::Step() const {
    float step = speed;
    if (const DebugConfig* debug = DebugConfig::Instance(); debug && debug->IsOn()) step *= debug->GoldCarrySpeedRate();
    return step;
}

void GoldWorkerController::MoveTo(Engine::Transform* target, std::function<void()> onCompleted) {
    // Here onCompleted runs before MoveTo returns, unlike on a normal walk, where it runs in a
    // later frame.
    if (!target) {
        Engine::Log::ErrorF("GoldWorkerController \"{}\": a route point is missing; the worker skips it",
                            gameObject()->Name());
        onCompleted();
        return;
    }
    Engine::Transform* tr = transform();
    // The end point and direction are fixed at the start; a target that moves meanwhile is only
    // caught up with by the final snap.
    const Vector3 end = target->position();
    const Vector3 offset = end - tr->position();
    // Standing on the target already gives no direction: the first frame arrives.
    const Vector3 direction = glm::dot(offset, offset) > 1e-12f ? glm::normalize(offset) : Vector3(0, 0, 0);
    // Height is left out so the worker stays upright on stairs. A purely vertical walk gives a
    // zero vector, which skips the turning below.
    Vector3 facing(direction.x, 0, direction.z);
    facing = glm::dot(facing, facing) > 1e-12f ? glm::normalize(facing) : Vector3(0, 0, 0);
    auto lastDistance = std::make_shared<float>(glm::length(offset));
    isMove = true;

    Engine::Ref<Engine::Transform> goal(target);
    auto move = std::make_shared<Engine::Disposable>();
    *move = Engine::Rx::EveryUpdate().Subscribe([this, goal, end, direction, facing, lastDistance, move,
                                                  onCompleted](const Engine::Unit&) {
        // A halted worker keeps its subscription and resumes from the same spot once isMove is
        // true again.
        if (!isMove) return;
        Engine::Transform* tr = transform();
        tr->SetPosition(tr->position() + direction * Step() * Engine::Time::deltaTime());
        if (glm::dot(facing, facing) > 0) {
            const Vector3 forward = tr->forward();
            // Closes a fifth of the gap to the walking direction per frame, independent of the
            // frame time.
            const Vector3 turned = forward + (facing - forward) * TurnRate;
            if (glm::dot(turned, turned) > 1e-12f) tr->SetForward(turned);
        }
        const float distance = glm::length(end - tr->position());
        // The second test catches overshooting: from 0.15 away, a step of 0.5 lands 0.35 beyond
        // the target, outside ArriveDistance but farther than before, so it counts as arrival and
        // the position is snapped back.
        if (distance < ArriveDistance || distance > *lastDistance) {
            // Ended before onCompleted, which may start the next walk; two live walks would both
            // push the worker.
            move->Dispose();
            Engine::Transform* g = goal.Get();
            tr->SetPosition(g ? g->position() : end);
            onCompleted();
            return;
        }
        *lastDistance = distance;
    });
    stateDisposable.Add(*move);
}

void GoldWorkerController::SetAnime(AnimeState value) {
    if (Engine::Animator* a = anime.Get()) a->SetInteger(StateHash(), static_cast<int>(value));
}

void GoldWorkerController::Until(std::function<bool()> attempt) {
    // Returning without a subscription matters, because a successful attempt may already have
    // entered another state, and a poll added now would land among that state's subscriptions.
    if (attempt()) return;
    auto poll = std::make_shared<Engine::Disposable>();
    *poll = Engine::Rx::EveryUpdate().Subscribe([attempt, poll](const Engine::Unit&) {
        if (attempt()) poll->Dispose();
    });
    stateDisposable.Add(*poll);
}

// The state's callbacks hold a plain this pointer, so they must not outlive the component.
void GoldWorkerController::OnDestroy() { stateDisposable.Dispose(); }

}  // namespace Tarn
