#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/game/stage/GroundBody.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/gimmicks/GimmickType.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/level/StageModel.h"
#include "tarn/game/level/StageScenery.h"

namespace Tarn {

// The root of a stage template. The level designer places the scenery, the gimmicks, the stage's
// own pile and the player's root in the template; at stage set-up the controller binds each
// gimmick model to the gimmick placed for it and republishes their level-ups as one stream.
class StageController : public Engine::Component {
public:
    // Which gimmick model a placed gimmick shows: the model of the same Type and Id.
    class GimmickSetting {
    public:
        GimmickSetting() = default;
        explicit GimmickSetting(GimmickControllerBase* gimmick);

        GimmickType Type() const { return type; }
        std::int32_t Id() const { return id; }
        GimmickControllerBase* Gimmick() const { return gimmick.Get(); }
        void SetType(GimmickType newType, std::int32_t newId) {
            type = newType;
            id = newId;
        }

        template <class V>
        void VisitFields(V& v) {
            v("Type", type);
            v("Id", id);
            v("Gimmick", gimmick);
        }

    private:
        GimmickType type = GimmickType::Invalid;
        std::int32_t id = 0;
        Engine::Ref<GimmickControllerBase> gimmick;
    };

    // Binds the stage model: gimmicks, the stage pile (filled with GameConfig.Item.DefaultItemCount
    // bills), the goal. Called once per stage, right after the template is instantiated.
    void Initialize(std::shared_ptr<StageModel> model);

    // Each level-up of a bound gimmick, with its model; the stage's unlock conditions are tested
    // again right after each.
    Engine::Observable<std::shared_ptr<GimmickModel>> OnGimmickLevelupAsObservable() const {
        return gimmickLevelupSubject.AsObservable();
    }
    // The placed gimmicks, in settings order, bound or not (settings without a gimmick left out).
    std::vector<GimmickControllerBase*> Gimmicks() const;
    // The same into `out` (emptied first), for what asks every frame and keeps its list.
    void Gimmicks(std::vector<GimmickControllerBase*>& out) const;
    GimmickGoalController* Goal() const { return goal.Get(); }
    Engine::Transform* PlayerRoot() const { return playerRoot.Get(); }
    // The output piles of the gimmicks that have one, in gimmick order.
    std::vector<ItemStockController*> GetItemStocks() const;

    // The plot the player plays on, in world x (min.x … max.x) and z (min.y … max.y): the ground
    // the scenery lays out and fences. False before the scenery is built (or without scenery).
    bool PlotBounds(Engine::Vector2& min, Engine::Vector2& max) const;
    // The solid bodies of the installations and the vehicle, switched on or not.
    std::vector<GroundBody*> SolidBodies() const;

    const std::shared_ptr<StageModel>& Model() const { return model; }
    ItemStockController* DefaultItemStock() const { return defaultItemStock.Get(); }
    const std::vector<GimmickSetting>& GimmickSettings() const { return gimmickSettings; }

    // The plot a stage layout gives (and its ground); without one the scenery fits the plot
    // around the placed parts.
    void SetLayoutPlot(const SceneryRect& plot, std::string ground) {
        layoutPlot = plot;
        layoutGround = std::move(ground);
    }
    const std::optional<SceneryRect>& LayoutPlot() const { return layoutPlot; }
    const std::string& LayoutGround() const { return layoutGround; }

    void SetGimmickSettings(std::vector<GimmickSetting> value) { gimmickSettings = std::move(value); }
    void SetPlayerRoot(Engine::Transform* value) { playerRoot = value; }
    void SetDefaultItemStock(ItemStockController* value) { defaultItemStock = value; }

    template <class V>
    void VisitFields(V& v) {
        v("gimmickSettings", gimmickSettings);
        v("playerRoot", playerRoot);
        v("defaultItemStock", defaultItemStock);
    }

protected:
    void OnDestroy() override;

private:
    std::vector<GimmickSetting> gimmickSettings;
    Engine::Ref<Engine::Transform> playerRoot;
    Engine::Ref<ItemStockController> defaultItemStock;

    Engine::Ref<GimmickGoalController> goal;
    std::shared_ptr<StageModel> model;
    std::optional<SceneryRect> layoutPlot;
    std::string layoutGround;
    Engine::Subject<std::shared_ptr<GimmickModel>> gimmickLevelupSubject;
    Engine::CompositeDisposable bindingDisposable;
};

}  // namespace Tarn
