#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/ui/Sprite.h"

namespace Tarn {

// Drag input shaping (player movement).
class InputConfig {
public:
    float SwipeSpeed() const { return swipeSpeed_; }
    float SwipeAccel() const { return swipeAccel_; }
    float MaxSpeed() const { return maxSpeed_; }

    template <class V>
    void VisitFields(V& v) {
        v("SwipeSpeed", swipeSpeed_);
        v("SwipeAccel", swipeAccel_);
        v("MaxSpeed", maxSpeed_);
    }

private:
    float swipeSpeed_ = 0;
    float swipeAccel_ = 0;
    float maxSpeed_ = 0;
};

class PlayerConfig {
public:
    float ForwardAim() const { return forwardAim_; }
    std::int32_t MaxItemStock() const { return maxItemStock_; }
    // The debug menu changes it at run time.
    void SetMaxItemStock(std::int32_t value) { maxItemStock_ = value; }

    template <class V>
    void VisitFields(V& v) {
        v("ForwardAim", forwardAim_);
        v("MaxItemStock", maxItemStock_);
    }

private:
    float forwardAim_ = 0;
    std::int32_t maxItemStock_ = 0;
};

class ItemConfig {
public:
    // Presentation of one item type.
    class AssetConfig {
    public:
        std::int32_t Type() const { return type_; }
        // The icons shown in import lists (Icon01) and in the player's item list (Icon02).
        const std::shared_ptr<Engine::Sprite>& Icon01() const { return icon01_; }
        const std::shared_ptr<Engine::Sprite>& Icon02() const { return icon02_; }
        // The item's 3D object (a template whose root has an ItemController).
        const std::shared_ptr<Engine::Template>& Template() const { return template_; }

        template <class V>
        void VisitFields(V& v) {
            v("Type", type_);
            v("Icon01", icon01_);
            v("Icon02", icon02_);
            v("Template", template_);
        }

    private:
        std::int32_t type_ = 0;
        std::shared_ptr<Engine::Sprite> icon01_;
        std::shared_ptr<Engine::Sprite> icon02_;
        std::shared_ptr<Engine::Template> template_;
    };

    const std::vector<AssetConfig>& Assets() const { return assets_; }
    float MoveDelay() const { return moveDelay_; }
    float MoveDuration() const { return moveDuration_; }
    const Engine::Vector3& ItemSize() const { return itemSize_; }
    std::int32_t DefaultItemCount() const { return defaultItemCount_; }
    // The debug menu changes it at run time.
    void SetDefaultItemCount(std::int32_t value) { defaultItemCount_ = value; }

    // The first entry for the item type, or null.
    const AssetConfig* GetAsset(std::int32_t type) const;

    template <class V>
    void VisitFields(V& v) {
        v("Assets", assets_);
        v("MoveDelay", moveDelay_);
        v("MoveDuration", moveDuration_);
        v("ItemSize", itemSize_);
        v("DefaultItemCount", defaultItemCount_);
    }

private:
    std::vector<AssetConfig> assets_;
    float moveDelay_ = 0;
    float moveDuration_ = 0;
    Engine::Vector3 itemSize_{0, 0, 0};
    std::int32_t defaultItemCount_ = 0;
};

class GimmickConfig {
public:
    class GoldConfig {
    public:
        std::int32_t Level() const { return level_; }
        std::int32_t NeedEnergy() const { return needEnergy_; }
        std::int32_t DropStockCount() const { return dropStockCount_; }
        template <class V>
        void VisitFields(V& v) {
            v("Level", level_);
            v("NeedEnergy", needEnergy_);
            v("DropStockCount", dropStockCount_);
        }

    private:
        std::int32_t level_ = 0;
        std::int32_t needEnergy_ = 0;
        std::int32_t dropStockCount_ = 0;
    };

    class RunningMachineConfig {
    public:
        std::int32_t Id() const { return id_; }
        float SpeedOffset() const { return speedOffset_; }
        template <class V>
        void VisitFields(V& v) {
            v("Id", id_);
            v("SpeedOffset", speedOffset_);
        }

    private:
        std::int32_t id_ = 0;
        float speedOffset_ = 0;
    };

    class GoalConfig {
    public:
        float Accel() const { return accel_; }
        float CameraStopTime() const { return cameraStopTime_; }
        float TotalTime() const { return totalTime_; }
        template <class V>
        void VisitFields(V& v) {
            v("Accel", accel_);
            v("CameraStopTime", cameraStopTime_);
            v("TotalTime", totalTime_);
        }

    private:
        float accel_ = 0;
        float cameraStopTime_ = 0;
        float totalTime_ = 0;
    };

    const std::vector<GoldConfig>& GoldConfigs() const { return goldConfigs_; }
    const std::vector<RunningMachineConfig>& RunningMachineConfigs() const { return runningMachineConfigs_; }
    const GoalConfig& Goal() const { return goal_; }

    // The first entry for the level / machine id, or null.
    const GoldConfig* GetGoldConfig(std::int32_t level) const;
    const RunningMachineConfig* GetRunningMachineConfig(std::int32_t id) const;

    template <class V>
    void VisitFields(V& v) {
        v("GoldConfigs", goldConfigs_);
        v("RunningMachineConfigs", runningMachineConfigs_);
        v("Goal", goal_);
    }

private:
    std::vector<GoldConfig> goldConfigs_;
    std::vector<RunningMachineConfig> runningMachineConfigs_;
    GoalConfig goal_;
};

class ResultConfig {
public:
    // Seconds between the player's result motion and the goal's result animation.
    float MoveWait() const { return moveWait_; }
    template <class V>
    void VisitFields(V& v) {
        v("MoveWait", moveWait_);
    }

private:
    float moveWait_ = 0;
};

// The game's tuning ("GameConfig" in the built-in resources folder).
class GameConfig {
public:
    static constexpr const char* ConfigName = "GameConfig";

    // The cached asset, or the one loaded now; null (logged) while it is missing or unreadable, so
    // every access tries again.
    static GameConfig* Instance();
    // Replaces the cached asset (tests, tools); null makes the next access load it again.
    static void SetInstance(std::shared_ptr<GameConfig> config);

    const InputConfig& Input() const { return input_; }
    const PlayerConfig& Player() const { return player_; }
    PlayerConfig& Player() { return player_; }
    const ItemConfig& Item() const { return item_; }
    ItemConfig& Item() { return item_; }
    const GimmickConfig& Gimmick() const { return gimmick_; }
    const ResultConfig& Result() const { return result_; }

    template <class V>
    void VisitFields(V& v) {
        v("Input", input_);
        v("Player", player_);
        v("Item", item_);
        v("Gimmick", gimmick_);
        v("Result", result_);
    }

private:
    InputConfig input_;
    PlayerConfig player_;
    ItemConfig item_;
    GimmickConfig gimmick_;
    ResultConfig result_;
};

}  // namespace Tarn
