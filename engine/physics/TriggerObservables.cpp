/*
 * Gives an object's trigger callbacks as streams; the three functions differ only in the lambda
 * that tells Stream which of the relay's streams to return.
 */
#include "tarn/engine/physics/TriggerObservables.h"

namespace Engine {

namespace {
template <class Pick>
Observable<Collider*> Stream(GameObject* go, Pick pick) {
    if (!go || !go->IsAlive() || go->IsPendingDestroy()) return Rx::Empty<Collider*>();
    auto* relay = go->GetComponent<TriggerEventRelay>();
    // Later calls find this relay, so subscribers to one object share its subjects.
    if (!relay) relay = go->AddComponent<TriggerEventRelay>();
    return pick(*relay);
}
}  // namespace

Observable<Collider*> OnTriggerEnterAsObservable(GameObject* go) {
    return Stream(go, [](TriggerEventRelay& r) { return r.enter(); });
}
Observable<Collider*> OnTriggerStayAsObservable(GameObject* go) {
    return Stream(go, [](TriggerEventRelay& r) { return r.stay(); });
}
Observable<Collider*> OnTriggerExitAsObservable(GameObject* go) {
    return Stream(go, [](TriggerEventRelay& r) { return r.exit(); });
}

}  // namespace Engine
