#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/rx/Subject.h"

namespace Engine {

// The per-frame ticks that drive time-based streams. The runtime owns one and makes it current;
// tests may drive one by hand.
class FrameClock {
public:
    struct Tick {
        float deltaTime;          // scaled by the time scale
        float unscaledDeltaTime;
        long frame;
    };

    using TickFn = std::function<void(const Tick&)>;
    enum class Phase { Update = 0, LateUpdate = 1 };

    FrameClock();
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    static FrameClock* Current();

    // The frame loop announces each frame's number before anything of the frame runs.
    void BeginFrame(long frame) { frame_ = frame; }
    long Frame() const { return frame_; }

    // Called by the frame loop after the components' Update and after their LateUpdate.
    void TickUpdate(const Tick& t) {
        lastTick_ = t;
        Run(state_->lists[0], t);
    }
    void TickLateUpdate(const Tick& t) { Run(state_->lists[1], t); }

    // A subscriber called on each tick of `phase` of the frames after `afterFrame`, in the order
    // subscribers were added, until the handle is disposed. One flat list per phase: a tick costs
    // one call per subscriber, whatever stream sits on top. Subscribers added during a tick wait
    // for the next one; removed ones hear nothing more. `onDetach` runs if the clock ends first.
    Disposable Every(Phase phase, TickFn fn, long afterFrame, std::function<void()> onDetach = {});

    Observable<Tick> UpdateTicks() const { return Ticks(Phase::Update); }
    Observable<Tick> LateUpdateTicks() const { return Ticks(Phase::LateUpdate); }
    const Tick& LastTick() const { return lastTick_; }

private:
    struct Subscriber {
        std::uint64_t id;
        long afterFrame;
        TickFn fn;
        std::function<void()> onDetach;
        bool alive;
    };
    struct List {
        // A deque keeps every subscriber where it is while a tick appends to it.
        std::deque<Subscriber> items;
        bool walking = false;
        bool removed = false;
    };
    struct State {
        List lists[2];
        std::uint64_t nextId = 1;
    };
    static void Run(List& list, const Tick& t);
    static void Remove(State& state, int list, std::uint64_t id);
    Observable<Tick> Ticks(Phase phase) const;

    std::shared_ptr<State> state_;
    Tick lastTick_{0, 0, 0};
    long frame_ = 0;
    FrameClock* previous_;
};

namespace Rx {

// One value per frame, after the components' Update / LateUpdate.
Observable<Unit> EveryUpdate();
Observable<Unit> EveryLateUpdate();

// One value after `seconds` of game time (scaled; unscaled when ignoreTimeScale), then completion.
// Time counts from the frame after the one in which the subscription was made.
Observable<Unit> Timer(float seconds, bool ignoreTimeScale = false);
// One value on the tick of the frame `frames` frames after the subscription's frame (at least 1).
Observable<Unit> TimerFrame(int frames);
// One value every `seconds`, forever.
Observable<long> Interval(float seconds, bool ignoreTimeScale = false);

}  // namespace Rx

// The first value passes, then values within the window are dropped.
template <class T>
Observable<T> ThrottleFirst(const Observable<T>& src, float seconds, bool ignoreTimeScale = false) {
    return Observable<T>([src, seconds, ignoreTimeScale](Observer<T> o) {
        struct St { bool gate = false; Disposable timer; };
        auto st = std::make_shared<St>();
        auto sub = src.Subscribe(Observer<T>{
            [o, st, seconds, ignoreTimeScale](const T& v) {
                if (st->gate) return;
                st->gate = true;
                o.onNext(v);
                st->timer = Rx::Timer(seconds, ignoreTimeScale).Subscribe([st] { st->gate = false; });
            },
            o.onError, o.onCompleted, o.onDetach});
        return Disposable([sub, st] { sub.Dispose(); st->timer.Dispose(); });
    });
}

// The first value passes, then values in the next `frames` frames are dropped.
template <class T>
Observable<T> ThrottleFirstFrame(const Observable<T>& src, int frames) {
    return Observable<T>([src, frames](Observer<T> o) {
        struct St { bool gate = false; Disposable timer; };
        auto st = std::make_shared<St>();
        auto sub = src.Subscribe(Observer<T>{
            [o, st, frames](const T& v) {
                if (st->gate) return;
                st->gate = true;
                o.onNext(v);
                st->timer = Rx::TimerFrame(frames).Subscribe([st] { st->gate = false; });
            },
            o.onError, o.onCompleted, o.onDetach});
        return Disposable([sub, st] { sub.Dispose(); st->timer.Dispose(); });
    });
}

// Delivers each value `frames` frames later.
template <class T>
Observable<T> DelayFrame(const Observable<T>& src, int frames) {
    return Observable<T>([src, frames](Observer<T> o) {
        auto pending = std::make_shared<CompositeDisposable>();
        auto sub = src.Subscribe(Observer<T>{
            [o, frames, pending](const T& v) {
                pending->Add(Rx::TimerFrame(frames).Subscribe([o, v] { o.onNext(v); }));
            },
            o.onError, o.onCompleted, o.onDetach});
        return Disposable([sub, pending] { sub.Dispose(); pending->Dispose(); });
    });
}

}  // namespace Engine
