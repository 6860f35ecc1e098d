/*
 * Opens asset bundles from memory or a file and turns their entries into typed assets on request.
 * Parsing fills layout_ and the raw bytes stay in file_; a load finds an entry by name and kind,
 * reads its bytes, runs the decoder registered for the asked type and caches the result in
 * loaded_. One process-wide registry, guarded by a mutex, holds the decoders and weak references
 * to the loaded bundles, through which scenes are found. After Unload the lookups by name return
 * nothing.
 */
#include "tarn/engine/bundle/AssetBundle.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {

// How one C++ type is made: the entry kinds it accepts, the function that builds it, and an
// optional cast. asObject has to go through the concrete type, because a void pointer cannot be
// cast straight to a base class that may sit at another address.
struct DecoderEntry {
    std::vector<AssetKind> kinds;
    AssetBundle::Decoder fn;
    Object* (*asObject)(void*) = nullptr;
};

// The mutex guards both containers. Bundles are held weakly, so being listed here does not keep
// one alive.
struct Registry {
    std::mutex mutex;
    std::map<std::type_index, DecoderEntry> decoders;
    std::vector<std::weak_ptr<AssetBundle>> loaded;

    Registry() {
        decoders.emplace(std::type_index(typeid(AssetBundleText)),
                         DecoderEntry{{AssetKind::Text, AssetKind::Config, AssetKind::Template},
                                      [](const AssetBundleAsset& a, std::string&) -> std::shared_ptr<void> {
                                          return std::make_shared<AssetBundleText>(a.bytes);
                                      },
                                      [](void* p) -> Object* { return static_cast<AssetBundleText*>(p); }});
    }
};

Registry& TheRegistry() {
    // Built on first use, so decoders can be added even while other static objects are being
    // initialized.
    static Registry r;
    return r;
}

bool FindDecoder(std::type_index type, DecoderEntry& out) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.decoders.find(type);
    if (it == r.decoders.end()) return false;
    // Copied out so the decoder runs after the lock is released; it may then load from bundles
    // itself without deadlocking on the mutex.
    out = it->second;
    return true;
}

bool KindFits(const DecoderEntry& d, AssetKind kind) {
    return std::find(d.kinds.begin(), d.kinds.end(), kind) != d.kinds.end();
}

}  // namespace

void AssetBundle::AddDecoder(std::type_index type, std::vector<AssetKind> kinds, Decoder fn, Object* (*asObject)(void*)) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Assignment replaces an earlier decoder for the same type, the built-in text one included.
    r.decoders[type] = DecoderEntry{std::move(kinds), std::move(fn), asObject};
}

AssetBundle::~AssetBundle() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The last shared_ptr is gone by the time the destructor runs, so this bundle's own entry
    // already reads as expired and needs no pointer comparison.
    std::erase_if(r.loaded, [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); });
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(Bytes bytes, std::string* error) {
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    std::string why;
    // A bundle is listed only after it parses, so a bad file never shows up among the loaded ones.
    if (!AssetBundleFormat::Parse(bytes, b->layout_, why)) {
        if (error) *error = why;
        return nullptr;
    }
    b->file_ = std::move(bytes);
    b->SetName(b->layout_.bundleName);
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.loaded, [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); });
    r.loaded.push_back(b);
    return b;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators stop the same way at the end of the file and on a read error; bad() tells the
    // two apart.
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    return LoadFromMemory(std::move(bytes), error);
}

bool AssetBundle::Contains(std::string_view name) const {
    if (unloaded_) return false;
    for (auto& e : layout_.entries) {
        if (e.kind == AssetKind::Scene) continue;
        if (AssetBundleFormat::NameEquals(e.name, name) ||
            AssetBundleFormat::NameEquals(AssetBundleFormat::LastSegment(e.name), name))
            return true;
    }
    return false;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (unloaded_) return out;
    for (auto& e : layout_.entries)
        if (e.kind != AssetKind::Scene) out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    if (unloaded_) return out;
    for (auto& e : layout_.entries)
        if (e.kind == AssetKind::Scene) out.push_back(e.name);
    return out;
}

// Looks only at layout_, which Unload leaves in place, so the answer is the same after unloading.
bool AssetBundle::isStreamedSceneAssetBundle() const {
    for (auto& e : layout_.entries)
        if (e.kind == AssetKind::Scene) return true;
    return false;
}

// Results are cached by entry and type: asking again returns the same object, while the same entry
// asked as another type is decoded separately. Failures are not cached, so each new request tries
// and warns again.
std::shared_ptr<void> AssetBundle::Decode(std::size_t index, std::type_index type) {
    auto key = std::make_pair(index, type);
    if (auto it = loaded_.find(key); it != loaded_.end()) return it->second.value;
    DecoderEntry d;
    if (!FindDecoder(type, d)) return nullptr;
    const auto& entry = layout_.entries[index];
    Bytes bytes;
    std::string error;
    if (!AssetBundleFormat::ReadEntry(file_, layout_, entry, bytes, error)) {
        Log::WarningF("Bundle {}: {}", Name(), error);
        return nullptr;
    }
    std::shared_ptr<void> value = d.fn(AssetBundleAsset{*this, entry.name, entry.kind, bytes}, error);
    if (!value) {
        Log::WarningF("Bundle {}: cannot make an asset of \"{}\"{}{}", Name(), entry.name, error.empty() ? "" : ": ", error);
        return nullptr;
    }
    Object* obj = d.asObject ? d.asObject(value.get()) : nullptr;
    // A name set by the decoder is kept; otherwise "ui/icon" becomes "icon".
    if (obj && obj->Name().empty()) obj->SetName(std::string(AssetBundleFormat::LastSegment(entry.name)));
    loaded_.emplace(key, Loaded{value, obj});
    return value;
}

