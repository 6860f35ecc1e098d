#pragma once
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/framework/assets/AssetLoaderBase.h"
#include "tarn/framework/core/TypeName.h"

namespace QV::AssetBundle {

using AssetsCallback = std::function<void(const std::vector<std::shared_ptr<void>>&)>;

// The request logic shared by the three sources that load real bundles: every public load is
// deferred until a manifest is held, and several assets of one bundle load with one request.
class OptimizedAssetLoaderBase : public AssetLoaderBase {
public:
    // Element i belongs to the i-th name; null where the bundle has no such asset (slot 17).
    template <class T>
    void Load(const std::string& assetBundleName, const std::vector<std::string>& assetNames, bool isAutoUnload,
              std::function<void(const std::vector<std::shared_ptr<T>>&)> completedEvent, ErrorCallback errorEvent,
              RetryHandlingDelegate retryHandlingEvent = {}) {
        LoadAssets(
            assetBundleName, assetNames, AssetQuery::Of<T>(), isAutoUnload,
            [completedEvent](const std::vector<std::shared_ptr<void>>& items) {
                std::vector<std::shared_ptr<T>> out;
                for (auto& p : items) out.push_back(std::static_pointer_cast<T>(p));
                if (completedEvent) completedEvent(out);
            },
            std::move(errorEvent), std::move(retryHandlingEvent));
    }
    using AssetLoaderBase::Load;

    virtual void LoadAssets(const std::string& assetBundleName, const std::vector<std::string>& assetNames,
                            const AssetQuery& query, bool isAutoUnload, AssetsCallback completedEvent, ErrorCallback errorEvent,
                            RetryHandlingDelegate retryHandlingEvent);

    void LoadAsset(const std::string& assetBundleName, const std::string& assetName, const AssetQuery& query, bool isAutoUnload,
                   AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) override;
    void LoadMainAsset(const std::string& assetBundleName, const AssetQuery& query, bool isAutoUnload,
                       AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate retryHandlingEvent) override;
    void LoadScene(const std::string& assetBundleName, const std::string& sceneName, Engine::LoadSceneMode sceneMode,
                   SceneCallback completedEvent, ErrorCallback errorEvent) override;
    // The base release, then the source's object goes and its singleton is cleared.
    void Release() override;

    // "<url>?t=<local time as yyyyMMddHHmmss>": every fetch of the platform manifest bundle gets a
    // URL of its own, to the second.
    static std::string ManifestBundleUrl(const std::string& url, std::time_t now);

protected:
    // The custom manifest over HTTP, for the web-request and legacy sources (the streaming-assets
    // source reads its file instead): a failure or an error status is NotFound, bytes that are no
    // manifest are Null. The request is disposed once the outcome is decided.
    void LoadCustomManifest(const std::string& url, std::function<void(std::shared_ptr<CustomAssetBundleManifest>)> completedEvent,
                            ErrorCallback errorEvent) override;
    void LoadFiles(const std::string& assetBundleName, const std::vector<std::string>& assetNames, const AssetQuery& query,
                   bool isAutoUnload, AssetsCallback completedEvent, ErrorCallback errorEvent,
                   RetryHandlingDelegate retryHandlingEvent);
    // The bundle name single loads pass on (lower-cased; the streaming-assets source keeps it).
    virtual std::string PassedName(const std::string& assetBundleName) const;
    virtual void ClearInstance() = 0;

    // Stall detection of a bundle download: any change of progress resets the stall time.
    struct StallWatch {
        float progress = 0;
        float stopTime = 0;
        // True once the outcome must be decided (done, or stalled for the time-out).
        bool Step(float requestProgress, bool done, CachedAssetBundleData& record);
    };
};

// The singleton of a source: a persistent object named after the source's full type name.
template <class T>
class SourceInstance {
public:
    static T* Get() { return instance_.Get(); }
    static T* Create() {
        if (T* existing = instance_.Get()) return existing;
        Engine::GameObject* go = Engine::GameObject::Create(FullTypeName<T>());
        T* t = go->AddComponent<T>();
        instance_ = t;
        Engine::DontDestroyOnLoad(go);
        return t;
    }
    static void Clear() { instance_ = nullptr; }

private:
    inline static Engine::Ref<T> instance_;
};

}  // namespace QV::AssetBundle
