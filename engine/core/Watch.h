#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/rx/Observable.h"

namespace Engine {

// Watches a value: reports the current value at once, then, once per frame, each value that differs
// from the last one reported. Numbers and flags compare by value; pointers and handles by identity.
// The stream completes when `owner` is destroyed.
template <class F, class T = std::decay_t<std::invoke_result_t<F>>>
Observable<T> ObserveEveryValueChanged(const Object* owner, F getter) {
    std::shared_ptr<detail::Life> life = owner ? owner->LifeToken() : nullptr;
    return Observable<T>([life, getter](Observer<T> o) -> Disposable {
        if (life && !life->alive) {
            if (o.onCompleted) o.onCompleted();
            return Disposable::Empty();
        }
        auto last = std::make_shared<T>(getter());
        if (o.onNext) o.onNext(*last);
        auto* clock = FrameClock::Current();
        if (!clock) return Disposable::Empty();
        auto sub = std::make_shared<Disposable>();
        *sub = clock->Every(FrameClock::Phase::Update, [o, life, getter, last, sub](const FrameClock::Tick&) {
            if (life && !life->alive) {
                sub->Dispose();
                if (o.onCompleted) o.onCompleted();
                return;
            }
            T now = getter();
            if (!(now == *last)) {
                *last = now;
                if (o.onNext) o.onNext(now);
            }
        }, std::numeric_limits<long>::min());
        return Disposable([sub] { sub->Dispose(); });
    });
}

}  // namespace Engine
