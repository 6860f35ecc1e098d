#include "tarn/game/gimmicks/GimmickGoldController.h"

#include <limits>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/gimmicks/GoldWorkerController.h"
#include "tarn/game/gimmicks/HelicopterController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

namespace {
constexpr std::int32_t Unlimited = std::numeric_limits<std::int32_t>::max();

// The energy import is ready for a flight when its last bill has been counted. An import whose
// bills were taken over from the previous level can be full without having been completed by a
// bill (the next level needing fewer bills); it would then never take another bill, so it counts
// as ready as well.
bool IsEnergyReady(const ItemImportModel* energy) {
    if (!energy) return false;
    if (energy->IsCompleted()) return true;
    if (!energy->CheckIsMax()) return false;
    for (const auto& item : energy->Items())
        if (item && item->Max() > 0) return true;
    return false;
}
}  // namespace

GimmickGoldController::GimmickGoldController() : dropItemStockModel(std::make_shared<ItemStockModel>(false)) {}

std::vector<GoldWorkerController*> GimmickGoldController::WorkerList() const {
    std::vector<GoldWorkerController*> out;
    for (const auto& w : workerList)
        if (GoldWorkerController* p = w.Get()) out.push_back(p);
    return out;
}

void GimmickGoldController::Initialize(std::shared_ptr<GimmickModel> newModel) {
    stateDisposable.Clear();
    GimmickControllerBase::Initialize(std::move(newModel));
    if (!model) return;

    if (ItemImportController* energy = energyItemImport.Get()) energy->gameObject()->SetActive(false);
    if (ItemStockController* pile = itemStock.Get()) pile->Initialize(model->ItemStock(), true);
    if (HelicopterController* h = helicopter.Get()) h->Initialize(dropItemStock.Get(), dropPoint.Get());
    dropItemStockModel->SetNewItem(std::make_shared<ItemModel>(model->ProduceItemType(), 0, Unlimited));
    if (ItemStockController* drop = dropItemStock.Get()) drop->Initialize(dropItemStockModel, false);

    std::weak_ptr<GimmickModel> weak = model;
    Engine::Ref<GimmickGoldController> self(this);

    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->Level() : 0;
    }).Subscribe([self](const std::int32_t& level) {
        GimmickGoldController* c = self.Get();
        if (!c || level <= 0) return;
        if (level == 1) {
            if (ItemImportController* energy = c->energyItemImport.Get()) energy->gameObject()->SetActive(true);
            c->ChangeState(GimmickGoldState::Idle);
        }
        c->CreateWorker();
    }).AddTo(BindingDisposable());

    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->EnergyItemImport() : std::shared_ptr<ItemImportModel>();
    }).Subscribe([self](const std::shared_ptr<ItemImportModel>& energy) {
        GimmickGoldController* c = self.Get();
        if (!c) return;
        if (ItemImportController* point = c->energyItemImport.Get()) point->Initialize(energy, true, 0);
    }).AddTo(BindingDisposable());
}

void GimmickGoldController::ChangeState(GimmickGoldState state) {
    stateDisposable.Clear();
    Engine::Ref<GimmickGoldController> self(this);
    switch (state) {
        case GimmickGoldState::Idle:
            PlayIdle([self] {
                if (GimmickGoldController* c = self.Get()) c->ChangeState(GimmickGoldState::Helicopter);
            });
            break;
        case GimmickGoldState::Helicopter:
            PlayHelicopter([self] {
                if (GimmickGoldController* c = self.Get()) c->ChangeState(GimmickGoldState::Idle);
            });
            break;
        case GimmickGoldState::Locked:
            break;
    }
}

void GimmickGoldController::PlayIdle(std::function<void()> onNext) {
    std::weak_ptr<GimmickModel> weak = model;
    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m && IsEnergyReady(m->EnergyItemImport().get());
    })
        .Where([](const bool& ready) { return ready; })
        .Take(1)
        .Subscribe([onNext](const bool&) { onNext(); })
        .AddTo(stateDisposable);
}

