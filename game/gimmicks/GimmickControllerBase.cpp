/*
 * Keeps a stage installation in step with its model by watching the model's values and reacting
 * when one changes. Initialize sets up the watches for lock, condition, import and level. A
 * completed import raises the model's level in OnImportCompleted, and the level watch then
 * switches the look and plays the effect. A new condition state or import object sets up the
 * import point again through UpdateItemImport, which reads what it needs from the model.
 */
#include "tarn/game/gimmicks/GimmickControllerBase.h"

#include "tarn/engine/render/ParticlePool.h"

#include "tarn/game/stage/RiseIntoPlace.h"
#include "tarn/game/stage/ScalePulse.h"

#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

void GimmickControllerBase::Initialize(std::shared_ptr<GimmickModel> newModel) {
    // The old watches end before the model is swapped, so passing null leaves the controller
    // unbound.
    bindingDisposable.Clear();
    model = std::move(newModel);
    if (!model) return;

    // The watches read the model through a weak handle: the stage model is replaced at the next
    // stage set-up, a frame before this controller is destroyed with its stage.
    std::weak_ptr<GimmickModel> weak = model;
    Engine::Ref<GimmickControllerBase> self(this);

    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->IsLocked() : true;
    }).Subscribe([self, seenLocked = std::make_shared<bool>(false)](const bool& locked) {
        GimmickControllerBase* c = self.Get();
        if (!c || !c->model) return;
        c->gameObject()->SetActive(!locked);
        // Unlocking does not change the level, so the level watch below would not start this
        // effect.
        if (!locked) c->PlayLevelEffect(c->model->Level());
        // One that opens while the player looks comes up out of the ground; one open from the
        // start simply stands there.
        if (!locked && *seenLocked) {
            c->rise.Dispose();
            c->rise = RiseIntoPlace::Play(c->transform(), c->transform()->localPosition());
            c->AddDisposable(c->rise);
        }
        // The flag lasts for the whole binding, so each unlock that follows a locked state plays
        // the rise.
        if (locked) *seenLocked = true;
    }).AddTo(bindingDisposable);

    // A missing model or condition reads as not met, which keeps the import point locked.
    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m && m->Condition() && m->Condition()->IsCompleted();
    }).Subscribe([self](const bool&) {
        if (GimmickControllerBase* c = self.Get()) c->UpdateItemImport();
    }).AddTo(bindingDisposable);

    // The watched value is the pointer, so progress inside one import object does not arrive here;
    // a replaced object does.
    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->ItemImport() : std::shared_ptr<ItemImportModel>();
    }).Subscribe([self](const std::shared_ptr<ItemImportModel>&) {
        if (GimmickControllerBase* c = self.Get()) c->UpdateItemImport();
    }).AddTo(bindingDisposable);

    if (ItemImportController* import = itemImport.Get()) {
        import->OnCompletedAsObservable()
            .Subscribe([self](const Engine::Unit&) {
                if (GimmickControllerBase* c = self.Get()) c->OnImportCompleted();
            })
            .AddTo(bindingDisposable);
    }

    Engine::ObserveEveryValueChanged(this, [weak] {
        auto m = weak.lock();
        return m ? m->Level() : 0;
    }).Subscribe([self](const std::int32_t& level) {
        GimmickControllerBase* c = self.Get();
        if (!c) return;
        c->ChangeDisp(level);
        c->PlayLevelEffect(level);
    }).AddTo(bindingDisposable);
}

void GimmickControllerBase::OnImportCompleted() {
    if (!model) return;
    // The sound must be picked before Levelup changes the level. With the default border of 1, a
    // model at level 0 plays Build and one at level 1 or above plays Levelup.
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySE(model->Level() < levelupSEBorder ? SEName::Build : SEName::Levelup, false, -1.f, 1.f, false);
    model->Levelup();
    // The installation swells and settles as it changes, so the player sees what the payment did.
    levelPulse.Dispose();
    levelPulse = ScalePulse::Play(transform(), transform()->localScale(), 1.18f, 0.45f);
    AddDisposable(levelPulse);
    // Sent last, so subscribers find the model already levelled up.
    levelupSubject.OnNext(model->Type());
}

void GimmickControllerBase::UpdateItemImport() {
    ItemImportController* import = itemImport.Get();
    if (!import || !model) return;
    int colliderIndex = 0;
    // The first setting for the level wins. If none matches, the import point stays where it is
    // and uses collider 0; a match without a Parent also leaves it in place but still picks the
    // collider.
    for (const ItemImportSetting& s : itemImportSettings) {
        if (s.Level != model->Level()) continue;
        if (Engine::Transform* parent = s.Parent.Get()) {
            import->transform()->SetParent(parent, true);
            import->transform()->SetLocalPosition(Engine::Vector3(0, 0, 0));
        }
        colliderIndex = s.ColliderIndex;
        break;
    }
    const bool unlocked = model->Condition() && model->Condition()->IsCompleted();
    import->Initialize(model->ItemImport(), unlocked, colliderIndex);
}

void GimmickControllerBase::PlayLevelEffect(int level) {
    // The search ends at the first entry for the level, so a second entry for it is not played,
    // even when the first has no effect object.
    for (const LevelEffectSetting& s : levelEffects) {
        if (s.Level != level) continue;
        Engine::GameObject* effect = s.Effect.Get();
        if (!effect) return;
        Engine::ParticlePool::Replay(effect, s.Duration);
        return;
    }
}

void GimmickControllerBase::ChangeDisp(int level) {
    if (DispChangeContoller* d = dispChange.Get()) d->Change(level);
}

void GimmickControllerBase::OnDestroy() {
    // Binding again ends just the first group, so delays in the second one are stopped here.
    bindingDisposable.Dispose();
    lifeDisposable.Dispose();
}

}  // namespace Tarn
