#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/game/gimmicks/DispChangeContoller.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/gimmicks/GimmickType.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

// An effect switched on for a while when its level is reached.
struct LevelEffectSetting {
    int Level = 0;
    Engine::Ref<Engine::GameObject> Effect;
    float Duration = 0;

    template <class V>
    void VisitFields(V& v) {
        v("Level", Level);
        v("Effect", Effect);
        v("Duration", Duration);
    }
};

// Where the import point sits at a level, and which of its colliders is live there.
struct ItemImportSetting {
    int Level = 0;
    Engine::Ref<Engine::Transform> Parent;
    int ColliderIndex = 0;

    template <class V>
    void VisitFields(V& v) {
        v("Level", Level);
        v("Parent", Parent);
        v("ColliderIndex", ColliderIndex);
    }
};

// A stage installation bound to its GimmickModel: shown once unlocked, its import point open while
// the level's condition is met, its look and level effects following the level, and a completed
// import turned into a level-up.
class GimmickControllerBase : public Engine::Component {
public:
    // The output pile, for gimmicks that have one.
    virtual ItemStockController* ItemStock() const { return nullptr; }
    // Binds the controller to `model`. Overrides call this first. Binding again replaces every
    // subscription of the previous binding.
    virtual void Initialize(std::shared_ptr<GimmickModel> model);

    // The model's type, after each completed import has levelled the model up.
    Engine::Observable<GimmickType> OnLevelupAsObservable() const { return levelupSubject.AsObservable(); }

    const std::shared_ptr<GimmickModel>& Model() const { return model; }
    ItemImportController* ItemImport() const { return itemImport.Get(); }
    void ChangeDisp(int level);

    DispChangeContoller* DispChange() const { return dispChange.Get(); }
    const std::vector<LevelEffectSetting>& LevelEffects() const { return levelEffects; }
    const std::vector<ItemImportSetting>& ItemImportSettings() const { return itemImportSettings; }
    int LevelupSEBorder() const { return levelupSEBorder; }

    void SetDispChange(DispChangeContoller* value) { dispChange = value; }
    void SetLevelEffects(std::vector<LevelEffectSetting> value) { levelEffects = std::move(value); }
    void SetItemImport(ItemImportController* value) { itemImport = value; }
    void SetItemImportSettings(std::vector<ItemImportSetting> value) { itemImportSettings = std::move(value); }
    void SetLevelupSEBorder(int value) { levelupSEBorder = value; }

    template <class V>
    void VisitFields(V& v) {
        v("dispChange", dispChange);
        v("levelEffects", levelEffects);
        v("itemImport", itemImport);
        v("itemImportSettings", itemImportSettings);
        v("levelupSEBorder", levelupSEBorder);
    }

protected:
    GimmickControllerBase() = default;
    void OnDestroy() override;

    // Subscriptions of the current binding, cleared when the controller is bound again.
    Engine::CompositeDisposable& BindingDisposable() { return bindingDisposable; }
    // Delays that run to their end whatever happens to the binding, and end with the component.
    Engine::CompositeDisposable& LifeDisposable() { return lifeDisposable; }

    std::shared_ptr<GimmickModel> model;
    Engine::Subject<GimmickType> levelupSubject;

private:
    void UpdateItemImport();
    void PlayLevelEffect(int level);
    void OnImportCompleted();

    Engine::Ref<DispChangeContoller> dispChange;
    std::vector<LevelEffectSetting> levelEffects;
    Engine::Ref<ItemImportController> itemImport;
    std::vector<ItemImportSetting> itemImportSettings;
    int levelupSEBorder = 1;

    Engine::CompositeDisposable bindingDisposable;
    Engine::CompositeDisposable lifeDisposable;
    Engine::Disposable levelPulse;
    Engine::Disposable rise;
};

}  // namespace Tarn
