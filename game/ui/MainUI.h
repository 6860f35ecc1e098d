#pragma once
#include <memory>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {

class GuideArrow;
class TutorialGuide;
class PlayerModel;
class ProgressUI;
class StageController;

// The in-game UI: a floating list over every gimmick's import point with what it still wants, a
// marker over every full produce pile, and the row of what the player carries. It reads the
// stage's models and never changes them.
class MainUI : public Engine::Component {
public:
    void Initialize(Engine::Camera* mainCamera, Engine::Camera* uiCamera);

    // Builds the UI of a freshly set-up stage (the previous stage's lists and markers go) and
    // returns the subscription that keeps `player`'s row up to date; the caller ends it when the
    // stage's play ends.
    Engine::Disposable StartGame(StageController* stage, std::shared_ptr<const PlayerModel> player);

    // Rebuilds the player's row from `stock` whenever it gains or loses a kind (StartGame does
    // this for the current player).
    Engine::Disposable ObservePlayerItems(std::shared_ptr<const ItemStockModel> stock);

    // Shows the stage number and fills the bar with what the stage's goal has received so far.
    void ShowProgress(StageController* stage);
    ProgressUI* Progress() const { return progressUI.Get(); }
    // The pointer to the next useful place (made at the first StartGame).
    GuideArrow* Guide() const { return guide.Get(); }
    // The first minute's hints (made at the first StartGame).
    TutorialGuide* Tutorial() const { return tutorial.Get(); }

    Engine::Camera* MainCamera() const { return mainCamera.Get(); }
    Engine::Camera* UiCamera() const { return uiCamera.Get(); }
    Engine::Transform* PlayerItemRoot() const { return playerItemRoot.Get(); }
    Engine::Transform* ImportItemListRoot() const { return importItemListRoot.Get(); }
    Engine::Transform* ItemStockUIRoot() const { return itemStockUIRoot.Get(); }
    // The ghosts of locked installations (made at the first StartGame).
    Engine::RectTransform* LockedGimmickRoot() const { return lockedRoot.Get(); }

    template <class V>
    void VisitFields(V& v) {
        v("playerItemRoot", playerItemRoot);
        v("playerItemTemplate", playerItemTemplate);
        v("importItemListRoot", importItemListRoot);
        v("importItemListTemplate", importItemListTemplate);
        v("importItemListLevelupTemplate", importItemListLevelupTemplate);
        v("itemStockUIRoot", itemStockUIRoot);
        v("itemStockUITemplate", itemStockUITemplate);
        v("mainCamera", mainCamera);
        v("uiCamera", uiCamera);
        v("progressUI", progressUI);
    }

private:
    Engine::Ref<Engine::Transform> playerItemRoot;
    std::shared_ptr<Engine::Template> playerItemTemplate;
    Engine::Ref<Engine::Transform> importItemListRoot;
    std::shared_ptr<Engine::Template> importItemListTemplate;
    std::shared_ptr<Engine::Template> importItemListLevelupTemplate;
    Engine::Ref<Engine::Transform> itemStockUIRoot;
    std::shared_ptr<Engine::Template> itemStockUITemplate;
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<ProgressUI> progressUI;
    Engine::Disposable progressWatch;
    Engine::Disposable heroAvoid;
    Engine::Ref<GuideArrow> guide;
    Engine::Ref<TutorialGuide> tutorial;
    GuideArrow* MakeGuide();
    Engine::Ref<Engine::RectTransform> lockedRoot;
    Engine::RectTransform* MakeLockedRoot();
    // World units from the hero's feet to the top of his head.
    static constexpr float HeroHeight = 1.7f;
};

}  // namespace Tarn
