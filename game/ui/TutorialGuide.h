#pragma once
#include <memory>

#include "tarn/engine/core/Bounds.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/stage/ItemStockModel.h"

namespace Tarn {

class PlayerController;
class StageController;

// The first minute of a fresh game: on stage 1, until the first build, an animated hand with
// "drag to move" until the player first moves, then a line that says what to do next (the guide
// arrow shows where). It reads GameModel::IsTutorialEnd and never writes it.
class TutorialGuide : public Engine::Component {
public:
    static constexpr const char* MoveText = "drag to move";
    static constexpr const char* PileText = "Pick up the cash";
    static constexpr const char* BuildText = "Build the cash press";

    enum class Step { Off = 0, Move = 1, Pile = 2, Build = 3 };

    // A guide under `parent` (a rectangle that fills the canvas), hidden.
    static TutorialGuide* Create(Engine::RectTransform* parent);

    // Shows the hints for `stage` when it is stage 1 and the hints are not done with.
    void Begin(StageController* stage, PlayerController* hero, std::shared_ptr<const ItemStockModel> carried,
               Engine::Camera* mainCamera, Engine::Camera* uiCamera);
    void Stop();

    Step CurrentStep() const { return step; }
    bool IsHandShown() const;
    // The hand and its caption.
    Engine::RectTransform* Hand() const { return hand.Get(); }
    Engine::UI::Text* HandText() const { return handText.Get(); }
    Engine::UI::Text* HintText() const { return hintText.Get(); }

    template <class V>
    void VisitFields(V&) {}

private:
    void Build();
    void Tick(float seconds);
    void Show(Step next);
    void PlaceHand();
    void MeasureHero();

    Engine::Ref<Engine::RectTransform> hand;      // the hand and its caption
    Engine::Ref<Engine::RectTransform> handImage;  // moves to and fro
    Engine::Ref<Engine::UI::Text> handText;
    Engine::Ref<Engine::RectTransform> hint;
    Engine::Ref<Engine::UI::Text> hintText;

    Engine::Ref<PlayerController> hero;
    Engine::Ref<Engine::Camera> mainCamera, uiCamera;
    std::shared_ptr<const ItemStockModel> carried;
    // What the hero draws, around his feet.
    Engine::Bounds heroBox;
    Step step = Step::Off;
    float elapsed = 0;
    Engine::Disposable ticks;
};

}  // namespace Tarn
