#include "tarn/engine/rx/FrameClock.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Engine {

namespace {
thread_local FrameClock* g_current = nullptr;

Disposable NoClock(const std::function<void(Error)>& onError) {
    if (onError) onError(std::make_exception_ptr(std::logic_error("no frame clock is running")));
    return Disposable::Empty();
}

// One value and the end, on the first Update tick (of the frames after this one) that `due` says
// is the time. The subscription goes before the observer hears of it, so that nothing the
// observer does can make it fire twice.
Disposable FireOnce(Observer<Unit> o, std::function<bool(const FrameClock::Tick&)> due) {
    auto* clock = FrameClock::Current();
    if (!clock) return NoClock(o.onError);
    struct St {
        bool done = false;
        Disposable sub;
    };
    auto st = std::make_shared<St>();
    st->sub = clock->Every(
        FrameClock::Phase::Update,
        [o = std::move(o), st, due = std::move(due)](const FrameClock::Tick& t) {
            if (st->done || !due(t)) return;
            st->done = true;
            st->sub.Dispose();
            if (o.onNext) o.onNext(Unit{});
            if (o.onCompleted) o.onCompleted();
        },
        clock->Frame());
    return Disposable([st] { st->sub.Dispose(); });
}

// A value on each tick of the frames after the one in which the subscription is made.
Observable<Unit> EveryTick(FrameClock::Phase phase) {
    return Observable<Unit>([phase](Observer<Unit> o) -> Disposable {
        auto* clock = FrameClock::Current();
        if (!clock) return NoClock(o.onError);
        return clock->Every(
            phase, [next = std::move(o.onNext)](const FrameClock::Tick&) { if (next) next(Unit{}); }, clock->Frame(),
            std::move(o.onDetach));
    });
}
}  // namespace

FrameClock::FrameClock() : state_(std::make_shared<State>()), previous_(g_current) { g_current = this; }

FrameClock::~FrameClock() {
    if (g_current == this) g_current = previous_;
    // As a destroyed stream: whoever still listens is let go without a notification.
    auto state = state_;
    for (int l = 1; l >= 0; --l) {
        auto items = std::move(state->lists[l].items);
        state->lists[l].items.clear();
        for (auto& s : items) {
            if (!s.alive) continue;
            s.alive = false;
            if (s.onDetach) s.onDetach();
        }
    }
}

FrameClock* FrameClock::Current() { return g_current; }

Disposable FrameClock::Every(Phase phase, TickFn fn, long afterFrame, std::function<void()> onDetach) {
    const int l = static_cast<int>(phase);
    const std::uint64_t id = state_->nextId++;
    state_->lists[l].items.push_back(Subscriber{id, afterFrame, std::move(fn), std::move(onDetach), true});
    std::weak_ptr<State> weak = state_;
    return Disposable([weak, l, id] {
        if (auto state = weak.lock()) Remove(*state, l, id);
    });
}

void FrameClock::Run(List& list, const Tick& t) {
    if (list.walking) return;
    auto compact = [&list] {
        if (!list.removed) return;
        list.removed = false;
        // The list is whole again before the dead subscribers' state goes: letting go of it may
        // end other subscriptions. The living close up in place, in their order.
        std::vector<Subscriber> dead;
        auto keep = list.items.begin();
        for (auto it = list.items.begin(); it != list.items.end(); ++it) {
            if (!it->alive) {
                if (it->fn || it->onDetach) dead.push_back(std::move(*it));
                it->fn = nullptr;
                it->onDetach = nullptr;
                continue;
            }
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
        list.items.erase(keep, list.items.end());
    };
    compact();
    list.walking = true;
    // Positions, not iterators: a subscriber may add others (they wait for the next tick).
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Subscriber& s = list.items[i];
        if (s.alive && t.frame > s.afterFrame) s.fn(t);
    }
    list.walking = false;
    compact();
}

void FrameClock::Remove(State& state, int l, std::uint64_t id) {
    List& list = state.lists[l];
    // Ids grow in the order subscribers are added, and removal keeps that order.
    auto it = std::lower_bound(list.items.begin(), list.items.end(), id,
                               [](const Subscriber& s, std::uint64_t want) { return s.id < want; });
    if (it == list.items.end() || it->id != id || !it->alive) return;
    it->alive = false;
    list.removed = true;
    if (list.walking) return;  // the subscriber may be the one running; it goes after the tick
    // Let go of what it holds now; letting go may end other subscriptions, so nothing of the list
    // is touched afterwards.
    TickFn fn = std::move(it->fn);
    std::function<void()> detach = std::move(it->onDetach);
    it->fn = nullptr;
    it->onDetach = nullptr;
}

Observable<FrameClock::Tick> FrameClock::Ticks(Phase phase) const {
    std::weak_ptr<State> weak = state_;
    const FrameClock* self = this;
    return Observable<Tick>([weak, self, phase](Observer<Tick> o) -> Disposable {
        if (weak.expired()) {
            if (o.onCompleted) o.onCompleted();
            return Disposable::Empty();
        }
        return const_cast<FrameClock*>(self)->Every(phase, std::move(o.onNext), std::numeric_limits<long>::min(), std::move(o.onDetach));
    });
}

namespace Rx {

Observable<Unit> EveryUpdate() { return EveryTick(FrameClock::Phase::Update); }
Observable<Unit> EveryLateUpdate() { return EveryTick(FrameClock::Phase::LateUpdate); }

Observable<Unit> Timer(float seconds, bool ignoreTimeScale) {
    return Observable<Unit>([seconds, ignoreTimeScale](Observer<Unit> o) -> Disposable {
        double elapsed = 0;
        return FireOnce(std::move(o), [elapsed, seconds, ignoreTimeScale](const FrameClock::Tick& t) mutable {
            elapsed += ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
            // A small tolerance so that N frames of 1/N s each reach one second despite rounding.
            return elapsed + 1e-6 >= seconds;
        });
    });
}

Observable<Unit> TimerFrame(int frames) {
    return Observable<Unit>([frames](Observer<Unit> o) -> Disposable {
        int left = frames < 1 ? 0 : frames - 1;
        return FireOnce(std::move(o), [left](const FrameClock::Tick&) mutable {
            if (left == 0) return true;
            --left;
            return false;
        });
    });
}

Observable<long> Interval(float seconds, bool ignoreTimeScale) {
    return Observable<long>([seconds, ignoreTimeScale](Observer<long> o) -> Disposable {
        auto* clock = FrameClock::Current();
        if (!clock) return NoClock(o.onError);
        auto elapsed = std::make_shared<double>(0.0);
        auto count = std::make_shared<long>(0);
        return clock->Every(
            FrameClock::Phase::Update,
            [o, elapsed, count, seconds, ignoreTimeScale](const FrameClock::Tick& t) {
                *elapsed += ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
                while (seconds > 0 && *elapsed + 1e-6 >= seconds) {
                    *elapsed -= seconds;
                    if (o.onNext) o.onNext((*count)++);
                }
            },
            clock->Frame());
    });
}

}  // namespace Rx
}  // namespace Engine
