#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/RunningPersonController.h"

namespace Tarn {

// A row of treadmills. Unlocking brings the first runner, every level-up one more; each runner on
// its treadmill takes the machine's configured SpeedOffset off the first money gimmick's
// production interval. The import point waits at the next free treadmill.
class GimmickRunningMachineController : public GimmickControllerBase {
public:
    void Initialize(std::shared_ptr<GimmickModel> model) override;

    Engine::Animator* Anime() const { return anime.Get(); }
    std::vector<RunningPersonController*> PesronList() const;
    int RunningCount() const;

    template <class V>
    void VisitFields(V& v) {
        GimmickControllerBase::VisitFields(v);
        v("anime", anime);
        v("positionTransforms", positionTransforms);
        v("appearPositionTr", appearPositionTr);
        v("runnngPesronTemplate", runnngPesronTemplate);
    }

private:
    void AddPesron(RunningPersonState state);
    void UpdateSpeed();

    Engine::Ref<Engine::Animator> anime;
    std::vector<Engine::Ref<Engine::Transform>> positionTransforms;
    Engine::Ref<Engine::Transform> appearPositionTr;
    std::shared_ptr<Engine::Template> runnngPesronTemplate;
    std::vector<Engine::Ref<RunningPersonController>> pesronList;
    // The bonus per running runner, looked up once per binding; 0 when the machine has no entry.
    float speedOffset = 0;
};

}  // namespace Tarn
