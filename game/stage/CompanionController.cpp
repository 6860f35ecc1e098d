/*
 * Trails a target point by closing part of the remaining gap on every update, while turning the
 * companion and choosing its animation. Initialize starts the per-frame Follow through a
 * subscription held in compositeDisposable, and PlayResultMotion ends it by clearing that. Both
 * Initialize and Follow go through ShowState, which derives the look from movement and stock.
 */
#include "tarn/game/stage/CompanionController.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

using Engine::Vector3;

namespace {
// Vectors this short have no usable direction.
constexpr float kTiny = 1e-6f;
}  // namespace

Engine::Transform* CompanionController::Tr() const {
    if (Engine::Transform* t = tr.Get()) return t;
    return transform();
}

void CompanionController::Initialize(Engine::Transform* player, Engine::Transform* followTarget) {
    // Drops the earlier subscription first; otherwise a second Initialize would run Follow twice
    // per frame and double the pace.
    compositeDisposable.Clear();
    playerTr = player;
    target = followTarget;

    bool walking = false;
    if (Engine::Transform* t = target.Get()) walking = glm::length(t->position() - Tr()->position()) > 0.1f;
    // Forced because animeState may already equal the new state without the animator having been
    // told.
    ShowState(walking, true);

    compositeDisposable.Add(Engine::Rx::EveryUpdate().Subscribe([this] { Follow(); }));
}

void CompanionController::Follow() {
    Engine::Transform* t = target.Get();
    if (!t) return;
    Engine::Transform* self = Tr();
    const Vector3 p = self->position();
    const Vector3 goal = t->position();
    const Vector3 d = goal - p;
    const float gap = glm::length(d);
    const bool walking = gap > 0.1f;
    ShowState(walking, false);

    Vector3 direction{0, 0, 0};
    if (walking) {
        direction = d / gap;
    } else if (Engine::Transform* player = playerTr.Get()) {
        // Measured from the resting point, not from the companion, so the last small drift does
        // not sway its facing.
        const Vector3 toPlayer = player->position() - goal;
        const float len = glm::length(toPlayer);
        if (len > kTiny) direction = toPlayer / len;
    }
    if (glm::length(direction) > kTiny) {
        const Vector3 f = self->forward();
        const Vector3 turned = f + (direction - f) * Engine::Mathf::Clamp01(rotationFollowRate);
        // Turning exactly about (half way to the opposite side) leaves no direction to face.
        if (glm::length(turned) > kTiny) self->SetForward(turned);
    }
    // Applied at rest too, so the last 0.1 also closes. At rate 0.2 a gap of 1 becomes 0.8, then
    // 0.64, per update whatever the frame time.
    self->SetPosition(p + d * Engine::Mathf::Clamp01(positionFollowRate));
}

void CompanionController::PlayResultMotion(Engine::Transform*, std::function<void()> onCompleted) {
    compositeDisposable.Clear();
    SetAnimeState(AnimeState::Idle, true);
    if (onCompleted) onCompleted();
}

bool CompanionController::CarriesStack() const {
    const ItemStockController* stock = itemStock.Get();
    return stock && stock->transform()->IsChildOf(transform());
}

void CompanionController::ShowState(bool walking, bool force) {
    const bool shown = CarriesStack();
    if (Engine::GameObject* c = carrier.Get(); c && c->activeSelf() != shown) c->SetActive(shown);
    // `shown` is true only with a stock present, which makes this dereference valid.
    const bool carrying = shown && !itemStock->IsEmpty();
    // Walking with items gives 1 + 2 = 3, CarryWalk; the sum cannot reach Sit.
    SetAnimeState(static_cast<AnimeState>((walking ? 1 : 0) + (carrying ? 2 : 0)), force);
}

void CompanionController::SetAnimeState(AnimeState state, bool force) {
    if (!force && state == animeState) return;
    animeState = state;
    if (Engine::Animator* a = anime.Get()) a->SetInteger("State", static_cast<int>(state));
}

}  // namespace Tarn
