#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tarn/engine/rx/Disposable.h"
#include "tarn/engine/rx/Observable.h"

namespace Engine {

class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

// Cooperative cancellation: a source hands out tokens; cancelling runs the registered callbacks once.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }
    bool IsCancellationRequested() const { return state_ && state_->cancelled; }
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceledException();
    }
    // Runs `fn` when cancelled (at once if already cancelled). Dispose the result to unregister.
    Disposable Register(std::function<void()> fn) const;

private:
    friend class CancellationTokenSource;
    struct State {
        bool cancelled = false;
        std::vector<std::pair<int, std::function<void()>>> callbacks;
        int nextId = 0;
    };
    explicit CancellationToken(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<CancellationToken::State>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const { return state_->cancelled; }
    void Cancel();

private:
    std::shared_ptr<CancellationToken::State> state_;
};

namespace detail {
struct TaskStateBase {
    std::exception_ptr error;
    bool done = false;
    std::vector<std::function<void()>> continuations;
    void Finish() {
        done = true;
        auto cs = std::move(continuations);
        continuations.clear();
        for (auto& c : cs) c();
    }
};
template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

// What every task offers whatever its result type.
template <class T>
class TaskBase {
public:
    using State = TaskState<T>;

    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return IsCompleted() && state_->error; }
    bool IsCanceled() const {
        if (!IsFaulted()) return false;
        try {
            std::rethrow_exception(state_->error);
        } catch (const OperationCanceledException&) {
            return true;
        } catch (...) {
        }
        return false;
    }
    std::exception_ptr Exception() const { return state_ ? state_->error : nullptr; }

    bool await_ready() const noexcept { return IsCompleted(); }
    void await_suspend(std::coroutine_handle<> h) const { state_->continuations.push_back([h] { h.resume(); }); }

protected:
    TaskBase() = default;
    explicit TaskBase(std::shared_ptr<State> s) : state_(std::move(s)) {}
    static std::shared_ptr<State> Failed(std::exception_ptr e) {
        auto s = std::make_shared<State>();
        s->error = e;
        s->done = true;
        return s;
    }
    void ThrowIfNotSucceeded() const {
        if (!IsCompleted()) throw std::logic_error("task has not completed");
        if (state_->error) std::rethrow_exception(state_->error);
    }
    template <class Self>
    void ContinueWithSelf(const Self& self, std::function<void(const Self&)> fn) const {
        if (IsCompleted()) {
            fn(self);
            return;
        }
        state_->continuations.push_back([self, fn] { fn(self); });
    }

    std::shared_ptr<State> state_;
};
}  // namespace detail

template <class T = void>
class Task;

// Completes a task from outside a coroutine (callbacks, loaders).
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
    Task<T> GetTask() const;
    template <class U = T>
    bool TrySetResult(U&& v) requires(!std::is_void_v<T>) {
        if (state_->done) return false;
        state_->value.emplace(std::forward<U>(v));
        state_->Finish();
        return true;
    }
    bool TrySetResult() requires std::is_void_v<T> {
        if (state_->done) return false;
        state_->Finish();
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (state_->done) return false;
        state_->error = e;
        state_->Finish();
        return true;
    }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(OperationCanceledException())); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

// A main-thread asynchronous task. Coroutines returning Task<T> start at once and run until their
// first wait; co_await on a Task resumes when it completes. Failures are kept in the task and
// rethrown to whoever awaits it (or reads Result()).
template <class T>
class Task : public detail::TaskBase<T> {
    using Base = detail::TaskBase<T>;
    using Base::state_;

public:
    using State = detail::TaskState<T>;

    struct promise_type {
        std::shared_ptr<State> state = std::make_shared<State>();
        Task get_return_object() { return Task(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        template <class U>
        void return_value(U&& v) {
            state->value.emplace(std::forward<U>(v));
            state->Finish();
        }
        void unhandled_exception() {
            state->error = std::current_exception();
            state->Finish();
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : Base(std::move(s)) {}

    static Task FromResult(T v) {
        auto s = std::make_shared<State>();
        s->value.emplace(std::move(v));
        s->done = true;
        return Task(s);
    }
    static Task FromException(std::exception_ptr e) { return Task(Base::Failed(e)); }

    const T& Result() const {
        this->ThrowIfNotSucceeded();
        return *state_->value;
    }
    // Runs `fn` with this task when it completes (at once if it has).
    void ContinueWith(std::function<void(const Task&)> fn) const { this->ContinueWithSelf(*this, std::move(fn)); }

    T await_resume() const {
        if (state_->error) std::rethrow_exception(state_->error);
        return *state_->value;
    }
};

template <>
class Task<void> : public detail::TaskBase<void> {
    using Base = detail::TaskBase<void>;

public:
    using State = detail::TaskState<void>;

    struct promise_type {
        std::shared_ptr<State> state = std::make_shared<State>();
        Task get_return_object() { return Task(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() { state->Finish(); }
        void unhandled_exception() {
            state->error = std::current_exception();
            state->Finish();
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : Base(std::move(s)) {}
    static Task CompletedTask() {
        auto s = std::make_shared<State>();
        s->done = true;
        return Task(s);
    }
    static Task FromException(std::exception_ptr e) { return Task(Base::Failed(e)); }

    void Result() const { ThrowIfNotSucceeded(); }
    void ContinueWith(std::function<void(const Task&)> fn) const { ContinueWithSelf(*this, std::move(fn)); }

    void await_resume() const {
        if (state_->error) std::rethrow_exception(state_->error);
    }
};

template <class T>
Task<T> TaskCompletionSource<T>::GetTask() const { return Task<T>(state_); }

// ---- waits on the frame loop ----

// Completes on the next frame (or after `frames` frames); cancelled through the token.
Task<> NextFrame(CancellationToken token = {});
Task<> DelayFrame(int frames, CancellationToken token = {});
// Completes after `seconds` of game time (scaled unless ignoreTimeScale).
Task<> Delay(float seconds, bool ignoreTimeScale = false, CancellationToken token = {});
// Completes on the first frame on which `predicate` holds (checked once per frame).
Task<> WaitUntil(std::function<bool()> predicate, CancellationToken token = {});

// The first value of a stream as a task; an error if it completes empty or fails.
template <class T>
Task<T> ToTask(const Observable<T>& source, CancellationToken token = {}) {
    TaskCompletionSource<T> tcs;
    auto sub = std::make_shared<Disposable>();
    auto reg = std::make_shared<Disposable>();
    *sub = source.First().Subscribe(
        [tcs, reg](const T& v) mutable { reg->Dispose(); tcs.TrySetResult(v); },
        [tcs, reg](Error e) mutable { reg->Dispose(); tcs.TrySetException(e); });
    if (token.CanBeCanceled()) {
        *reg = token.Register([tcs, sub]() mutable {
            sub->Dispose();
            tcs.TrySetCanceled();
        });
    }
    return tcs.GetTask();
}

// Runs a task to completion without awaiting it; a failure goes to the engine log.
void Forget(const Task<>& task);
template <class T>
void Forget(const Task<T>& task) {
    task.ContinueWith([](const Task<T>& t) {
        if (t.IsFaulted()) Forget(Task<>::FromException(t.Exception()));
    });
}

}  // namespace Engine
