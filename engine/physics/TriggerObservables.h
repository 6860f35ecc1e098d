#pragma once
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"

namespace Engine {

// The trigger contacts of an object as streams of the other collider. The streams complete when
// the object is destroyed; on a null or destroyed object they complete at once.
Observable<Collider*> OnTriggerEnterAsObservable(GameObject* go);
Observable<Collider*> OnTriggerStayAsObservable(GameObject* go);
Observable<Collider*> OnTriggerExitAsObservable(GameObject* go);
// The same for the object of a component (a collider, say).
inline Observable<Collider*> OnTriggerEnterAsObservable(Component* c) { return OnTriggerEnterAsObservable(c ? c->gameObject() : nullptr); }
inline Observable<Collider*> OnTriggerStayAsObservable(Component* c) { return OnTriggerStayAsObservable(c ? c->gameObject() : nullptr); }
inline Observable<Collider*> OnTriggerExitAsObservable(Component* c) { return OnTriggerExitAsObservable(c ? c->gameObject() : nullptr); }

// The component behind those streams, added to the object on first use.
class TriggerEventRelay final : public Component {
public:
    ~TriggerEventRelay() override { CompleteAll(); }
    Observable<Collider*> enter() const { return enter_.AsObservable(); }
    Observable<Collider*> stay() const { return stay_.AsObservable(); }
    Observable<Collider*> exit() const { return exit_.AsObservable(); }

    void OnTriggerEnter(Collider& other) override { enter_.OnNext(&other); }
    void OnTriggerStay(Collider& other) override { stay_.OnNext(&other); }
    void OnTriggerExit(Collider& other) override { exit_.OnNext(&other); }

protected:
    void OnDestroy() override { CompleteAll(); }

private:
    void CompleteAll() {
        enter_.OnCompleted();
        stay_.OnCompleted();
        exit_.OnCompleted();
    }
    Subject<Collider*> enter_, stay_, exit_;
};

}  // namespace Engine
