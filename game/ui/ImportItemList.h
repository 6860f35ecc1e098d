#pragma once
#include <functional>
#include <string>
#include <memory>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Component.h"
#include "tarn/game/gimmicks/GimmickType.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/stage/ItemImportModel.h"
#include "tarn/game/ui/ImportItemUIType.h"

namespace Tarn {

// The floating list over a gimmick's import point: one entry per wanted item kind. It follows its
// anchor on screen and grows a little while the player stands in the point.
class ImportItemList : public Engine::Component {
public:
    // Scale while the player stands in the import point, and otherwise.
    static constexpr float NearScale = 1.0f;
    static constexpr float FarScale = 0.8f;
    static constexpr float ScaleDuration = 0.2f;
    // The "+N" over a payment: big enough to read on a phone, gone after GainDuration seconds.
    static constexpr float GainFontSize = 44.f;
    static constexpr float GainWidth = 140.f;
    static constexpr float GainDuration = 0.6f;
    static inline const Engine::Color GainColour{0.2f, 0.62f, 0.25f, 1};
    // "BUILT!" or "LEVEL UP!" over an installation that just rose a level.
    static constexpr float LevelupFontSize = 56.f;
    static constexpr float LevelupDuration = 1.2f;
    static inline const Engine::Color LevelupColour{0.98f, 0.62f, 0.1f, 1};

    // The list of a gimmick's next level: shown while the gimmick's condition is met and its
    // import is not complete.
    void Initialize(std::shared_ptr<const GimmickModel> model, Engine::Camera* mainCamera, Engine::Camera* uiCamera,
                    Engine::Transform* gimmickRoot);
    // The list of the gold gimmick's energy: shown from level 1 on, except while the energy import
    // is stopped (a helicopter run).
    void InitializeForEnergy(std::shared_ptr<const GimmickModel> model, Engine::Camera* mainCamera,
                             Engine::Camera* uiCamera, Engine::Transform* gimmickRoot);

    // Replaces the entries with one per item of `model`.
    // The heading over what an installation wants: what it becomes when it is still unbuilt,
    // else the level the payment buys.
    static std::string Heading(GimmickType type, std::int32_t level);
    void WatchPayments(std::function<std::shared_ptr<const ItemImportModel>()> import);
    // Shows "+N" rising from the list for `n` items just paid.
    void PopGain(std::int32_t n);
    // Shows "BUILT!" (level 1) or "LEVEL UP!" over the list.
    void PopLevelup(std::int32_t level);

    void CreateList(std::shared_ptr<const ItemImportModel> model, ImportItemUIType type);
    void SetObservePosition(Engine::Camera* mainCamera, Engine::Camera* uiCamera, Engine::Transform* gimmickRoot);
    // Scales the list up while the player stands in `model`'s import point.
    void SetObserveScale(std::shared_ptr<const ItemImportModel> model);
    // The world point the list hangs over.
    Engine::Transform* Anchor() const { return anchor.Get(); }

    // The caption over the list (what the payment is for), when the template has one.
    Engine::UI::Text* HeaderText() const { return headerText.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("itemTemplate", itemTemplate);
        v("listRoot", listRoot);
        v("headerText", headerText);
    }

protected:
    void OnDestroy() override;

private:
    void ScaleTo(float end);
    void Pop(const char* name, const std::string& label, float fontSize, Engine::Color colour, float duration, float lift,
             bool onlyWithList);
    void SetShown(bool shown);

    std::shared_ptr<Engine::Template> itemTemplate;
    Engine::Ref<Engine::Transform> listRoot;
    Engine::Ref<Engine::UI::Text> headerText;  // optional: what the payment builds


    Engine::Disposable positionObserver;
    Engine::Ref<Engine::Transform> anchor;
    Engine::Disposable scaleObserver;
    Engine::Disposable scaleAnimation;
};

}  // namespace Tarn
