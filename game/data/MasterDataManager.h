#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"

namespace Tarn {

// Holds the stage and gimmick tables for the whole run (a persistent object).
class MasterDataManager : public Engine::Component {
public:
    static constexpr const char* TemplateName = "MasterDataManager";

    // The instance of this run: the registered one, or a persistent copy of the "MasterDataManager"
    // template from the built-in resources folder. Null (logged) when the template is missing or
    // bad; a later call tries again.
    static MasterDataManager* Instance();

    const std::shared_ptr<StageMaster>& Stage() const { return stage_; }
    const std::shared_ptr<GimmickMaster>& Gimmick() const { return gimmick_; }

    template <class V>
    void VisitFields(V& v) {
        v("Stage", stage_);
        v("Gimmick", gimmick_);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<StageMaster> stage_;
    std::shared_ptr<GimmickMaster> gimmick_;
};

// Registers the master data component with the content registry (templates name it).
void RegisterMasterDataComponents();

}  // namespace Tarn
