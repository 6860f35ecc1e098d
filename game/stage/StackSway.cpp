#include "tarn/game/stage/StackSway.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"

namespace Tarn {

using Engine::Vector3;

namespace {
constexpr float kStep = 1.f / 240.f;
// A jump this fast is a teleport (a seat, a new stage), not a walk; it must not fling the stack.
constexpr float kMaxBaseSpeed = 30.f;

Vector3 Flat(Vector3 v) { return {v.x, 0.f, v.z}; }
Vector3 ClampLength(Vector3 v, float max) {
    const float len = glm::length(v);
    return len > max && len > 0.f ? v * (max / len) : v;
}
}  // namespace

float StackSway::BendAt(float y) const {
    if (height <= 0.f) return 0.f;
    const float k = std::clamp(y / height, 0.f, 1.5f);
    return k * k;
}

void StackSway::LateUpdate() {
    ItemStockController* pile = stock.Get();
    if (!pile) return;
    const Vector3 base = pile->Transform()->position();
    const float dt = Engine::Time::deltaTime();
    if (!started) {
        started = true;
        lastBase = base;
    }
    if (dt > 0.f) {
        Vector3 velocity = Flat(base - lastBase) / dt;
        if (glm::length(velocity) > kMaxBaseSpeed) velocity = baseVelocity;  // carried over as if still
        // The top keeps its speed while the carrier changes its own: the change pushes the lean back.
        leanVelocity -= (velocity - baseVelocity) * inertia;
        baseVelocity = velocity;
        lastBase = base;

        const float omega = 6.2831853f * frequency;
        const float k = omega * omega, c = 2.f * damping * omega;
        const int steps = std::max(1, static_cast<int>(std::ceil(dt / kStep)));
        const float h = dt / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            leanVelocity += (-k * lean - c * leanVelocity) * h;
            lean += leanVelocity * h;
        }
        if (glm::length(lean) > maxLean) {
            lean = ClampLength(lean, maxLean);
            // Against the stop the swing loses the speed that pushes outward.
            const Vector3 out = glm::normalize(lean);
            const float outward = glm::dot(leanVelocity, out);
            if (outward > 0.f) leanVelocity -= out * outward;
        }
    }
    Apply();
}

void StackSway::Apply() {
    ItemStockController* pile = stock.Get();
    Engine::Transform* node = pile->Transform();
    const Vector3 local = glm::inverse(node->rotation()) * lean;
    const auto& items = pile->StockItemList();
    const auto& slots = pile->Positions();
    for (std::size_t i = 0; i < items.size() && i < slots.size(); ++i) {
        ItemController* item = items[i].Get();
        // A flying item is on its way to its slot; it joins the sway once it has landed.
        if (!item || item->IsMoving()) continue;
        item->transform()->SetLocalPosition(slots[i] + local * BendAt(slots[i].y));
    }
}

}  // namespace Tarn