std::shared_ptr<void> AssetBundle::LoadErased(std::string_view name, std::type_index type) {
    if (unloaded_) return nullptr;
    DecoderEntry d;
    if (!FindDecoder(type, d)) {
        Log::WarningF("Bundle {}: no asset of the asked type can be made (\"{}\")", Name(), name);
        return nullptr;
    }
    // A full name wins over a last-segment match, so "ui/icon" and "icon" can both be asked for.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < layout_.entries.size(); ++i) {
            const auto& e = layout_.entries[i];
            // Skipping kinds the type cannot use lets entries of the same name but different kinds
            // be told apart by the asked type.
            if (!KindFits(d, e.kind)) continue;
            std::string_view candidate = pass == 0 ? std::string_view(e.name) : AssetBundleFormat::LastSegment(e.name);
            // The first match decides: if it fails to decode, the result is null and no later
            // entry is tried.
            if (AssetBundleFormat::NameEquals(candidate, name)) return Decode(i, type);
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<void>> AssetBundle::LoadAllErased(std::type_index type) {
    std::vector<std::shared_ptr<void>> out;
    if (unloaded_) return out;
    DecoderEntry d;
    if (!FindDecoder(type, d)) return out;
    for (std::size_t i = 0; i < layout_.entries.size(); ++i) {
        if (!KindFits(d, layout_.entries[i].kind)) continue;
        // An entry that fails to decode is left out, so the result can be shorter than the number
        // of fitting entries.
        if (auto v = Decode(i, type)) out.push_back(std::move(v));
    }
    return out;
}

// Reads an entry of any kind, scenes included, without a decoder or the cache. Full names win over
// last segments, as in LoadErased.
bool AssetBundle::ReadBytes(std::string_view name, Bytes& out, std::string& error) const {
    if (unloaded_) {
        error = "the bundle " + Name() + " was unloaded";
        return false;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& e : layout_.entries) {
            std::string_view candidate = pass == 0 ? std::string_view(e.name) : AssetBundleFormat::LastSegment(e.name);
            if (AssetBundleFormat::NameEquals(candidate, name)) return AssetBundleFormat::ReadEntry(file_, layout_, e, out, error);
        }
    }
    error = "the bundle " + Name() + " has no entry \"" + std::string(name) + "\"";
    return false;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    unloaded_ = true;
    // The flag is set and the cache moved to a local before anything is destroyed, so code run by
    // a destruction finds the bundle already unloaded. The local is declared before the lock
    // below, so its references are released after the mutex is.
    auto loaded = std::move(loaded_);
    loaded_.clear();
    if (unloadAllLoadedObjects) {
        if (Runtime* rt = Runtime::TryCurrent()) {
            // Objects destroyed earlier by other code are still in the cache, hence the IsAlive
            // test. With no current runtime, or when the flag is false, the bundle only drops its
            // references.
            for (auto& [key, item] : loaded)
                if (item.object && item.object->IsAlive()) rt->DestroyNow(item.object);
        }
    }
    // Swapping with an empty buffer frees the memory; clear() would keep the capacity.
    Bytes().swap(file_);
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.loaded, [this](const std::weak_ptr<AssetBundle>& w) {
        auto p = w.lock();
        return !p || p.get() == this;
    });
}

// Returns owning references, so callers can walk the bundles without the lock while other code
// drops or unloads them.
std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& w : r.loaded)
        if (auto p = w.lock(); p && !p->unloaded_) out.push_back(std::move(p));
    return out;
}

// Bundles are searched in load order, each by full name and then by last segment, so a
// last-segment match in an earlier bundle beats a full name in a later one. A matching scene that
// cannot be read ends the search with its error.
bool AssetBundle::FindLoadedScene(std::string_view sceneName, Bytes& out, std::string* error) {
    for (auto& bundle : GetAllLoadedAssetBundles()) {
        for (int pass = 0; pass < 2; ++pass) {
            for (auto& e : bundle->layout_.entries) {
                if (e.kind != AssetKind::Scene) continue;
                std::string_view candidate = pass == 0 ? std::string_view(e.name) : AssetBundleFormat::LastSegment(e.name);
                if (!AssetBundleFormat::NameEquals(candidate, sceneName)) continue;
                std::string why;
                if (AssetBundleFormat::ReadEntry(bundle->file_, bundle->layout_, e, out, why)) return true;
                if (error) *error = why;
                return false;
            }
        }
    }
    if (error) *error = "no loaded bundle has the scene \"" + std::string(sceneName) + "\"";
    return false;
}

}  // namespace Engine
