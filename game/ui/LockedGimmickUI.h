#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/gimmicks/GimmickModel.h"

namespace Tarn {

class GimmickControllerBase;

// While an installation is locked (and so not drawn) until another one is built or levelled, a
// ghost of its ground outline where it will stand, with a lock and what unlocks it.
class LockedGimmickUI : public Engine::Component {
public:
    // The ghost of `gimmick` under `parent` (a rectangle that fills the canvas).
    static LockedGimmickUI* Create(Engine::RectTransform* parent, GimmickControllerBase* gimmick,
                                   Engine::Camera* mainCamera, Engine::Camera* uiCamera);
    // What unlocks a gimmick with this condition ("" when nothing names it): "CASH PRESS",
    // "CASH PRESS LV 2".
    static std::string UnlockText(const GimmickConditionModel* condition);

    bool IsShown() const { return gameObject()->activeSelf(); }
    Engine::UI::Text* Caption() const { return caption.Get(); }
    Engine::RectTransform* Outline() const { return outline.Get(); }
    // The lock and the caption, placed as the floating labels are.
    Engine::RectTransform* Card() const { return card.Get(); }

    template <class V>
    void VisitFields(V&) {}

private:
    void PlaceOutline();

    Engine::Ref<GimmickControllerBase> gimmick;
    Engine::Ref<Engine::Camera> mainCamera, uiCamera;
    Engine::Ref<Engine::RectTransform> outline;
    Engine::Ref<Engine::RectTransform> card;
    Engine::Ref<Engine::UI::Text> caption;
    // Half the installation's footprint on the ground, measured once.
    float halfX = 1.2f, halfZ = 1.2f;
};

}  // namespace Tarn
