#pragma once
#include <memory>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"

namespace Tarn {

class OkPopup;
class YesNoPopup;

// Opens message popups in a layer that lives for the whole run.
class PopupManager : public Engine::Component {
public:
    // The template of the layer in the built-in resources folder.
    static constexpr const char* TemplateName = "PopupManager";

    // The layer, made from its template on first use and kept across scene loads; null (logged)
    // when the template cannot be loaded, so a later access tries again.
    static PopupManager* Instance();

    // Each call opens a new popup of that kind in the layer (with the template's own placement);
    // null (logged) when the layer has no holder or template for it.
    Tarn::OkPopup* OkPopup();
    Tarn::YesNoPopup* YesNoPopup();
    // Closes every open popup at once, without their ClosedEvent.
    void DeleteAll();

    Engine::Transform* PopupHolder() const { return popupHolderTr.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("popupHolderTr", popupHolderTr);
        v("okPopupTemplate", okPopupTemplate);
        v("yesNoPopupTemplate", yesNoPopupTemplate);
    }

private:
    template <class T>
    T* Open(const std::shared_ptr<Engine::Template>& popupTemplate, const char* kind);

    Engine::Ref<Engine::Transform> popupHolderTr;
    std::shared_ptr<Engine::Template> okPopupTemplate;
    std::shared_ptr<Engine::Template> yesNoPopupTemplate;
};

}  // namespace Tarn
