/*
 * Keeps one popup layer and opens message popups under its holder. Instance makes the layer when
 * none is registered and marks it to survive scene loads. OkPopup and YesNoPopup both go through
 * Open, which instantiates the matching template anew on each call, and DeleteAll empties the
 * holder.
 */
#include "tarn/game/ui/PopupManager.h"

#include "tarn/engine/content/Resources.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/YesNoPopup.h"

namespace Tarn {

namespace {
Engine::Ref<PopupManager>& Registered() {
    static Engine::Ref<PopupManager> instance;
    return instance;
}
}  // namespace

PopupManager* PopupManager::Instance() {
    if (PopupManager* existing = Registered().Get()) return existing;
    auto layer = Engine::Resources::Load<Engine::Template>(TemplateName);
    if (!layer) return nullptr;
    auto* manager = Engine::Instantiate<PopupManager>(*layer);
    if (!manager) return nullptr;
    Engine::DontDestroyOnLoad(manager->gameObject());
    // Stored last, so a failed load or instantiation leaves nothing registered and the next call
    // starts over.
    Registered() = manager;
    return manager;
}

template <class T>
T* PopupManager::Open(const std::shared_ptr<Engine::Template>& popupTemplate, const char* kind) {
    Engine::Transform* holder = popupHolderTr.Get();
    if (!holder || !popupTemplate) {
        Engine::Log::ErrorF("PopupManager: cannot open {}: {} is not set", kind,
                            holder ? "its template" : "popupHolderTr");
        return nullptr;
    }
    return Engine::Instantiate<T>(*popupTemplate, holder);
}

// The Tarn:: prefix is needed because inside this class OkPopup names the method, which hides the
// type.
Tarn::OkPopup* PopupManager::OkPopup() {
    return Open<Tarn::OkPopup>(okPopupTemplate, "an OkPopup");
}

Tarn::YesNoPopup* PopupManager::YesNoPopup() {
    return Open<Tarn::YesNoPopup>(yesNoPopupTemplate, "a YesNoPopup");
}

void PopupManager::DeleteAll() {
    Engine::Transform* holder = popupHolderTr.Get();
    if (!holder) return;
    // Counts down so that the indexes still to visit hold even if a destroyed child leaves the
    // list at once.
    for (int i = holder->childCount() - 1; i >= 0; --i) {
        Engine::GameObject* child = holder->GetChild(i)->gameObject();
        // Closed without their handlers: nobody is told about popups swept away together.
        if (auto* popup = child->GetComponent<BasePopup>()) popup->SetClosedEvent(nullptr);
        Engine::Destroy(child);
    }
}

}  // namespace Tarn
