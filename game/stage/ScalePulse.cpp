/*
 * Scales a transform up and back from a per-frame subscription. Play keeps the elapsed time, At
 * turns its share of the duration into a factor, and that factor multiplies the resting scale, so
 * errors don't build up from frame to frame.
 */
#include "tarn/game/stage/ScalePulse.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Tarn {

float ScalePulse::At(float t, float peak) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float rise = 1.f / 3.f;
    if (t < rise) {
        float k = t / rise;
        return 1.f + (peak - 1.f) * std::sin(k * 1.5707963f);
    }
    // With t = 2/3, k is 0.5; for a peak of 1.25 the factor is 1 + 0.177 - 0.02, about 1.157.
    float k = (t - rise) / (1.f - rise);
    // Eases back with a small dip under the resting size before settling.
    return 1.f + (peak - 1.f) * std::cos(k * 1.5707963f) - 0.08f * (peak - 1.f) * std::sin(k * 3.1415927f);
}

Engine::Disposable ScalePulse::Play(Engine::Transform* target, Engine::Vector3 rest, float peak, float seconds) {
    if (!target) return Engine::Disposable::Empty();
    Engine::Ref<Engine::Transform> ref(target);
    auto elapsed = std::make_shared<float>(0.f);
    auto subscription = std::make_shared<Engine::Disposable>();
    *subscription = Engine::Rx::EveryUpdate().Subscribe([ref, rest, peak, seconds, elapsed, subscription](Engine::Unit) {
        Engine::Transform* t = ref.Get();
        if (!t) return;
        *elapsed += Engine::Time::deltaTime();
        // A duration of zero or less counts as finished, so the first update sets `rest` and
        // stops.
        float k = seconds > 0 ? *elapsed / seconds : 1.f;
        if (k >= 1.f) {
            t->SetLocalScale(rest);
            subscription->Dispose();
            return;
        }
        t->SetLocalScale(rest * At(k, peak));
    });
    auto inner = *subscription;
    // Stopping early would otherwise leave the object at a mid-pulse size.
    return Engine::Disposable([inner, ref, rest] {
        inner.Dispose();
        if (Engine::Transform* t = ref.Get()) t->SetLocalScale(rest);
    });
}

}  // namespace Tarn