void GimmickGoldController::PlayHelicopter(std::function<void()> onNext) {
    if (!model) return;
    const GameConfig* config = GameConfig::Instance();
    const GimmickConfig::GoldConfig* gold = config ? config->Gimmick().GetGoldConfig(model->Level()) : nullptr;
    if (!gold) {
        Engine::Log::ErrorF("GimmickGoldController \"{}\": no gold configuration for level {}; no helicopter is sent",
                            gameObject()->Name(), model->Level());
        return;
    }
    ItemStockController* drop = dropItemStock.Get();
    if (drop) drop->UpdatePositions(gold->DropStockCount());
    if (const auto& energy = model->EnergyItemImport()) energy->SetStop(true);

    const std::int32_t type = model->ProduceItemType();
    // The drop pile counts every piece it is given. Its entry was made for the type produced at
    // set-up, which is none before the mine is built, and a type without an entry is counted
    // only up to a default slot size: pieces beyond it would lie at the drop point uncounted.
    dropItemStockModel->SetNewItem(std::make_shared<ItemModel>(type, 0, Unlimited));
    if (drop) drop->Add(ItemModel(type, gold->NeedEnergy(), gold->NeedEnergy()), false);
    if (HelicopterController* h = helicopter.Get()) h->Play();

    std::weak_ptr<GimmickModel> weak = model;
    Engine::Ref<HelicopterController> heli = helicopter;
    Engine::Ref<ItemStockController> pile = dropItemStock;
    Engine::ObserveEveryValueChanged(this, [heli, pile] {
        HelicopterController* h = heli.Get();
        ItemStockController* p = pile.Get();
        return (!h || h->IsIdle()) && (!p || p->IsEmpty());
    })
        .Where([](const bool& done) { return done; })
        .Take(1)
        .Subscribe([weak, onNext](const bool&) {
            if (auto m = weak.lock()) {
                if (const auto& energy = m->EnergyItemImport()) {
                    energy->SetStop(false);
                    energy->Clear();
                }
            }
            onNext();
        })
        .AddTo(stateDisposable);

    auto dropped = std::make_shared<bool>(false);
    Engine::Ref<GimmickGoldController> self(this);
    if (HelicopterController* h = helicopter.Get()) {
        h->OnDropAsObservable()
            .Subscribe([self, dropped](const Engine::Unit&) {
                *dropped = true;
                if (GimmickGoldController* c = self.Get()) c->CallWorkers();
            })
            .AddTo(stateDisposable);
    }

    // A worker walking home when the gold is set down is already on duty and is not called; once
    // it is home it waits for the next drop, which can only come after this gold has gone. If
    // every worker is home with gold still lying there, they are called again as after a drop.
    Engine::Rx::EveryUpdate()
        .Subscribe([self, dropped](const Engine::Unit&) {
            GimmickGoldController* c = self.Get();
            if (!c || !*dropped) return;
            ItemStockController* p = c->dropItemStock.Get();
            if (!p || p->IsEmpty()) return;
            for (const auto& w : c->workerList)
                if (w && w->IsActive()) return;
            c->CallWorkers();
        })
        .AddTo(stateDisposable);
}

void GimmickGoldController::CallWorkers() {
    int i = 0;
    for (const auto& ref : workerList) {
        GoldWorkerController* worker = ref.Get();
        if (!worker || worker->IsActive()) continue;
        if (i == 0) {
            worker->SetActive(true);
        } else {
            Engine::Ref<GoldWorkerController> later = ref;
            Engine::Rx::Timer(WorkerStartInterval * static_cast<float>(i))
                .Subscribe([later] {
                    if (GoldWorkerController* w = later.Get()) w->SetActive(true);
                })
                .AddTo(stateDisposable);
        }
        ++i;
    }
}

void GimmickGoldController::CreateWorker() {
    if (!workerTemplate) {
        Engine::Log::ErrorF("GimmickGoldController \"{}\": no worker template", gameObject()->Name());
        return;
    }
    auto* worker = Engine::Instantiate<GoldWorkerController>(*workerTemplate, transform());
    if (!worker) return;  // logged by Instantiate
    const std::size_t index = workerList.size();
    Engine::Transform* wait = nullptr;
    if (index < workerWaitPoints.size()) {
        wait = workerWaitPoints[index].Get();
    } else {
        Engine::Log::ErrorF("GimmickGoldController \"{}\": no wait point for worker {}; it shares the last one",
                            gameObject()->Name(), index + 1);
        if (!workerWaitPoints.empty()) wait = workerWaitPoints.back().Get();
    }
    worker->Init(dropItemStock.Get(), itemStock.Get(), workerPositionSetting, wait);
    ItemStockController* drop = dropItemStock.Get();
    if (drop && !drop->IsEmpty()) worker->SetActive(true);
    workerList.emplace_back(worker);
}

void GimmickGoldController::OnDestroy() {
    stateDisposable.Dispose();
    GimmickControllerBase::OnDestroy();
}

}  // namespace Tarn
