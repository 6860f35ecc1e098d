/*
 * Carries the gold pile to the drop point in one animated flight. Play hangs the pile on the
 * helicopter and starts the main animation; its PutGoldEvent calls OnPutGold, which slides the
 * pile to the drop point and then signals onDropSubject. The end of the animation calls EndFlight,
 * which silences and hides the helicopter. Initialize must run before Play, since it supplies the
 * pile, the drop point and the event receiver.
 */
#include "tarn/game/gimmicks/HelicopterController.h"

#include <memory>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

using Engine::Vector3;

void HelicopterController::Initialize(ItemStockController* pile, Engine::Transform* point) {
    itemStock = pile;
    dropPoint = point;
    // A repeated call swaps the pile and drop point but keeps the receiver, as a second one would
    // run OnPutGold twice per event.
    if (!eventReceiver) {
        if (Engine::Animator* a = anime.Get()) {
            Engine::Ref<HelicopterController> self(this);
            eventReceiver = a->AddEventReceiver(PutGoldEvent, [self] {
                if (HelicopterController* h = self.Get()) h->OnPutGold();
            });
            eventReceiver.AddTo(this);
        }
    }
    gameObject()->SetActive(false);
}

void HelicopterController::Play() {
    gameObject()->SetActive(true);
    // Reset for each flight, so that EndFlight can tell whether this flight has set its gold down.
    isPut = false;
    if (ItemStockController* pile = itemStock.Get()) {
        Engine::Transform* hang = itemStockPosition.Get() ? itemStockPosition.Get() : transform();
        Engine::Transform* t = pile->transform();
        t->SetParent(hang, false);
        t->SetLocalPosition(Vector3(0, 0, 0));
        t->SetLocalRotation(Engine::Euler(0, 90, 0));
    }
    isIdle = false;
    isFlying = true;
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySE(SEName::Helicopter, false, -1.f, 1.f, false);

    Engine::Animator* a = anime.Get();
    if (!a || !a->HasState(0, Engine::Animator::StringToHash(MainState))) {
        Engine::Log::ErrorF("HelicopterController \"{}\": no animator with a state \"{}\" on layer 0; the flight ends at once",
                            gameObject()->Name(), MainState);
        // This path still sets the gold down, because isPut is false here.
        EndFlight();
        return;
    }
    Engine::Ref<HelicopterController> self(this);
    // Subscribed before the state is played, so its end cannot be missed.
    flight.Set(a->OnStateEndedAsObservable()
                   .Where([](const Engine::AnimatorStateEvent& e) { return e.layer == 0 && e.stateName == MainState; })
                   .Take(1)
                   .Subscribe([self](const Engine::AnimatorStateEvent&) {
                       if (HelicopterController* h = self.Get()) h->EndFlight();
                   }));
    a->Play(MainState, 0, 0.f);
}

void HelicopterController::EndFlight() {
    flight.Set(Engine::Disposable());
    if (!isPut) {
        // Gold must never leave with the helicopter: a flight animation without its set-down
        // event still leaves the pile at the drop point.
        Engine::Log::ErrorF("HelicopterController \"{}\": the flight ended without \"{}\"; the gold is set down now",
                            gameObject()->Name(), PutGoldEvent);
        // Must happen before the object is deactivated below, while the pile is still its child;
        // otherwise the pile would be hidden along with it.
        OnPutGold();
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->StopSE(SEName::Helicopter);
    isFlying = false;
    isIdle = true;
    gameObject()->SetActive(false);
}

void HelicopterController::OnPutGold() {
    isPut = true;
    ItemStockController* pile = itemStock.Get();
    if (!pile) {
        // With no pile to slide, listeners are told at once, so they are not left waiting.
        onDropSubject.OnNext(Engine::Unit{});
        return;
    }
    Engine::Transform* t = pile->transform();
    t->SetParent(dropPoint.Get(), true);
    // The pile kept its world place when it changed parent, so this is its offset from the drop
    // point, and the slide runs from here to zero.
    const Vector3 from = t->localPosition();
    auto elapsed = std::make_shared<float>(0.f);
    Engine::Ref<HelicopterController> self(this);
    Engine::Ref<Engine::Transform> moved(t);
    auto finish = std::make_shared<Engine::Disposable>();
    *finish = Engine::Rx::EveryUpdate().Subscribe([self, moved, from, elapsed, finish](const Engine::Unit&) {
        HelicopterController* h = self.Get();
        Engine::Transform* target = moved.Get();
        if (!h || !target) {
            finish->Dispose();
            return;
        }
        *elapsed += Engine::Time::deltaTime();
        // A quarter of the way through SetDownDuration, a start of (0, 4, 0) has come down to (0,
        // 3, 0).
        const float progress = *elapsed / SetDownDuration;
        if (progress < 1.f) {
            target->SetLocalPosition(from + (Vector3(0, 0, 0) - from) * progress);
            return;
        }
        // Frames rarely end exactly on the duration, so the last step sets zero outright. The
        // subscription then ends before the signal, which keeps it to one signal per set-down.
        target->SetLocalPosition(Vector3(0, 0, 0));
        finish->Dispose();
        h->onDropSubject.OnNext(Engine::Unit{});
    });
    setDown.Set(*finish);
}

void HelicopterController::OnDestroy() {
    flight.Dispose();
    setDown.Dispose();
    // Destroyed in mid-flight, the helicopter never reaches EndFlight, so its sound has to be
    // stopped here.
    if (isFlying)
        if (SoundManager* sound = SoundManager::Instance()) sound->StopSE(SEName::Helicopter);
}

}  // namespace Tarn
