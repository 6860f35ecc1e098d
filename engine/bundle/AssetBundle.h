#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/bundle/AssetBundleFormat.h"
#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/task/Task.h"

namespace Engine {

class AssetBundle;

// What a decoder gets to make an asset from one entry of a bundle.
struct AssetBundleAsset {
    const AssetBundle& bundle;
    const std::string& name;
    AssetKind kind;
    const Bytes& bytes;
};

// Text and raw bytes of a Text, Config or Template entry.
class AssetBundleText final : public Object {
public:
    explicit AssetBundleText(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::string text() const { return ToText(bytes_); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A loaded bundle: named, typed assets read from a bundle file. Assets are made on first
// request by the decoder registered for the asked type and kept, so that asking twice gives the
// same object. Scenes of a loaded bundle can be loaded by name through the scene manager (see
// FindLoadedScene).
class AssetBundle final : public Object, public std::enable_shared_from_this<AssetBundle> {
public:
    using Decoder = std::function<std::shared_ptr<void>(const AssetBundleAsset&, std::string& error)>;

    ~AssetBundle() override;

    // Null (with `error` set) when the bytes are not a sound bundle file.
    static std::shared_ptr<AssetBundle> LoadFromMemory(Bytes bytes, std::string* error = nullptr);
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);

    // The bundle's own name, as the build tool wrote it.
    const std::string& bundleName() const { return Name(); }

    // An asset is found by its full name or by the text after its last '/', in any case.
    bool Contains(std::string_view name) const;
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool isStreamedSceneAssetBundle() const;
    bool isUnloaded() const { return unloaded_; }

    // The asset `name` as a T, or null when there is none of a kind a T can be made from (or the
    // bundle was unloaded).
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::static_pointer_cast<T>(LoadErased(name, std::type_index(typeid(T))));
    }
    // Every asset a T can be made from, in bundle order.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : LoadAllErased(std::type_index(typeid(T)))) out.push_back(std::static_pointer_cast<T>(p));
        return out;
    }
    // The same lookup, answered on the next frame.
    template <class T>
    Task<std::shared_ptr<T>> LoadAssetAsync(std::string name) {
        TaskCompletionSource<std::shared_ptr<T>> tcs;
        std::weak_ptr<AssetBundle> weak = weak_from_this();
        NextFrame().ContinueWith([tcs, weak, name](const Task<>&) mutable {
            auto self = weak.lock();
            tcs.TrySetResult(self ? self->template LoadAsset<T>(name) : std::shared_ptr<T>());
        });
        return tcs.GetTask();
    }

    // The raw bytes of an entry (decompressed). False when there is none or it cannot be read.
    bool ReadBytes(std::string_view name, Bytes& out, std::string& error) const;

    // Frees the bundle. With `unloadAllLoadedObjects` every engine object made from it is
    // destroyed as well; without, objects already handed out stay usable.
    void Unload(bool unloadAllLoadedObjects);

    // Registers how a T is made from entries of the given kinds (one decoder per type; a later
    // registration replaces it).
    template <class T>
    static void RegisterDecoder(std::vector<AssetKind> kinds,
                                std::function<std::shared_ptr<T>(const AssetBundleAsset&, std::string& error)> fn) {
        Object* (*asObject)(void*) = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) asObject = [](void* p) -> Object* { return static_cast<T*>(p); };
        AddDecoder(std::type_index(typeid(T)), std::move(kinds),
                   [fn](const AssetBundleAsset& a, std::string& e) -> std::shared_ptr<void> { return fn(a, e); },
                   asObject);
    }

    // Bundles that are loaded now (not unloaded), in load order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The description of scene `sceneName` (full name or last segment) from a loaded bundle; the
    // scene source reads scenes of bundles through this.
    static bool FindLoadedScene(std::string_view sceneName, Bytes& out, std::string* error = nullptr);

private:
    AssetBundle() = default;
    struct Loaded {
        std::shared_ptr<void> value;
        Object* object;
    };
    std::shared_ptr<void> LoadErased(std::string_view name, std::type_index type);
    std::vector<std::shared_ptr<void>> LoadAllErased(std::type_index type);
    std::shared_ptr<void> Decode(std::size_t index, std::type_index type);
    static void AddDecoder(std::type_index type, std::vector<AssetKind> kinds, Decoder fn, Object* (*asObject)(void*));

    Bytes file_;
    AssetBundleFormat::Layout layout_;
    std::map<std::pair<std::size_t, std::type_index>, Loaded> loaded_;
    bool unloaded_ = false;
};

}  // namespace Engine
