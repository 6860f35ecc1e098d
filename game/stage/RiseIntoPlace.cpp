/*
 * Drives a transform's local position from a per-frame subscription: Play places the object below
 * its rest, then each update turns elapsed time into a share and asks Below for the remaining
 * depth. The elapsed time and the subscription handle live in shared storage, so the callback can
 * stop itself.
 */
#include "tarn/game/stage/RiseIntoPlace.h"

#include <algorithm>
#include <memory>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

float RiseIntoPlace::Below(float t) {
    t = std::clamp(t, 0.f, 1.f);
    // An ease-out with a small overshoot: it arrives fast and settles from just above its place.
    constexpr float back = 1.70158f;
    const float u = t - 1.f;
    // At t = 0.5, u is -0.5 and this gives about 1.088, so Below returns -0.088: with a depth of
    // 1.6 the object sits 0.14 above rest.
    const float up = 1.f + (back + 1.f) * u * u * u + back * u * u;
    return 1.f - up;
}

Engine::Disposable RiseIntoPlace::Play(Engine::Transform* target, Engine::Vector3 rest, float depth, float seconds) {
    if (!target) return Engine::Disposable::Empty();
    Engine::Ref<Engine::Transform> ref(target);
    auto elapsed = std::make_shared<float>(0.f);
    auto subscription = std::make_shared<Engine::Disposable>();
    // Lowered at once, without waiting for the first update.
    target->SetLocalPosition(rest - Engine::Vector3(0, depth, 0));
    *subscription = Engine::Rx::EveryUpdate().Subscribe([ref, rest, depth, seconds, elapsed, subscription](Engine::Unit) {
        Engine::Transform* t = ref.Get();
        if (!t) return;
        *elapsed += Engine::Time::deltaTime();
        const float k = seconds > 0 ? *elapsed / seconds : 1.f;
        if (k >= 1.f) {
            t->SetLocalPosition(rest);
            subscription->Dispose();
            return;
        }
        t->SetLocalPosition(rest - Engine::Vector3(0, depth * Below(k), 0));
    });
    auto inner = *subscription;
    return Engine::Disposable([inner, ref, rest] {
        inner.Dispose();
        if (Engine::Transform* t = ref.Get()) t->SetLocalPosition(rest);
    });
}

}  // namespace Tarn
