#include "tarn/engine/rx/FrameClock.h"

#include <stdexcept>

namespace Engine {

namespace {
thread_local FrameClock* g_current = nullptr;

// Ticks of the frames after the one in which the subscription is made.
Observable<FrameClock::Tick> Ticks(bool late) {
    return Observable<FrameClock::Tick>([late](Observer<FrameClock::Tick> o) -> Disposable {
        auto* clock = FrameClock::Current();
        if (!clock) {
            if (o.onError) o.onError(std::make_exception_ptr(std::logic_error("no frame clock is running")));
            return Disposable::Empty();
        }
        long startFrame = clock->Frame();
        auto next = o.onNext;
        o.onNext = [next, startFrame](const FrameClock::Tick& t) {
            if (t.frame > startFrame && next) next(t);
        };
        return (late ? clock->LateUpdateTicks() : clock->UpdateTicks()).Subscribe(std::move(o));
    });
}
}  // namespace

FrameClock::FrameClock() : previous_(g_current) { g_current = this; }
FrameClock::~FrameClock() {
    if (g_current == this) g_current = previous_;
}
FrameClock* FrameClock::Current() { return g_current; }

namespace Rx {

Observable<Unit> EveryUpdate() { return Ticks(false).AsUnitObservable(); }
Observable<Unit> EveryLateUpdate() { return Ticks(true).AsUnitObservable(); }

Observable<Unit> Timer(float seconds, bool ignoreTimeScale) {
    return Observable<Unit>([seconds, ignoreTimeScale](Observer<Unit> o) {
        auto elapsed = std::make_shared<double>(0.0);
        auto done = std::make_shared<bool>(false);
        auto sub = std::make_shared<Disposable>();
        *sub = Ticks(false).Subscribe([o, elapsed, done, seconds, ignoreTimeScale, sub](const FrameClock::Tick& t) {
            if (*done) return;
            *elapsed += ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
            // A small tolerance so that N frames of 1/N s each reach one second despite rounding.
            if (*elapsed + 1e-6 >= seconds) {
                *done = true;
                sub->Dispose();
                if (o.onNext) o.onNext(Unit{});
                if (o.onCompleted) o.onCompleted();
            }
        }, o.onError);
        return Disposable([sub] { sub->Dispose(); });
    });
}

Observable<Unit> TimerFrame(int frames) {
    return Observable<Unit>([frames](Observer<Unit> o) {
        auto left = std::make_shared<int>(frames < 1 ? 0 : frames - 1);
        auto done = std::make_shared<bool>(false);
        auto sub = std::make_shared<Disposable>();
        *sub = Ticks(false).Subscribe([o, left, done, sub](const FrameClock::Tick&) {
            if (*done) return;
            if (*left > 0) { --*left; return; }
            *done = true;
            sub->Dispose();
            if (o.onNext) o.onNext(Unit{});
            if (o.onCompleted) o.onCompleted();
        }, o.onError);
        return Disposable([sub] { sub->Dispose(); });
    });
}

Observable<long> Interval(float seconds, bool ignoreTimeScale) {
    return Observable<long>([seconds, ignoreTimeScale](Observer<long> o) {
        auto elapsed = std::make_shared<double>(0.0);
        auto count = std::make_shared<long>(0);
        return Ticks(false).Subscribe([o, elapsed, count, seconds, ignoreTimeScale](const FrameClock::Tick& t) {
            *elapsed += ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
            while (seconds > 0 && *elapsed + 1e-6 >= seconds) {
                *elapsed -= seconds;
                if (o.onNext) o.onNext((*count)++);
            }
        }, o.onError);
    });
}

}  // namespace Rx
}  // namespace Engine
