#pragma once
#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Transform.h"

namespace Tarn {

// The gold workers' route: from the get point beside the drop point down one staircase to the put
// point beside the gold pile, and back up the other staircase.
struct GimmickGoldPositionSetting {
    Engine::Ref<Engine::Transform> Stair01Start;  // top of the staircase a carrying worker goes down
    Engine::Ref<Engine::Transform> Stair01End;
    Engine::Ref<Engine::Transform> Stair02Start;  // foot of the staircase an empty-handed worker goes up
    Engine::Ref<Engine::Transform> Stair02End;
    Engine::Ref<Engine::Transform> CarryStart;    // the get point beside the drop point
    Engine::Ref<Engine::Transform> CarryEnd;      // the put point beside the gold pile

    template <class V>
    void VisitFields(V& v) {
        v("Stair01Start", Stair01Start);
        v("Stair01End", Stair01End);
        v("Stair02Start", Stair02Start);
        v("Stair02End", Stair02End);
        v("CarryStart", CarryStart);
        v("CarryEnd", CarryEnd);
    }
};

}  // namespace Tarn
