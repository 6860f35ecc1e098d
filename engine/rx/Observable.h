/*
 * Push streams built from callbacks. Observable::Subscribe puts a Sink between the caller's
 * observer and the source: values flow down through it, and disposal flows back up through the
 * handle it keeps. An operator returns a new Observable that captures its source and, once
 * subscribed, subscribes to it with callbacks wrapping those of the next stage, so a chain has one
 * Sink per stage. Operators lean on these Sinks to ignore whatever arrives after the end. Counters
 * and flags are created inside the subscribe function, which gives each subscription its own.
 * Nothing here locks, so calls on one subscription must not overlap across threads.
 */
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tarn/engine/rx/Disposable.h"

namespace Engine {

// The payload of streams that carry no value.
struct Unit {
    // All units compare equal, so DistinctUntilChanged on a Unit stream lets only the first one
    // through.
    bool operator==(const Unit&) const = default;
};

using Error = std::exception_ptr;

// Any of the callbacks may be empty. An observer that has gone through Observable::Subscribe hears
// values and then at most one of error, completion or detach.
template <class T>
struct Observer {
    Observer() = default;
    Observer(std::function<void(const T&)> next, std::function<void(Error)> error = {},
             std::function<void()> completed = {}, std::function<void()> detach = {})
        : onNext(std::move(next)), onError(std::move(error)), onCompleted(std::move(completed)),
          onDetach(std::move(detach)) {}

    std::function<void(const T&)> onNext;
    std::function<void(Error)> onError;
    std::function<void()> onCompleted;
    // Called, without any notification to user code, by a source that ends its life without
    // completing (a destroyed subject): the subscription can receive nothing more and lets go of
    // what it holds.
    std::function<void()> onDetach;
};

namespace detail {
// The per-subscription state: once stopped (by completion, error or disposal) nothing more is delivered.
template <class T>
struct Sink {
    Observer<T> observer;
    // Still empty while the subscribe function runs; Subscribe fills it in afterwards, unless the
    // stream has already ended by then.
    Disposable upstream;
    bool stopped = false;
    // Goes above 1 when onNext makes the source emit again before it returns.
    int depth = 0;  // calls into the observer under way

    // Once stopped, the observer and the upstream handle are let go, which breaks the reference
    // cycles a subscription forms with its source. Never while a call into the observer is under
    // way: that call may be the very callback that stops it.
    void Next(const T& v) {
        if (stopped || !observer.onNext) return;
        // Runs on normal return and on an exception alike. If onNext disposes its own
        // subscription, Stop sees depth 1 and skips Release; the guard then brings depth to 0 and
        // releases, once the callback is no longer executing.
        struct Guard {
            Sink& s;
            ~Guard() {
                if (--s.depth == 0 && s.stopped) s.Release();
            }
        } guard{*this};
        ++depth;
        observer.onNext(v);
    }
    void Fail(Error e) {
        if (stopped) return;
        // Set before anything else is called, so that a notification caused by the disposal below
        // is ignored.
        stopped = true;
        // Copied because Release clears the observer before the handler is called. By the time the
        // handler runs, the source has been disposed and may be subscribed to again.
        auto onError = observer.onError;
        upstream.Dispose();
        if (depth == 0) Release();
        if (onError) onError(e);
    }
    void Complete() {
        if (stopped) return;
        stopped = true;
        auto onCompleted = observer.onCompleted;
        upstream.Dispose();
        if (depth == 0) Release();
        if (onCompleted) onCompleted();
    }
    // Ends the subscription silently: no observer callback is called. Repeated calls do no harm,
    // since a Disposable runs its action once.
    void Stop() {
        stopped = true;
        // The copy keeps the handle valid if disposing it re-enters this sink and Release resets
        // the member.
        auto up = upstream;
        up.Dispose();
        if (depth == 0) Release();
    }
    // The source ended without completing: stop, and tell whoever listens downstream.
    void Detach() {
        if (stopped) return;
        // Taken before Stop, which may clear the observer.
        auto onDetach = observer.onDetach;
        Stop();
        if (onDetach) onDetach();
    }
    // Resetting the handle does not dispose it. Each path that sets stopped disposes upstream
    // itself, and Subscribe covers a handle that arrives later.
    void Release() {
        observer = {};
        upstream = Disposable();
    }
};
}  // namespace detail

// A cold stream: every Subscribe runs the subscribe function anew.
template <class T>
class Observable {
public:
    using value_type = T;
    using SubscribeFn = std::function<Disposable(Observer<T>)>;

