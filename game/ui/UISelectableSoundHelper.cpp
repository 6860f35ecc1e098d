/*
 * Turns pointer clicks into a sound by way of a click stream that other code can subscribe to as
 * well. Awake finds the control, Start subscribes the sound behind the Counts filter, and
 * OnPointerClick feeds the stream.
 */
#include "tarn/game/ui/UISelectableSoundHelper.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

Engine::Observable<Engine::Unit> UISelectableSoundHelper::OnPointerClickAsObservable() {
    // Made on first request; until then OnPointerClick has nobody to tell and drops the click.
    if (!clickSubject) clickSubject = std::make_unique<Engine::Subject<Engine::Unit>>();
    return clickSubject->AsObservable();
}

void UISelectableSoundHelper::OnPointerClick() {
    if (clickSubject) clickSubject->OnNext();
}

void UISelectableSoundHelper::Awake() {
    control = gameObject()->GetComponent<ISelectableControl>();
    selectable = gameObject()->GetComponent<Engine::UI::Selectable>();
    if (!control && !selectable) Engine::Log::WarningF("UISelectableSoundHelper on {}: no selectable control on the object", gameObject()->Name());
}

bool UISelectableSoundHelper::Counts() const {
    if (disableCall) return false;
    // The toolkit's control decides alone when there is one. With neither kind found, clicks still
    // count.
    if (auto* s = selectable.Get()) return s->IsInteractable();
    return !control || (control->IsInteractable() && control->IsControlEnabled());
}

void UISelectableSoundHelper::Start() {
    clickSubscription = OnPointerClickAsObservable()
                            .Where([this](const Engine::Unit&) { return Counts(); })
                            .Subscribe([this](const Engine::Unit&) {
                                // No name configured: nothing to load, and asking would only log a failure.
                                SoundManager* sound = SoundManager::Instance();
                                if (sound && !seName.empty()) sound->PlaySE(seName, false, volume, 1.f, false);
                                // Only a click that passed Counts gets here, so clicks on a
                                // disabled control do not use up the single sound.
                                if (isTakeOne) clickSubscription.Dispose();
                            });
    AddDisposable(clickSubscription);
}

void UISelectableSoundHelper::OnDestroy() {
    // Tells outside subscribers that no more clicks will come.
    if (clickSubject) clickSubject->OnCompleted();
}

}  // namespace Tarn
