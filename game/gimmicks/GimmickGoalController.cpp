/*
 * Binds the goal's item piles to the model's import and plays the vehicle's departure. Initialize
 * pairs each wanted item with the pile at the same index and watches the item's quantity, so that
 * deliveries counted in the model turn up as pieces in the scene. PlayResultAnimation starts a
 * per-frame drive and two timers that run side by side without waiting for each other. The watches
 * are held by BindingDisposable, the drive and timers by LifeDisposable.
 */
#include "tarn/game/gimmicks/GimmickGoalController.h"

#include <cmath>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/ItemStockModel.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

void GimmickGoalController::Initialize(std::shared_ptr<GimmickModel> newModel) {
    GimmickControllerBase::Initialize(std::move(newModel));

    // All piles are hidden first, so that one with no wanted item at its index stays out of sight.
    for (auto& pile : itemStocks)
        if (ItemStockController* p = pile.Get()) p->gameObject()->SetActive(false);

    if (model && model->ItemImport()) {
        const auto& wanted = model->ItemImport()->Items();
        const int n = static_cast<int>(wanted.size());
        if (n > static_cast<int>(itemStocks.size()))
            Engine::Log::ErrorF("GimmickGoalController \"{}\": the stage wants {} kinds of item but the goal has {} "
                                "piles; the others are not shown",
                                gameObject()->Name(), n, itemStocks.size());
        for (int i = 0; i < n && i < static_cast<int>(itemStocks.size()); ++i) {
            ItemStockController* pile = itemStocks[i].Get();
            const std::shared_ptr<ItemModel>& item = wanted[i];
            if (!pile || !item) continue;
            auto stock = std::make_shared<ItemStockModel>(false);
            stock->SetNewItem(std::make_shared<ItemModel>(item->Type(), 0, item->Max()));
            pile->Initialize(stock, false);
            pile->gameObject()->SetActive(true);
            Engine::Vector3 p = pile->transform()->localPosition();
            // 0.375 is half of PileSpacing, and the two must change together to keep the row
            // centred. Three items give z = 0.75, 0 and -0.75. Since n counts the wanted items, a
            // skipped entry leaves a gap instead of shifting the rest.
            p.z = 0.375f * static_cast<float>(n - 1) - PileSpacing * static_cast<float>(i);
            pile->transform()->SetLocalPosition(p);

            std::weak_ptr<ItemModel> weakItem = item;
            Engine::Ref<ItemStockController> target(pile);
            const std::int32_t type = item->Type();
            Engine::ObserveEveryValueChanged(this, [weakItem] {
                auto it = weakItem.lock();
                return it ? it->Quantity() : 0;
            }).Subscribe([target, type](const std::int32_t& quantity) {
                // Zero means nothing has been delivered or the item is gone, so there is no piece
                // to add.
                if (quantity == 0) return;
                if (ItemStockController* p = target.Get()) p->Add(ItemModel(type, 1, 1), false);
            }).AddTo(BindingDisposable());
        }
    }

    if (Engine::GameObject* effect = resultEffect.Get()) effect->SetActive(false);
}

void GimmickGoalController::HideItemImport() {
    if (ItemImportController* import = ItemImport()) import->gameObject()->SetActive(false);
}

void GimmickGoalController::PlayResultAnimation(std::function<void()> onStopCamera, std::function<void()> onCompleted) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEName::CarStart, false, -1.f, 1.f, false);
    if (Engine::GameObject* effect = resultEffect.Get()) effect->SetActive(true);
    if (Engine::Animator* a = anime.Get()) a->SetTrigger(StartTrigger);

    // Without a GameConfig the default-built GoalConfig supplies the acceleration and both times.
    GimmickConfig::GoalConfig goal;
    if (const GameConfig* config = GameConfig::Instance()) goal = config->Gimmick().Goal();

    Engine::Vector3 direction(0, 0, 0);
    if (Engine::Transform* target = resultMoveTarget.Get()) {
        // The direction is taken once, at the start. The vehicle then follows a straight line and
        // is stopped by time, not by reaching the target.
        Engine::Vector3 d = target->position() - transform()->position();
        float length = glm::length(d);
        // A target on the vehicle itself gives no direction: the vehicle stays put.
        if (length > 1e-6f) direction = d / length;
    } else {
        Engine::Log::ErrorF("GimmickGoalController \"{}\": no resultMoveTarget; the vehicle does not move",
                            gameObject()->Name());
    }

    struct Run {
        float speed = 0;
        float elapsed = 0;
        Engine::Disposable frames;
    };
    // Shared so that the frame callback can reach its own subscription and end it.
    auto run = std::make_shared<Run>();
    Engine::Ref<Engine::Transform> tr(transform());
    const float accel = goal.Accel();
    const float total = goal.TotalTime();
    run->frames = Engine::Rx::EveryUpdate().Subscribe([run, tr, direction, accel, total](const Engine::Unit&) {
        Engine::Transform* t = tr.Get();
        // Elapsed time is tested before the step, so the last step may overrun: with a total of 1
        // s and frames of 0.4 s, three steps run, up to 1.2 s.
        if (!t || run->elapsed >= total) {
            run->frames.Dispose();
            return;
        }
        const float dt = Engine::Time::deltaTime();
        // Moves with the speed from before this frame's increase, so the first frame stands still.
        // With an acceleration of 2 and frames of 0.5 s, the steps are 0, 0.5 and 1.
        t->SetPosition(t->position() + direction * run->speed * dt);
        run->speed += accel * dt;
        run->elapsed += dt;
    });
    run->frames.AddTo(LifeDisposable());

    Engine::Rx::Timer(goal.CameraStopTime())
        .Subscribe([onStopCamera] {
            if (onStopCamera) onStopCamera();
        })
        .AddTo(LifeDisposable());
    Engine::Rx::Timer(total)
        .Subscribe([onCompleted] {
            if (onCompleted) onCompleted();
        })
        .AddTo(LifeDisposable());
}

}  // namespace Tarn
