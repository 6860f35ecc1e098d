#pragma once
#include <memory>
#include <string>

#include "tarn/engine/content/Resources.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

// What a configuration asset is when its file is missing or bad (the loader logs one line).
enum class MissingAsset {
    Null,      // callers see null and choose their own defaults
    Defaults,  // a default-made asset stands in
};

// A configuration asset in the resources folder, loaded once per runtime and kept by it. Set()
// puts another in its place for the rest of the runtime (tests, tools). Both end with the
// runtime, so a runtime run inside another leaves the outer one's asset as it was.
template <class T>
class ConfigAsset {
public:
    // Null without a runtime, or when the asset is missing and `missing` is Null (tried again
    // on the next call, as the file may appear).
    static T* Get(const std::string& name, MissingAsset missing = MissingAsset::Null) {
        return GetShared(name, missing).get();
    }
    static std::shared_ptr<T> GetShared(const std::string& name, MissingAsset missing = MissingAsset::Null) {
        Runtime* rt = Runtime::TryCurrent();
        if (!rt) return nullptr;
        auto& asset = rt->Service<Slot>().asset;
        if (!asset) {
            asset = Resources::Load<T>(name);
            if (!asset && missing == MissingAsset::Defaults) asset = std::make_shared<T>();
        }
        return asset;
    }
    // Null: loaded again from the file on the next Get() (and nothing to do without a runtime).
    static void Set(std::shared_ptr<T> asset) {
        if (!asset) {
            if (Slot* slot = FindCurrentService<Slot>()) slot->asset = nullptr;
            return;
        }
        CurrentService<Slot>().asset = std::move(asset);
    }

private:
    struct Slot {
        std::shared_ptr<T> asset;
    };
};

}  // namespace Engine
