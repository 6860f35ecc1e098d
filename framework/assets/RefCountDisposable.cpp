/*
 * Keeps a count of dependents under a mutex; whichever of Dispose and Release is the last to meet
 * the end condition disposes the underlying resource.
 */
#include "tarn/framework/assets/RefCountDisposable.h"

#include <memory>

namespace QV::AssetBundle {

Engine::Disposable RefCountDisposable::GetDisposable() {
    std::lock_guard lock(mutex_);
    if (disposed_) return Engine::Disposable::Empty();
    ++count_;
    // A dependent decrements once; Engine::Disposable runs its action once however often disposed.
    return Engine::Disposable([self = shared_from_this()] { self->Release(); });
}

void RefCountDisposable::Release() {
    Engine::Disposable toDispose;
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return;
        // With the primary disposed and two dependents left, the first release goes from 2 to 1
        // and returns, the second reaches 0 and goes on to dispose.
        --count_;
        if (!primaryDisposed_ || count_ > 0) return;
        disposed_ = true;
        toDispose = underlying_;
    }
    // Runs outside the lock, because the disposal may call back into this object and std::mutex is
    // not recursive.
    toDispose.Dispose();
}

void RefCountDisposable::Dispose() {
    Engine::Disposable toDispose;
    {
        std::lock_guard lock(mutex_);
        if (disposed_ || primaryDisposed_) return;
        primaryDisposed_ = true;
        if (count_ > 0) return;
        disposed_ = true;
        toDispose = underlying_;
    }
    toDispose.Dispose();
}

bool RefCountDisposable::IsDisposed() const {
    std::lock_guard lock(mutex_);
    return disposed_;
}

}  // namespace QV::AssetBundle
