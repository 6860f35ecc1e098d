/*
 * Turns unlocking and level changes into runners, and runners into a speed offset on the machine's
 * model. Two value watches call AddPesron, which fills the next place in positionTransforms and
 * moves the import point one place further. Separately, UpdateSpeed counts the active runners
 * every frame and writes the offset, so runner creation never touches the offset itself.
 */
#include "tarn/game/gimmicks/GimmickRunningMachineController.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/stage/ItemImportController.h"

namespace Tarn {

std::vector<RunningPersonController*> GimmickRunningMachineController::PesronList() const {
    std::vector<RunningPersonController*> out;
    // References that no longer resolve are skipped, so the result can be shorter than pesronList
    // and its indices need not match the treadmill places.
    for (const auto& p : pesronList)
        if (RunningPersonController* r = p.Get()) out.push_back(r);
    return out;
}

int GimmickRunningMachineController::RunningCount() const {
    int count = 0;
    for (const auto& p : pesronList)
        if (p && p->IsActive()) ++count;
    return count;
}

void GimmickRunningMachineController::Initialize(std::shared_ptr<GimmickModel> newModel) {
    GimmickControllerBase::Initialize(std::move(newModel));
    if (!model) return;

    std::weak_ptr<GimmickModel> weak = model;
    Engine::Ref<GimmickRunningMachineController> self(this);

    // A vanished model reads as locked and so brings no runner. Take(1) comes after the filter, so
    // it counts unlocks, not reports, and a machine that is locked and unlocked again gets no
    // second first runner.
    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->IsLocked() : true;
    })
        .Where([](const bool& locked) { return !locked; })
        .Take(1)
        .Subscribe([self](const bool&) {
            if (GimmickRunningMachineController* c = self.Get()) c->AddPesron(RunningPersonState::Appear);
        })
        .AddTo(BindingDisposable());

    // Skip(1) drops the level found at binding. After that, one reported change adds one runner
    // whatever its size: going straight from 1 to 3 adds one.
    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->Level() : 0;
    })
        .Skip(1)
        .Subscribe([self](const std::int32_t&) {
            if (GimmickRunningMachineController* c = self.Get()) c->AddPesron(RunningPersonState::Appear);
        })
        .AddTo(BindingDisposable());

    const GameConfig* config = GameConfig::Instance();
    const GimmickConfig::RunningMachineConfig* entry =
        config ? config->Gimmick().GetRunningMachineConfig(model->Id()) : nullptr;
    speedOffset = entry ? entry->SpeedOffset() : 0.f;
    if (!entry)
        Engine::Log::ErrorF("GimmickRunningMachineController \"{}\": no running machine configuration for id {}; "
                            "its runners give no bonus",
                            gameObject()->Name(), model->Id());

    // Writes the offset right away, so readers need not wait for the first frame tick.
    UpdateSpeed();
    Engine::Rx::EveryUpdate()
        .Subscribe([self](const Engine::Unit&) {
            if (GimmickRunningMachineController* c = self.Get()) c->UpdateSpeed();
        })
        .AddTo(BindingDisposable());
}

void GimmickRunningMachineController::UpdateSpeed() {
    if (!model) return;
    const int count = RunningCount();
    // With an offset of 0.5 per runner and three active runners the model gets 1.5; with none it
    // gets 0 and the animation stops.
    model->SetSpeedOffset(speedOffset * static_cast<float>(count));
    if (Engine::Animator* a = anime.Get()) a->SetSpeed(count > 0 ? 1.f : 0.f);
}

void GimmickRunningMachineController::AddPesron(RunningPersonState state) {
    // The list size doubles as the index of the next place: with two runners k is 2, the third
    // place. Entries are not removed here, so a place is not handed out twice.
    const std::size_t k = pesronList.size();
    if (k >= positionTransforms.size() || !positionTransforms[k]) {
        Engine::Log::ErrorF("GimmickRunningMachineController \"{}\": no treadmill place {} for another runner",
                            gameObject()->Name(), k);
        return;
    }
    if (!runnngPesronTemplate) {
        Engine::Log::ErrorF("GimmickRunningMachineController \"{}\": no runner template", gameObject()->Name());
        return;
    }
    auto* person = Engine::Instantiate<RunningPersonController>(*runnngPesronTemplate, transform());
    if (!person) return;  // logged by Instantiate
    person->Initialize(state, appearPositionTr.Get(), positionTransforms[k].Get());
    pesronList.emplace_back(person);

    // At the top level no further place is needed; returning here leaves the import point where it
    // is and avoids the error below.
    if (model && model->IsLevelMax()) return;
    ItemImportController* import = ItemImport();
    if (!import) return;
    if (k + 1 < positionTransforms.size() && positionTransforms[k + 1]) {
        import->transform()->SetPosition(positionTransforms[k + 1]->position());
    } else {
        Engine::Log::ErrorF("GimmickRunningMachineController \"{}\": no treadmill place {} for the import point",
                            gameObject()->Name(), k + 1);
    }
}

}  // namespace Tarn
