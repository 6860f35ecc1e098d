#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Selectable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/EventSystem.h"
#include "tarn/game/ui/ISelectableControl.h"

namespace Tarn {

// Gives the selectable UI control on the same object a click sound.
class UISelectableSoundHelper : public Engine::Component, public Engine::UI::IPointerClickHandler {
public:
    // The clicks the UI system reports on this object.
    Engine::Observable<Engine::Unit> OnPointerClickAsObservable();
    // The UI system's pointer-click notification.
    void OnPointerClick();
    void OnPointerClick(Engine::UI::PointerEventData&) override { OnPointerClick(); }

    // True silences clicks.
    bool DisableCall() const { return disableCall; }
    void SetDisableCall(bool value) { disableCall = value; }

    float Volume() const { return volume; }
    void SetVolume(float value) { volume = value; }
    const std::string& SeName() const { return seName; }
    void SetSeName(std::string value) { seName = std::move(value); }
    bool IsTakeOne() const { return isTakeOne; }
    void SetIsTakeOne(bool value) { isTakeOne = value; }

    template <class V>
    void VisitFields(V& v) {
        v("volume", volume);
        v("seName", seName);
        v("isTakeOne", isTakeOne);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool Counts() const;

    float volume = 1.f;
    std::string seName;
    bool isTakeOne = false;  // sound only on the first click

    ISelectableControl* control = nullptr;
    Engine::Ref<Engine::UI::Selectable> selectable;  // the toolkit's control, when that is what it sits on
    bool disableCall = false;
    std::unique_ptr<Engine::Subject<Engine::Unit>> clickSubject;
    Engine::Disposable clickSubscription;
};

}  // namespace Tarn
