#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

// Lets a carried stack sway as its carrier moves: the top lags behind a start or a turn and
// springs back, the items bending more the higher they sit. Only where the resting items are
// drawn changes; the stack's slots, counts and flights stay as the pile keeps them. The spring is
// integrated in small fixed steps of game time, so it moves alike at any frame rate and a run
// replays to the same picture.
class StackSway : public Engine::Component {
public:
    // The top's lag behind its rest place, in world units across the ground.
    const Engine::Vector3& Lean() const { return lean; }
    // How far the item at local height `y` is moved for a lean of 1 (the top of a full column is 1).
    float BendAt(float y) const;

    void SetStock(ItemStockController* value) { stock = value; }

    template <class V>
    void VisitFields(V& v) {
        v("stock", stock);
        v("frequency", frequency);
        v("damping", damping);
        v("inertia", inertia);
        v("maxLean", maxLean);
        v("height", height);
    }

protected:
    void LateUpdate() override;

private:
    void Apply();

    Engine::Ref<ItemStockController> stock;
    float frequency = 2.2f;  // of the swing, per second
    float damping = 0.3f;    // share of the critical damping
    float inertia = 0.12f;   // share of the carrier's change of speed that the top keeps
    float maxLean = 0.3f;
    float height = 1.2f;     // local height that leans by the whole lean

    bool started = false;
    Engine::Vector3 lastBase{0, 0, 0}, baseVelocity{0, 0, 0};
    Engine::Vector3 lean{0, 0, 0}, leanVelocity{0, 0, 0};
};

}  // namespace Tarn
