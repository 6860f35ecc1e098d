#pragma once
#include <memory>
#include <mutex>

#include "tarn/engine/rx/Disposable.h"

namespace QV::AssetBundle {

// A disposable shared by several holders: the underlying one is disposed exactly once, when the
// primary has been disposed and every dependent handed out by GetDisposable() has been disposed
// too. Its operations take a lock of their own, so dependents may be disposed from any thread.
// (A candidate for the engine's reactive library; kept here until something else needs it.)
class RefCountDisposable : public std::enable_shared_from_this<RefCountDisposable> {
public:
    // Dependents keep the counter alive, so it is always held by a shared pointer.
    static std::shared_ptr<RefCountDisposable> Create(Engine::Disposable underlying) {
        return std::shared_ptr<RefCountDisposable>(new RefCountDisposable(std::move(underlying)));
    }
    RefCountDisposable(const RefCountDisposable&) = delete;
    RefCountDisposable& operator=(const RefCountDisposable&) = delete;

    // A dependent that counts until disposed; one that does nothing once the underlying is gone.
    Engine::Disposable GetDisposable();
    // Disposes the primary.
    void Dispose();
    bool IsDisposed() const;

private:
    explicit RefCountDisposable(Engine::Disposable underlying) : underlying_(std::move(underlying)) {}
    void Release();
    mutable std::mutex mutex_;
    Engine::Disposable underlying_;
    int count_ = 0;
    bool primaryDisposed_ = false;
    bool disposed_ = false;
};

}  // namespace QV::AssetBundle
