/*
 * Implements cancellation and the waits that turn frame-clock streams into tasks. Each wait goes
 * through FromStream, where the stream and the token compete to complete one TaskCompletionSource
 * and the first outcome wins. Continuations run directly inside the completing call, so a waiting
 * coroutine resumes there.
 */
#include "tarn/engine/task/Task.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/rx/FrameClock.h"

namespace Engine {

Disposable CancellationToken::Register(std::function<void()> fn) const {
    if (!state_) return Disposable::Empty();
    if (state_->cancelled) {
        fn();
        return Disposable::Empty();
    }
    int id = ++state_->nextId;
    state_->callbacks.emplace_back(id, std::move(fn));
    // The returned handle holds the state weakly, so it neither keeps it alive nor fails when
    // disposed after it is gone.
    std::weak_ptr<State> weak = state_;
    return Disposable([weak, id] {
        if (auto s = weak.lock()) std::erase_if(s->callbacks, [id](auto& p) { return p.first == id; });
    });
}

void CancellationTokenSource::Cancel() {
    if (state_->cancelled) return;
    // Set before the callbacks run, so a nested Cancel returns at once and a new registration runs
    // immediately.
    state_->cancelled = true;
    // The list is moved out because a callback may register or dispose, which would otherwise
    // change the vector during the loop.
    auto cbs = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& [id, fn] : cbs) fn();
}

namespace {
Task<> FromStream(Observable<Unit> stream, CancellationToken token) {
    if (token.IsCancellationRequested()) return Task<>::FromException(std::make_exception_ptr(OperationCanceledException()));
    TaskCompletionSource<> tcs;
    // Both handles live in shared holders because the callbacks that use them are created before
    // the handles are assigned.
    auto reg = std::make_shared<Disposable>();
    auto sub = std::make_shared<Disposable>();
    *sub = stream.Subscribe(
        [tcs, reg](const Unit&) mutable {
            reg->Dispose();
            tcs.TrySetResult();
        },
        [tcs, reg](Error e) mutable {
            reg->Dispose();
            tcs.TrySetException(e);
        });
    if (token.CanBeCanceled()) {
        *reg = token.Register([tcs, sub]() mutable {
            // Stops the stream before completing the task, so a cancelled WaitUntil no longer
            // calls its predicate.
            sub->Dispose();
            tcs.TrySetCanceled();
        });
    }
    return tcs.GetTask();
}
}  // namespace

Task<> NextFrame(CancellationToken token) { return FromStream(Rx::TimerFrame(1), token); }
Task<> DelayFrame(int frames, CancellationToken token) { return FromStream(Rx::TimerFrame(frames), token); }
Task<> Delay(float seconds, bool ignoreTimeScale, CancellationToken token) {
    return FromStream(Rx::Timer(seconds, ignoreTimeScale), token);
}
Task<> WaitUntil(std::function<bool()> predicate, CancellationToken token) {
    // A condition that already holds completes without waiting for a frame and without looking at
    // the token.
    if (predicate()) return Task<>::CompletedTask();
    return FromStream(Rx::EveryUpdate().Where([predicate](const Unit&) { return predicate(); }).Take(1), token);
}

void Forget(const Task<>& task) {
    task.ContinueWith([](const Task<>& t) {
        // Cancellation is stored as an exception, so a cancelled task also counts as faulted and
        // must be left out of the log here.
        if (!t.IsFaulted() || t.IsCanceled()) return;
        try {
            std::rethrow_exception(t.Exception());
        } catch (const std::exception& e) {
            Log::ErrorF("Unhandled failure in an asynchronous task: {}", e.what());
        } catch (...) {
            Log::Error("Unhandled failure in an asynchronous task.");
        }
    });
}

}  // namespace Engine