    Observable() = default;
    // The function sits behind a shared_ptr, so copying an Observable, as the operators do to
    // capture their source, copies a pointer and keeps the function alive.
    explicit Observable(SubscribeFn fn) : subscribe_(std::make_shared<SubscribeFn>(std::move(fn))) {}

    static Observable Create(SubscribeFn fn) { return Observable(std::move(fn)); }

    Disposable Subscribe(Observer<T> observer) const {
        auto sink = std::make_shared<detail::Sink<T>>();
        sink->observer = std::move(observer);
        // A default-constructed stream has no source: the observer hears nothing, not even
        // completion.
        if (!subscribe_) return Disposable::Empty();
        // All four callbacks are set here, whatever the caller left empty. That is why operators
        // may call o.onNext without testing it: Sink::Next does the test.
        Observer<T> forward{
            [sink](const T& v) { sink->Next(v); },
            [sink](Error e) { sink->Fail(e); },
            [sink] { sink->Complete(); },
            [sink] { sink->Detach(); },
        };
        Disposable up = (*subscribe_)(std::move(forward));
        // The source may have ended inside the call above, as Rx::Return does, when the sink had
        // no upstream to dispose. The handle is then disposed here instead of being stored.
        if (sink->stopped) up.Dispose();
        else sink->upstream = up;
        // Dropping this handle does not end the subscription; only Dispose does.
        return Disposable([sink] { sink->Stop(); });
    }

