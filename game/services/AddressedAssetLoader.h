/*
 * Turns an address into a ready asset or component through coroutines. LoadAsset awaits LoadRaw,
 * which bridges the content module's callback to a task, and then records the result with
 * Remember, which counts one reference per successful load. Callers balance each load with a
 * Release of the same address. Plain assets are shared pointers, while components belong to an
 * object this loader keeps.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/task/Task.h"
#include "tarn/framework/core/SingletonClass.h"

namespace Tarn {

// Loads assets by address with reference counts. A component type is loaded as its template,
// kept as an inactive object, and the component of that object is the result.
class AddressedAssetLoader : public QV::SingletonClass<AddressedAssetLoader> {
public:
    // A component is handed out as a bare pointer, because its game object owns it; it is valid
    // only until that object is destroyed by a release.
    template <class T>
    using Result = std::conditional_t<std::is_base_of_v<Engine::Component, T>, T*, std::shared_ptr<T>>;

    ~AddressedAssetLoader();

    // Cancelled when `lifeObj` is destroyed.
    template <class T>
    Engine::Task<Result<T>> LoadAsset(Engine::Object* lifeObj, const std::string& resourceName) {
        return LoadAsset<T>(resourceName, CancelWhenDestroyed(lifeObj));
    }

    // The name and token are taken by value because the coroutine may resume after the caller's
    // own variables are gone.
    template <class T>
    Engine::Task<Result<T>> LoadAsset(std::string resourceName, Engine::CancellationToken token) {
        if constexpr (std::is_base_of_v<Engine::Component, T>) {
            auto tmpl = co_await LoadRaw<Engine::Template>(resourceName, token);
            // The first object loaded for an address stays the one handed out.
            auto known = loadedDict.find(resourceName);
            // Looked up after the wait, not before: another load of the same address may have
            // finished in the meantime, and its object must then be shared.
            Engine::GameObject* go = known != loadedDict.end() ? known->second.object.Get() : nullptr;
            bool fresh = go == nullptr;
            if (fresh) go = Engine::Instantiate(*tmpl, PrefabHolder()->transform());
            if (!go) throw std::runtime_error("cannot instantiate " + resourceName);
            T* component = go->GetComponent<T>();
            if (!component) {
                // Only an object made by this call is removed. A known one may be in use under
                // another component type.
                if (fresh) Engine::DestroyImmediate(go);
                throw std::runtime_error(resourceName + " has no component of the requested type");
            }
            // For a known address Remember ignores the entry and only raises the count, so an
            // empty one is passed.
            Remember(resourceName, Entry{nullptr, fresh ? Engine::Ref<Engine::GameObject>(go) : Engine::Ref<Engine::GameObject>()});
            co_return component;
        } else {
            auto asset = co_await LoadRaw<T>(resourceName, token);
            Remember(resourceName, Entry{asset, {}});
            co_return asset;
        }
    }

    void Release(const std::string& resourceName, bool isForceRelease);
    void ReleaseAll();
    std::string GetDebugLogs() const;

    // Introspection for tests and tools.
    bool IsLoaded(const std::string& resourceName) const { return loadedDict.count(resourceName) > 0; }
    int ReferenceCount(const std::string& resourceName) const {
        auto it = referenceCounterDict.find(resourceName);
        return it == referenceCounterDict.end() ? 0 : it->second;
    }

private:
    friend class QV::SingletonClass<AddressedAssetLoader>;
    AddressedAssetLoader() = default;

    // One of the two fields is filled: asset for plain types, object for components. The void
    // pointer still deletes the asset as its real type.
    struct Entry {
        std::shared_ptr<void> asset;
        Engine::Ref<Engine::GameObject> object;
    };

    // Cancelling ends the wait with a cancelled task but does not stop the request. Whichever
    // comes first, answer or cancellation, settles the task, and the Try calls let the later one
    // pass without effect.
    template <class T>
    static Engine::Task<std::shared_ptr<T>> LoadRaw(std::string address, Engine::CancellationToken token) {
        token.ThrowIfCancellationRequested();
        Engine::TaskCompletionSource<std::shared_ptr<T>> tcs;
        auto request = Engine::Assets::LoadAsync<T>(address);
        auto reg = std::make_shared<Engine::Disposable>(
            token.Register([tcs]() mutable { tcs.TrySetCanceled(); }));
        request->Then([tcs, reg, address](const std::shared_ptr<T>& asset, const std::string& error) mutable {
            // The answer is here, so the token no longer needs to hold the cancel callback.
            reg->Dispose();
            if (asset) tcs.TrySetResult(asset);
            else tcs.TrySetException(std::make_exception_ptr(std::runtime_error(address + ": " + error)));
        });
        co_return co_await tcs.GetTask();
    }

    void Remember(const std::string& address, Entry entry);
    static Engine::CancellationToken CancelWhenDestroyed(Engine::Object* lifeObj);
    Engine::GameObject* PrefabHolder();
    void ReleaseEntry(const std::string& address, Entry& entry);

    // Insertion order is kept for the debug text.
    std::vector<std::string> loadedOrder;
    std::map<std::string, Entry> loadedDict;
    std::vector<std::string> countedOrder;
    std::map<std::string, int> referenceCounterDict;
    Engine::Ref<Engine::GameObject> prefabHolder;
};

}  // namespace Tarn
