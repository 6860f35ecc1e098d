/*
 * Couples shared values with the clean-up due when their user is finished with them. The handle
 * types differ in where the value comes from and in what disposal sets off: an action, another
 * disposable, another handle, or a share in a reference count. They plug into BaseDisposable by
 * overriding its disposal hooks, and DisposableResource gathers the factories. Handles can be
 * nested, since several of them take another handle as their source.
 */
#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/framework/assets/BaseDisposable.h"
#include "tarn/framework/assets/IDisposableResource.h"
#include "tarn/framework/assets/RefCountDisposable.h"

namespace QV::AssetBundle {

// Reads through a getter; disposal runs an action and drops the getter. The action also runs
// when the handle is reclaimed without having been disposed.
template <class T>
class AnonymousDisposableResource : public BaseDisposable, public IDisposableResource<T> {
public:
    AnonymousDisposableResource(std::function<void()> disposeAction, std::function<std::shared_ptr<T>()> getter)
        : disposeAction(std::move(disposeAction)), getter(std::move(getter)) {}
    // Called from this destructor because the override below and its members still exist here; a
    // virtual call made from the base destructor would no longer reach them.
    ~AnonymousDisposableResource() override { Finalize(); }

    // The getter runs on each call and nothing is cached. Once disposal has dropped it, the result
    // is null.
    std::shared_ptr<T> Value() const override { return getter ? getter() : nullptr; }

protected:
    void DisposeUnmanaged() override {
        // The action is taken out of the member before it runs, so a nested disposal finds nothing
        // to run again. The explicit null is needed because a moved-from std::function has an
        // unspecified state.
        auto action = std::move(disposeAction);
        disposeAction = nullptr;
        if (action) action();
        // Dropped last, so the action can still read Value().
        getter = nullptr;
    }

private:
    std::function<void()> disposeAction;
    std::function<std::shared_ptr<T>()> getter;
};

// Holds a value; disposal disposes another disposable. The value stays readable afterwards.
template <class T>
class AnonymousDisposableResourceFromValue : public BaseDisposable, public IDisposableResource<T> {
public:
    AnonymousDisposableResourceFromValue(Engine::Disposable dispose, std::shared_ptr<T> value)
        : dispose(std::move(dispose)), value(std::move(value)) {}

    // The handle shares ownership, so the object's memory stays until the handle itself goes, even
    // after disposal.
    std::shared_ptr<T> Value() const override { return value; }

protected:
    void DisposeManaged() override { dispose.Dispose(); }

private:
    Engine::Disposable dispose;
    std::shared_ptr<T> value;
};

// Disposes another handle, then runs an action.
template <class T>
class DisposableResourcePlusAction : public BaseDisposable, public IDisposableResource<T> {
public:
    DisposableResourcePlusAction(ResourceHandle<T> src, std::function<void()> act) : src(std::move(src)), act(std::move(act)) {}

    std::shared_ptr<T> Value() const override { return src ? src->Value() : nullptr; }

protected:
    void DisposeManaged() override {
        // The source goes first, so the action sees it already disposed. The action runs even when
        // there is no source.
        if (src) src->Dispose();
        if (act) act();
    }

private:
    ResourceHandle<T> src;
    std::function<void()> act;
};

// A resource shared by reference count. This handle is the primary reference; every
// GetDisposableResource() hands out a dependent one. The source is disposed once the primary and
// every dependent have been disposed, or at once by DisposeForce().
template <class T>
class RefCountDisposableResource : public BaseDisposable, public IDisposableResource<T> {
public:
    explicit RefCountDisposableResource(ResourceHandle<T> src)
        : src(src), refCounter(RefCountDisposable::Create(Engine::Disposable([src] {
              if (src) src->Dispose();
          }))) {}

    std::shared_ptr<T> Value() const override { return src ? src->Value() : nullptr; }

    std::shared_ptr<AnonymousDisposableResourceFromValue<T>> GetDisposableResource() {
        // The value is read once, now; the dependent keeps that pointer and does not ask the
        // source again.
        return std::make_shared<AnonymousDisposableResourceFromValue<T>>(refCounter->GetDisposable(), Value());
    }
    std::shared_ptr<AnonymousDisposableResourceFromValue<T>> DisposeAndGetDisposableResouce() {
        // The dependent must be taken before the primary is disposed, or the count could run out
        // in between and dispose the source.
        auto handle = GetDisposableResource();
        Dispose();
        return handle;
    }
    void DisposeForce() {
        // Bypasses the counter, so outstanding dependents do not delay it.
        if (src) src->Dispose();
    }
    // Reports the state of the shared counter, not whether this particular handle was disposed.
    bool IsDisposed() const { return refCounter->IsDisposed(); }

    static std::shared_ptr<RefCountDisposableResource<T>> Create(std::function<void()> dispose, std::shared_ptr<T> val) {
        // The action and value are wrapped as a source handle, so the action runs when that source
        // is disposed, not directly with the primary.
        return std::make_shared<RefCountDisposableResource<T>>(
            std::make_shared<AnonymousDisposableResourceFromValue<T>>(Engine::Disposable(std::move(dispose)), std::move(val)));
    }

protected:
    // Gives up only the primary's share; disposing the source is left to the counter's callback.
    void DisposeManaged() override { refCounter->Dispose(); }

private:
    ResourceHandle<T> src;
    std::shared_ptr<RefCountDisposable> refCounter;
};

// Makes resource handles.
class DisposableResource {
public:
    template <class T>
    static std::shared_ptr<AnonymousDisposableResource<T>> Create(std::function<void()> disposeAction,
                                                                  std::function<std::shared_ptr<T>()> getter) {
        return std::make_shared<AnonymousDisposableResource<T>>(std::move(disposeAction), std::move(getter));
    }
    template <class T>
    static std::shared_ptr<AnonymousDisposableResourceFromValue<T>> Create(Engine::Disposable dispose, std::shared_ptr<T> value) {
        return std::make_shared<AnonymousDisposableResourceFromValue<T>>(std::move(dispose), std::move(value));
    }
    template <class T>
    static std::shared_ptr<DisposableResourcePlusAction<T>> DoOnDispose(ResourceHandle<T> src, std::function<void()> act) {
        return std::make_shared<DisposableResourcePlusAction<T>>(std::move(src), std::move(act));
    }
    template <class T>
    static std::shared_ptr<RefCountDisposableResource<T>> RefCount(ResourceHandle<T> src) {
        return std::make_shared<RefCountDisposableResource<T>>(std::move(src));
    }
    // A handle whose disposal destroys the engine object, if it still exists; null for none.
    template <class T>
    static std::shared_ptr<AnonymousDisposableResourceFromValue<T>> CreateDestructionUponDisposal(std::shared_ptr<T> resource) {
        static_assert(std::is_base_of_v<Engine::Object, T>, "only engine objects can be destroyed");
        // No object gives no handle, so callers must test the result before using it.
        if (!resource) return nullptr;
        // Taken while resource still holds the pointer, as it is moved away below. The callback
        // goes through this reference because the engine object may have been destroyed by other
        // means before disposal.
        Engine::Ref<Engine::Object> ref(resource.get());
        return Create<T>(Engine::Disposable([ref] {
                             if (Engine::Object* o = ref.Get()) Engine::Destroy(o);
                         }),
                         std::move(resource));
    }
};

}  // namespace QV::AssetBundle
