#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Scene.h"

namespace Engine {

// A load that completes on a later frame with the asset or an error text. It is an
// AsyncOperation, so anything that waits for operations can wait for it.
template <class T>
class AssetRequest : public AsyncOperation {
public:
    explicit AssetRequest(std::string address) : address_(std::move(address)) {}
    const std::string& address() const { return address_; }
    // The asset once done; null when the load failed (see error()).
    const std::shared_ptr<T>& asset() const { return asset_; }
    // Runs fn(asset, error) when done (at once when already done); the asset is null on failure.
    void Then(std::function<void(const std::shared_ptr<T>&, const std::string&)> fn) {
        OnCompleted([this, fn = std::move(fn)](AsyncOperation&) { fn(asset_, error()); });
    }

private:
    friend class Assets;
    void Finish(std::shared_ptr<T> asset, std::string error) {
        asset_ = std::move(asset);
        Complete(std::move(error));
    }
    std::string address_;
    std::shared_ptr<T> asset_;
};

// Assets by address. Every content/catalog/*.json file is an object mapping addresses to files
// relative to the content root; the files are merged, so each area of the game keeps its own
// catalogue file. How a file becomes a T:
//   - a loader registered for T (audio clips, textures, meshes, ... from their modules),
//   - Engine::Template: a template file,
//   - a type with VisitFields: a configuration asset (a JSON file read strictly into a new T),
//   - nlohmann::json: the parsed document.
// Loaded assets are cached by file and type until released. Everything runs on the main thread
// of the current runtime; each runtime has its own catalogue and cache.
class Assets {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& file, std::string& error)>;

    // Loads at once; null with `error` on failure.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& address, std::string& error) {
        CheckAssetType<T>();
        auto asset = detail::LoadAddressed(address, typeid(T), &detail::MakeAsset<T>, error);
        return std::static_pointer_cast<T>(asset);
    }
    // Loads at once; null and one error line in the log on failure.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& address) {
        std::string error;
        auto asset = Load<T>(address, error);
        if (!asset) ReportLoadError("asset", address, error);
        return asset;
    }
    // Starts a load that completes on a later frame (never during this call).
    template <class T>
    static std::shared_ptr<AssetRequest<T>> LoadAsync(const std::string& address) {
        CheckAssetType<T>();
        auto request = std::make_shared<AssetRequest<T>>(address);
        Queue(address, [request] {
            std::string error;
            auto asset = Load<T>(request->address(), error);
            request->Finish(std::move(asset), asset ? std::string() : std::move(error));
        });
        return request;
    }

    // Loads a file by its path relative to the content root, through the same cache.
    template <class T>
    static std::shared_ptr<T> LoadFile(const std::string& relativePath, std::string& error) {
        CheckAssetType<T>();
        return std::static_pointer_cast<T>(LoadFileErased(relativePath, typeid(T), &detail::MakeAsset<T>, error));
    }

    // Drops the cached assets of an address (every type); holders keep theirs.
    static void Release(const std::string& address);
    // Drops every cached asset nobody else holds.
    static void UnloadUnused();
    static void ReleaseAll();

    static bool Exists(const std::string& address);
    // The file of an address (content root included).
    static bool FileOf(const std::string& address, std::string& file, std::string& error);
    static std::vector<std::string> Addresses();
    // Reads the catalogue files again (after content changed on disk).
    static void ReloadCatalogue();

    // A content file that comes after the start (the browser page fetches the music once the
    // game draws, so the first visit plays sooner): until it is marked arrived, asynchronous loads
    // of it wait instead of failing. Loads at once are not held: they fail as for a missing file.
    // Paths are relative to the content root, as the catalogue names them.
    static void MarkArriving(const std::string& relativePath);
    static void MarkArrived(const std::string& relativePath);

    // How files become T for every runtime. `file` is the full path; the error text need not
    // name the file. A loader registered again replaces the earlier one.
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string& file, std::string& error)> loader) {
        RegisterLoaderErased(typeid(T), [loader = std::move(loader)](const std::string& file, std::string& error) {
            return std::static_pointer_cast<void>(loader(file, error));
        });
    }
    static const Loader* FindLoader(const std::type_info& type);

    // Logs "Cannot load <kind> "<name>": <error>" the first time this runtime meets it.
    static void ReportLoadError(const char* kind, const std::string& name, const std::string& error);

private:
    template <class T>
    static void CheckAssetType() {
        static_assert(!std::is_base_of_v<Component, T>,
                      "components are not assets: load the Template and instantiate it (Instantiate<T>)");
    }
    static void RegisterLoaderErased(const std::type_info& type, Loader loader);
    static std::shared_ptr<void> LoadFileErased(const std::string& relativePath, const std::type_info& type,
                                                detail::AssetFactory factory, std::string& error);
    // Runs on a later frame, and not while the file of `address` is still arriving.
    static void Queue(const std::string& address, std::function<void()> run);
};

}  // namespace Engine
