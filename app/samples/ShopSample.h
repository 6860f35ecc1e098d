#pragma once
#include <memory>
#include <string>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Text.h"

// Teaches: model-view-presenter with reactive streams. The model is a plain class that owns the
// state and says when it changes; the view is a component that draws and reports clicks and knows
// no model; the presenter is the only piece that knows both: it subscribes to the model's streams
// to update the view and to the view's clicks to call the model. Nothing else writes the model.
namespace Samples {

// A shop: coins to spend and potions bought with them.
class ShopModel {
public:
    static constexpr int PotionPrice = 30;
    static constexpr int Reward = 10;  // coins per "earn"

    int Coins() const { return coins_; }
    int Potions() const { return potions_; }
    bool CanBuy() const { return coins_ >= PotionPrice; }

    void Earn(int coins);
    // False (nothing changes) when the coins do not reach the price.
    bool Buy();

    // Each reports the current value at once, then every change.
    Engine::Observable<int> CoinsAsObservable() const;
    Engine::Observable<int> PotionsAsObservable() const;

private:
    int coins_ = 40;
    int potions_ = 0;
    Engine::Subject<int> coinsChanged_, potionsChanged_;
};

// Draws the shop and reports what the player presses.
class ShopView final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    void Build();
    void ShowCoins(int coins);
    void ShowPotions(int potions);
    void ShowCanBuy(bool canBuy);
    Engine::Observable<Engine::Unit> OnBuyAsObservable() const;
    Engine::Observable<Engine::Unit> OnEarnAsObservable() const;

    Engine::UI::Button* buyButton() const { return buy_.Get(); }
    Engine::UI::Button* earnButton() const { return earn_.Get(); }
    std::string coinsText() const { return coins_ ? coins_->text() : std::string(); }
    std::string potionsText() const { return potions_ ? potions_->text() : std::string(); }

private:
    Engine::Ref<Engine::UI::Button> buy_, earn_;
    Engine::Ref<Engine::UI::Text> coins_, potions_;
};

// Joins one model to one view for as long as it lives.
class ShopPresenter final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    void Bind(std::shared_ptr<ShopModel> model, ShopView* view);

protected:
    void OnDestroy() override { subscriptions_.Clear(); }

private:
    std::shared_ptr<ShopModel> model_;
    Engine::CompositeDisposable subscriptions_;
};

// The scene's root: makes the three and joins them.
class ShopSample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    ShopModel& model() { return *model_; }
    ShopView* view() const { return view_.Get(); }

protected:
    void Start() override;

private:
    std::shared_ptr<ShopModel> model_ = std::make_shared<ShopModel>();
    Engine::Ref<ShopView> view_;
};

}  // namespace Samples