    // Without an onError callback, an error ends the subscription and is otherwise dropped.
    Disposable Subscribe(std::function<void(const T&)> onNext = {}, std::function<void(Error)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

    // Subscribe with a callback that ignores the value.
    Disposable Subscribe(std::function<void()> onNext) const {
        return Subscribe([onNext = std::move(onNext)](const T&) { onNext(); });
    }

    // ---- operators ----

    Observable Where(std::function<bool(const T&)> pred) const {
        auto src = *this;
        return Observable([src, pred](Observer<T> o) {
            // Error, completion and detach are handed on unchanged. Detach has to be passed along
            // by each operator, or the stages below would keep what they hold after the source has
            // died.
            return src.Subscribe(Observer<T>{
                [o, pred](const T& v) { if (pred(v)) o.onNext(v); }, o.onError, o.onCompleted, o.onDetach});
        });
    }

    template <class F, class U = std::invoke_result_t<F, const T&>>
    Observable<U> Select(F fn) const {
        auto src = *this;
        return Observable<U>([src, fn](Observer<U> o) {
            return src.Subscribe(Observer<T>{
                [o, fn](const T& v) { o.onNext(fn(v)); }, o.onError, o.onCompleted, o.onDetach});
        });
    }

    Observable<Unit> AsUnitObservable() const {
        return Select([](const T&) { return Unit{}; });
    }

    // The action runs before the value goes on, and once per subscriber: two subscriptions to the
    // result run it twice for a value that both receive.
    Observable Do(std::function<void(const T&)> action) const {
        auto src = *this;
        return Observable([src, action](Observer<T> o) {
            return src.Subscribe(Observer<T>{
                [o, action](const T& v) { action(v); o.onNext(v); }, o.onError, o.onCompleted, o.onDetach});
        });
    }

    // The first n values, then completion. Take(0) completes at once.
    Observable Take(int n) const {
        auto src = *this;
        return Observable([src, n](Observer<T> o) {
            if (n <= 0) {
                if (o.onCompleted) o.onCompleted();
                return Disposable::Empty();
            }
            auto left = std::make_shared<int>(n);
            return src.Subscribe(Observer<T>{
                [o, left](const T& v) {
                    if (*left <= 0) return;
                    // Counted before delivery, so a value emitted from inside onNext sees the new
                    // count. With n = 2, if the first value triggers the second, the inner call
                    // reaches 0 and completes; the outer call then also sees 0 and completes
                    // again, which the downstream sink ignores.
                    --*left;
                    o.onNext(v);
                    if (*left == 0 && o.onCompleted) o.onCompleted();
                },
                o.onError, o.onCompleted, o.onDetach});
        });
    }

    // The first value, then completion; an error if the source completes empty.
    Observable First() const {
        auto src = *this;
        return Observable([src](Observer<T> o) {
            // Tells the two kinds of completion apart. For Return(5), the value sets the flag and
            // completes the result, and the source's own completion is then ignored; for Empty,
            // the flag is still false and completion becomes an error.
            auto got = std::make_shared<bool>(false);
            return src.Subscribe(Observer<T>{
                [o, got](const T& v) {
                    if (*got) return;
                    *got = true;
                    o.onNext(v);
                    if (o.onCompleted) o.onCompleted();
                },
                o.onError,
                [o, got] {
                    if (*got) return;
                    if (o.onError) o.onError(std::make_exception_ptr(std::runtime_error("sequence contains no elements")));
                },
                o.onDetach});
        });
    }

    // With n = 2, the first two values bring the count to 0 and are dropped, and the third passes.
    // Zero or a negative n drops nothing, and a source shorter than n still completes normally.
    Observable Skip(int n) const {
        auto src = *this;
        return Observable([src, n](Observer<T> o) {
            auto left = std::make_shared<int>(n);
            return src.Subscribe(Observer<T>{
                [o, left](const T& v) {
                    if (*left > 0) { --*left; return; }
                    o.onNext(v);
                },
                o.onError, o.onCompleted, o.onDetach});
        });
    }

    Observable TakeWhile(std::function<bool(const T&)> pred) const {
        auto src = *this;
        return Observable([src, pred](Observer<T> o) {
            return src.Subscribe(Observer<T>{
                [o, pred](const T& v) {
                    // The value that fails the test is not delivered. For values 1, 3, 2 and the
                    // test v < 3, only 1 passes: 3 completes the stream, and the sink downstream
                    // drops 2 even if the source still sends it.
                    if (pred(v)) o.onNext(v);
                    else if (o.onCompleted) o.onCompleted();
                },
                o.onError, o.onCompleted, o.onDetach});
        });
    }

    Observable DistinctUntilChanged() const {
        auto src = *this;
        return Observable([src](Observer<T> o) {
            // Empty until the first value, which therefore passes without a comparison. Values are
            // compared with the previous one only: 1, 1, 2, 1 gives 1, 2, 1. T needs operator==.
            auto last = std::make_shared<std::optional<T>>();
            return src.Subscribe(Observer<T>{
                [o, last](const T& v) {
                    if (*last && **last == v) return;
                    *last = v;
                    o.onNext(v);
                },
                o.onError, o.onCompleted, o.onDetach});
        });
    }

    // Values until `other` emits its first value; then completion.
    template <class U>
    Observable TakeUntil(const Observable<U>& other) const {
        auto src = *this;
        return Observable([src, other](Observer<T> o) {
            auto done = std::make_shared<bool>(false);
            // Subscribed before the source, so that if `other` emits during this call, the source
            // is never started. Only values of `other` matter: its error, completion or detach
            // leaves the main stream running.
            auto stopper = other.Subscribe([o, done](const U&) {
                if (*done) return;
                *done = true;
                if (o.onCompleted) o.onCompleted();
            });
            if (*done) return Disposable::Empty();
            auto main = src.Subscribe(Observer<T>{
                [o, done](const T& v) { if (!*done) o.onNext(v); }, o.onError, o.onCompleted, o.onDetach});
            // Downstream disposes this when the result ends, so a source that finishes first also
            // releases the subscription to `other`.
            return Disposable([stopper, main] { stopper.Dispose(); main.Dispose(); });
        });
    }

    // Each value starts an inner stream; all inner values are merged. Completes when the source
    // and every inner stream have completed.
    template <class F, class Inner = std::invoke_result_t<F, const T&>, class U = typename Inner::value_type>
    Observable<U> SelectMany(F fn) const {
        auto src = *this;
        return Observable<U>([src, fn](Observer<U> o) {
            struct State {
                CompositeDisposable inners;
                // Starting at 1 keeps the result open while the source lives, even with no inner
                // stream running. Two values followed by the source's completion give 2, 3, 2; the
                // two inner ends then give 1 and 0, which finishes the result.
                int active = 1;  // the source itself
                bool anyCompleted = false;
            };
            auto st = std::make_shared<State>();
            // A stream that detaches (its source died) counts as finished without completing.
            auto finish = [o, st](bool completed) {
                st->anyCompleted |= completed;
                if (--st->active != 0) return;
                if (st->anyCompleted) { if (o.onCompleted) o.onCompleted(); }
                else if (o.onDetach) o.onDetach();
            };
            auto outer = src.Subscribe(Observer<T>{
                [o, st, fn, finish](const T& v) {
                    // Counted before subscribing, because an inner stream may complete inside
                    // Subscribe and would otherwise bring the count to 0 with the source still
                    // alive.
                    ++st->active;
                    // If the result was disposed while fn or the inner Subscribe ran, Add disposes
                    // the new inner stream at once.
                    st->inners.Add(fn(v).Subscribe(
                        Observer<U>{o.onNext, o.onError, [finish] { finish(true); }, [finish] { finish(false); }}));
                },
                o.onError, [finish] { finish(true); }, [finish] { finish(false); }});
            return Disposable([st, outer] { outer.Dispose(); st->inners.Dispose(); });
        });
    }

    // Merges values of several streams; completes when all have completed.
    static Observable Merge(std::vector<Observable> sources) {
        return Observable([sources](Observer<T> o) {
            struct Left {
                int count;
                bool anyCompleted = false;
            };
            // The full count is set before the first Subscribe. Two Return sources take it from 2
            // to 1 to 0, so the result completes after the second, not after the first.
            auto left = std::make_shared<Left>(Left{static_cast<int>(sources.size())});
            auto subs = std::make_shared<CompositeDisposable>();
            if (left->count == 0 && o.onCompleted) o.onCompleted();
            // A source that detaches (it died) counts as finished without completing.
            auto finish = [o, left](bool completed) {
                left->anyCompleted |= completed;
                if (--left->count != 0) return;
                if (left->anyCompleted) { if (o.onCompleted) o.onCompleted(); }
                else if (o.onDetach) o.onDetach();
            };
            for (auto& s : sources) {
                // An error from one source goes straight downstream, where the sink disposes the
                // handle below and with it the other sources.
                subs->Add(s.Subscribe(
                    Observer<T>{o.onNext, o.onError, [finish] { finish(true); }, [finish] { finish(false); }}));
            }
            return Disposable([subs] { subs->Dispose(); });
        });
    }

    Observable Merge(const Observable& other) const { return Merge({*this, other}); }

    // Runs `action` once when the subscription ends by completion, error or disposal.
    Observable Finally(std::function<void()> action) const {
        auto src = *this;
        return Observable([src, action](Observer<T> o) {
            auto ran = std::make_shared<bool>(false);
            // Shared by every way out, detach included. When the source ends after Subscribe has
            // returned, the sink downstream disposes this stage before calling its own handler, so
            // the action runs before that handler; when it ends during Subscribe, the action runs
            // after it.
            auto once = [action, ran] { if (!*ran) { *ran = true; action(); } };
            auto sub = src.Subscribe(Observer<T>{
                o.onNext,
                [o, once](Error e) { if (o.onError) o.onError(e); once(); },
                [o, once] { if (o.onCompleted) o.onCompleted(); once(); },
                [o, once] { if (o.onDetach) o.onDetach(); once(); }});
            return Disposable([sub, once] { sub.Dispose(); once(); });
        });
    }

    Observable Catch(std::function<Observable(Error)> handler) const {
        auto src = *this;
        return Observable([src, handler](Observer<T> o) {
            // Shared because the replacement stream starts only when an error arrives, usually
            // after the handle below was made. Until then it is empty, and disposing it does
            // nothing.
            auto inner = std::make_shared<Disposable>();
            // The replacement is subscribed with the downstream observer itself, so an error from
            // it goes downstream and does not reach the handler again.
            auto sub = src.Subscribe(Observer<T>{
                o.onNext,
                [o, handler, inner](Error e) { *inner = handler(e).Subscribe(o); },
                o.onCompleted, o.onDetach});
            return Disposable([sub, inner] { sub.Dispose(); inner->Dispose(); });
        });
    }

private:
    std::shared_ptr<SubscribeFn> subscribe_;
};

namespace Rx {

// The value and the completion arrive inside Subscribe, before the caller has the handle.
template <class T>
Observable<T> Return(T value) {
    return Observable<T>([value](Observer<T> o) {
        if (o.onNext) o.onNext(value);
        if (o.onCompleted) o.onCompleted();
        return Disposable::Empty();
    });
}

template <class T>
Observable<T> Empty() {
    return Observable<T>([](Observer<T> o) {
        if (o.onCompleted) o.onCompleted();
        return Disposable::Empty();
    });
}

template <class T>
Observable<T> Never() {
    return Observable<T>([](Observer<T>) { return Disposable::Empty(); });
}

// Nothing is thrown: the stored exception is passed to onError, and each subscriber gets the same
// one.
template <class T>
Observable<T> Throw(Error e) {
    return Observable<T>([e](Observer<T> o) {
        if (o.onError) o.onError(e);
        return Disposable::Empty();
    });
}

template <class T>
Observable<T> Defer(std::function<Observable<T>()> factory) {
    // The factory runs at each Subscribe, so the stream it builds reflects the state at that
    // moment, not when Defer was called.
    return Observable<T>([factory](Observer<T> o) { return factory().Subscribe(std::move(o)); });
}

}  // namespace Rx
}  // namespace Engine
