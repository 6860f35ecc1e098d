#pragma once
#include <cstdint>
#include <memory>

namespace Tarn {

// Values for developers, acting only while IsOn(): the asset's switch and the basic
// configuration's debug mode are both on ("DebugConfig" in the built-in resources folder).
class DebugConfig {
public:
    static constexpr const char* ConfigName = "DebugConfig";

    // The cached asset, or the one loaded now (again if the cached one has gone); null (logged)
    // while it is missing or unreadable.
    static DebugConfig* Instance();
    static void SetInstance(std::shared_ptr<DebugConfig> config);

    bool IsOn() const;
    void SetIsOn(bool value) { isOn = value; }

    int FixedStageId() const { return FixedStageId_; }
    void SetFixedStageId(int value) { FixedStageId_ = value; }
    int CompanionItemStockX() const { return CompanionItemStockX_; }
    void SetCompanionItemStockX(int value) { CompanionItemStockX_ = value; }
    int CompanionItemStockY() const { return CompanionItemStockY_; }
    void SetCompanionItemStockY(int value) { CompanionItemStockY_ = value; }
    int CompanionItemStockZ() const { return CompanionItemStockZ_; }
    void SetCompanionItemStockZ(int value) { CompanionItemStockZ_ = value; }
    float MoneyProductionSpeedRate() const { return MoneyProductionSpeedRate_; }
    void SetMoneyProductionSpeedRate(float value) { MoneyProductionSpeedRate_ = value; }
    float GoldCarrySpeedRate() const { return GoldCarrySpeedRate_; }
    void SetGoldCarrySpeedRate(float value) { GoldCarrySpeedRate_ = value; }

    template <class V>
    void VisitFields(V& v) {
        v("isOn", isOn);
        v("FixedStageId", FixedStageId_);
        v("CompanionItemStockX", CompanionItemStockX_);
        v("CompanionItemStockY", CompanionItemStockY_);
        v("CompanionItemStockZ", CompanionItemStockZ_);
        v("MoneyProductionSpeedRate", MoneyProductionSpeedRate_);
        v("GoldCarrySpeedRate", GoldCarrySpeedRate_);
    }

private:
    bool isOn = false;
    int FixedStageId_ = 0;
    int CompanionItemStockX_ = 0;
    int CompanionItemStockY_ = 0;
    int CompanionItemStockZ_ = 0;
    float MoneyProductionSpeedRate_ = 0;
    float GoldCarrySpeedRate_ = 0;
};

}  // namespace Tarn
