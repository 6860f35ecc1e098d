/*
 * Runs a small shop in which state changes travel one way and clicks the other. A click on a view
 * button reaches the presenter's subscription, which calls the model; the model changes its counts
 * and pushes them through its subjects, and the presenter hands the new numbers to the view. Each
 * stream starts with the current value, so binding also fills the labels. The view has to be built
 * before it is bound, because binding writes to its labels and takes its buttons' click streams.
 */
#include "tarn/app/samples/ShopSample.h"

#include <fmt/format.h>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/render/Camera.h"

namespace Samples {

using Engine::Observable;

void ShopModel::Earn(int coins) {
    if (coins <= 0) return;
    coins_ += coins;
    coinsChanged_.OnNext(coins_);
}

// Both counts are changed before either subject fires, so a subscriber that reads the model back
// sees the finished purchase. From the starting 40 coins one potion leaves 10, and two rewards of
// 10 are then needed to reach the price of 30 again.
bool ShopModel::Buy() {
    if (!CanBuy()) return false;
    coins_ -= PotionPrice;
    ++potions_;
    coinsChanged_.OnNext(coins_);
    potionsChanged_.OnNext(potions_);
    return true;
}

namespace {
// The current value at once, then the subject's changes.
Observable<int> CurrentThenChanges(const int& value, const Engine::Subject<int>& changes) {
    // The value is read through this pointer at subscription time, not when the stream is made, so
    // a late subscriber gets the present count. The model must therefore outlive the stream.
    const int* v = &value;
    Observable<int> later = changes.AsObservable();
    return Observable<int>::Create([v, later](Engine::Observer<int> o) {
        if (o.onNext) o.onNext(*v);
        return later.Subscribe(o);
    });
}
}  // namespace

Observable<int> ShopModel::CoinsAsObservable() const { return CurrentThenChanges(coins_, coinsChanged_); }
Observable<int> ShopModel::PotionsAsObservable() const { return CurrentThenChanges(potions_, potionsChanged_); }

void ShopView::Build() {
    SamplePage page("Shop", "Model, view and presenter in three classes joined by reactive streams: the view "
                            "shows only what the presenter passes on from the model.",
                    Engine::FindObjectOfType<Engine::Camera>());
    coins_ = page.Label("", 34, 56);
    potions_ = page.Label("", 34, 56);
    page.Label(fmt::format("A potion costs {} coins.", ShopModel::PotionPrice), 24, 36)->SetColor(SamplePage::Muted);
    buy_ = page.Button("Buy a potion", {});
    earn_ = page.Button(fmt::format("Earn {} coins", ShopModel::Reward), {});
}

void ShopView::ShowCoins(int coins) {
    if (coins_) coins_->SetText(fmt::format("Coins: {}", coins));
}
void ShopView::ShowPotions(int potions) {
    if (potions_) potions_->SetText(fmt::format("Potions: {}", potions));
}
void ShopView::ShowCanBuy(bool canBuy) {
    if (buy_) buy_->SetInteractable(canBuy);
}
Observable<Engine::Unit> ShopView::OnBuyAsObservable() const { return buy_ ? buy_->OnClickAsObservable() : Observable<Engine::Unit>(); }
Observable<Engine::Unit> ShopView::OnEarnAsObservable() const { return earn_ ? earn_->OnClickAsObservable() : Observable<Engine::Unit>(); }

void ShopPresenter::Bind(std::shared_ptr<ShopModel> model, ShopView* view) {
    // The old subscriptions hold a raw pointer to the previous model, so they go before model_
    // lets go of it.
    subscriptions_.Clear();
    model_ = std::move(model);
    // The callbacks check this reference on each call, since the view can be destroyed before the
    // presenter.
    Engine::Ref<ShopView> v(view);
    ShopModel* m = model_.get();
    subscriptions_.Add(model_->CoinsAsObservable().Subscribe([v, m](const int& coins) {
        if (ShopView* view = v.Get()) {
            view->ShowCoins(coins);
            view->ShowCanBuy(m->CanBuy());
        }
    }));
    subscriptions_.Add(model_->PotionsAsObservable().Subscribe([v](const int& potions) {
        if (ShopView* view = v.Get()) view->ShowPotions(potions);
    }));
    subscriptions_.Add(view->OnBuyAsObservable().Subscribe([m](const Engine::Unit&) { m->Buy(); }));
    subscriptions_.Add(view->OnEarnAsObservable().Subscribe([m](const Engine::Unit&) { m->Earn(ShopModel::Reward); }));
}

void ShopSample::Start() {
    auto* view = gameObject()->AddComponent<ShopView>();
    view->Build();
    view_ = view;
    gameObject()->AddComponent<ShopPresenter>()->Bind(model_, view);
}

}  // namespace Samples
