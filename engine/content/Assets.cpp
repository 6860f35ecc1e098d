/*
 * Turns addresses into content files and files into shared assets, with one ContentStore per
 * runtime. Resolve looks the address up in the merged catalogue, which is read on first need, and
 * Load then returns the cached asset or makes it through a registered loader or the given factory.
 * Assets is a thin static front that finds the current runtime's store for each call, while the
 * loader table is shared by every runtime. Asynchronous loads wait in a queue that RunPending
 * empties early in a later frame.
 */
#include "tarn/engine/content/Assets.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "tarn/engine/content/ContentStore.h"
#include "tarn/engine/content/Paths.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Shared between runtimes, hence the mutex; the stores themselves take no lock here.
struct LoaderTable {
    std::mutex mutex;
    std::unordered_map<std::type_index, Assets::Loader> loaders;
};
// Built on first use, so a loader can be registered during static initialization in whatever order
// that runs.
LoaderTable& Loaders() {
    static LoaderTable table;
    return table;
}

detail::ContentStore& CurrentStoreOrThrow() { return detail::Store(Runtime::Current()); }

}  // namespace

// ---- ContentStore ----

namespace detail {

ContentStore::~ContentStore() = default;

// The service starts without a runtime, and the first access attaches it. Going through here is
// what ensures that root_ and the pending-load system are set before use.
ContentStore& Store(Runtime& rt) {
    auto& store = rt.Service<ContentStore>();
    if (!store.runtime_) store.Attach(rt);
    return store;
}

// For callers that must cope without a running engine: they get null and decide for themselves.
ContentStore* CurrentStore() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? &Store(*rt) : nullptr;
}

void ContentStore::Attach(Runtime& rt) {
    // Store() tests this pointer, so setting it keeps a second access from adding the system
    // again.
    runtime_ = &rt;
    root_ = rt.options().contentPath;
    // Asynchronous loads finish early in the frame, so the frame's Update already sees them.
    systemId_ = rt.AddSystem(FramePhase::EarlyUpdate, 1000, [this] { RunPending(); });
}

// The cache has to go with the old root: its keys are relative paths, so "a.json" would otherwise
// still return the asset read from the former folder. Setting the same root again keeps
// everything.
void ContentStore::SetRoot(std::string root) {
    if (root == root_) return;
    root_ = std::move(root);
    catalogueRead_ = false;
    catalogue_.clear();
    ReleaseAll();
}

// Just marks the catalogue as stale; the next Resolve or Addresses reads the files. Assets already
// cached stay as they are.
void ContentStore::ReloadCatalogue() { catalogueRead_ = false; }

void ContentStore::ReadCatalogue() {
    // Set before anything can fail, so a missing folder is not searched again on each lookup.
    catalogueRead_ = true;
    catalogue_.clear();
    fs::path dir = root_.empty() ? fs::path("catalog") : fs::path(root_) / "catalog";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    // Sorted, so that which of two conflicting entries wins does not depend on the file system.
    std::sort(files.begin(), files.end());
    // Remembers which file gave each address, for the conflict message below.
    std::unordered_map<std::string, std::string> source;
    for (auto& path : files) {
        std::string file = path.string();
        nlohmann::json doc;
        std::string error;
        // A bad file or entry is logged and skipped, so the rest of the catalogue still loads.
        if (!ReadJsonFile(file, doc, error)) {
            Log::ErrorF("Catalogue file skipped: {}", error);
            continue;
        }
        if (!doc.is_object()) {
            Log::ErrorF("Catalogue file skipped: {}: expected an object of address: file", file);
            continue;
        }
        for (auto& [address, value] : doc.items()) {
            if (!value.is_string()) {
                Log::ErrorF("{}: \"{}\": expected a file path relative to the content folder", file, address);
                continue;
            }
            std::string clean;
            if (!CleanRelativePath(value.get_ref<const std::string&>(), clean, error)) {
                Log::ErrorF("{}: \"{}\": {}", file, address, error);
                continue;
            }
            // emplace keeps the first entry. If a.json maps "x" to "p.json" and b.json maps it to
            // "q.json", "p.json" stays and the clash is logged. The same path given twice passes
            // silently.
            auto [it, inserted] = catalogue_.emplace(address, clean);
            if (inserted) {
                source.emplace(address, file);
            } else if (it->second != clean) {
                Log::ErrorF("{}: address \"{}\" is already given to \"{}\" by {}; that one stays", file, address,
                            it->second, source[address]);
            }
        }
    }
}

// Checks the catalogue, not the disk: a path can resolve and still fail in Load. On failure
// relativePath is left untouched.
bool ContentStore::Resolve(const std::string& address, std::string& relativePath, std::string& error) {
    if (!catalogueRead_) ReadCatalogue();
    auto it = catalogue_.find(address);
    if (it == catalogue_.end()) {
        error = "no asset at address \"" + address + "\"";
        if (catalogue_.empty()) error += " (no catalogue in " + (root_.empty() ? std::string(".") : root_) + "/catalog)";
        return false;
    }
    relativePath = it->second;
    return true;
}

std::vector<std::string> ContentStore::Addresses() {
    if (!catalogueRead_) ReadCatalogue();
    std::vector<std::string> out;
    out.reserve(catalogue_.size());
    for (auto& [address, path] : catalogue_) out.push_back(address);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns null with error set on failure. Failures are not cached, so the next call tries again.
// An empty address means that the file was asked for by path.
std::shared_ptr<void> ContentStore::Load(const std::string& relativePath, const std::type_info& type,
                                         AssetFactory factory, const std::string& address, std::string& error) {
    // Cleaned first, so that the cache key has the same form as the paths in the catalogue, which
    // Release compares against.
    std::string clean;
    if (!CleanRelativePath(relativePath, clean, error)) return nullptr;
    // The type is part of the key, so one file loaded as two types gives two separate assets.
    Key key{clean, std::type_index(type)};
    if (auto it = cache_.find(key); it != cache_.end()) {
        // An asset first loaded by path takes the first address it is later asked for by. An
        // address it already has stays, even when another one leads to the same file.
        if (it->second.address.empty() && !address.empty()) {
            it->second.address = address;
            addresses_[it->second.asset.get()] = address;
        }
        return it->second.asset;
    }
    std::string file = root_.empty() ? clean : root_ + "/" + clean;
    // loading_ is the stack of loads in progress, and meeting the same key again would recurse
    // without end. If a.json loads b.json and that loads a.json, the message shows "a.json ->
    // b.json -> a.json".
    if (auto self = std::find(loading_.begin(), loading_.end(), key); self != loading_.end()) {
        std::string chain;
        for (auto it = self; it != loading_.end(); ++it) chain += it->first + " -> ";
        error = file + ": refers back to itself (" + chain + clean + ")";
        return nullptr;
    }
    // Pushed before the loader or factory runs, since either may load further assets through this
    // method. Each nested load pops its own key, so the pop_back below removes this one.
    loading_.push_back(key);
    std::shared_ptr<void> asset;
    // A registered loader goes before the factory. Its error text gets the file name added here,
    // while the factory receives error directly and words it itself.
    if (const Assets::Loader* loader = Assets::FindLoader(type)) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            error = file + ": file not found";
        } else {
            std::string why;
            asset = (*loader)(file, why);
            if (!asset) error = file + ": " + (why.empty() ? std::string("the loader returned nothing") : why);
        }
    } else {
        asset = factory(file, error);
    }
    loading_.pop_back();
    if (!asset) return nullptr;
    cache_.emplace(key, CacheEntry{asset, address});
    if (!address.empty()) addresses_[asset.get()] = address;
    return asset;
}

// The address goes first, while the entry still gives the asset's pointer. A leftover record could
// later match a different asset allocated at the same place. Holders keep the asset, but AddressOf
// no longer knows it.
void ContentStore::Forget(std::map<Key, CacheEntry>::iterator it) {
    auto a = addresses_.find(it->second.asset.get());
    if (a != addresses_.end()) addresses_.erase(a);
    cache_.erase(it);
}

void ContentStore::Release(const std::string& relativePath) {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // Taken before Forget, which invalidates the erased iterator but no other one.
        auto next = std::next(it);
        if (it->first.first == relativePath) Forget(it);
        it = next;
    }
}

void ContentStore::UnloadUnused() {
    // Assets may hold each other (a list holding templates), so repeat until nothing changes.
    bool changed = true;
    // If a list holds a template that sorts before it, the template counts 2 owners in the first
    // pass and stays, while the list goes. The second pass finds the template at 1 and drops it,
    // and a third finds nothing to change.
    while (changed) {
        changed = false;
        for (auto it = cache_.begin(); it != cache_.end();) {
            auto next = std::next(it);
            // A count of 1 is the cache's own pointer, so nobody else holds the asset.
            if (it->second.asset.use_count() == 1) {
                Forget(it);
                changed = true;
            }
            it = next;
        }
    }
}

void ContentStore::ReleaseAll() {
    // Forgetting the reported errors lets a load that still fails after this be logged again.
    reported_.clear();
    cache_.clear();
    addresses_.clear();
}

std::string ContentStore::AddressOf(const void* asset) const {
    auto it = addresses_.find(asset);
    return it == addresses_.end() ? std::string() : it->second;
}

// The frame number stamped here keeps the run out of the current frame. An empty waitFor means
// that there is no file to wait for.
void ContentStore::Queue(std::function<void()> run, std::string waitFor) {
    pending_.push_back(Pending{runtime_->time.frameCount, std::move(run), std::move(waitFor)});
}

void ContentStore::RunPending() {
    if (pending_.empty()) return;
    long now = runtime_->time.frameCount;
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (auto& p : pending_) {
        // An entry whose file is still arriving goes back to the queue with its old stamp, so it
        // runs on the first pass after the file is marked arrived.
        const bool waiting = !p.waitFor.empty() && IsArriving(p.waitFor);
        (p.frame < now && !waiting ? due : later).push_back(std::move(p));
    }
    // Put back before the completions run, because they may queue new loads into pending_ and this
    // assignment would otherwise wipe them out.
    pending_ = std::move(later);
    // Loads started by these completions are stamped with this frame and wait for the next.
    for (auto& p : due) p.run();
}

// ---- hooks used by the JSON reader ----

std::shared_ptr<void> LoadAddressed(const std::string& address, const std::type_info& type, AssetFactory factory,
                                    std::string& error) {
    ContentStore* store = CurrentStore();
    if (!store) {
        error = "no engine runtime is running";
        return nullptr;
    }
    std::string relativePath;
    if (!store->Resolve(address, relativePath, error)) return nullptr;
    return store->Load(relativePath, type, factory, address, error);
}

std::string AddressOf(const void* asset) {
    ContentStore* store = CurrentStore();
    return store ? store->AddressOf(asset) : std::string();
}

}  // namespace detail

// ---- Assets ----

void Assets::Release(const std::string& address) {
    // An address that is not in the catalogue is ignored without a message.
    auto& store = CurrentStoreOrThrow();
    std::string relativePath, error;
    if (store.Resolve(address, relativePath, error)) store.Release(relativePath);
}

void Assets::UnloadUnused() { CurrentStoreOrThrow().UnloadUnused(); }
void Assets::ReleaseAll() { CurrentStoreOrThrow().ReleaseAll(); }

// True means that the catalogue names the address; the file itself is not checked.
bool Assets::Exists(const std::string& address) {
    std::string relativePath, error;
    return CurrentStoreOrThrow().Resolve(address, relativePath, error);
}

bool Assets::FileOf(const std::string& address, std::string& file, std::string& error) {
    auto& store = CurrentStoreOrThrow();
    std::string relativePath;
    if (!store.Resolve(address, relativePath, error)) return false;
    file = store.root().empty() ? relativePath : store.root() + "/" + relativePath;
    return true;
}

std::vector<std::string> Assets::Addresses() { return CurrentStoreOrThrow().Addresses(); }
void Assets::ReloadCatalogue() { CurrentStoreOrThrow().ReloadCatalogue(); }

void Assets::RegisterLoaderErased(const std::type_info& type, Loader loader) {
    auto& table = Loaders();
    std::lock_guard lock(table.mutex);
    // Assignment, not emplace, so that a later registration replaces the earlier one.
    table.loaders[std::type_index(type)] = std::move(loader);
}

const Assets::Loader* Assets::FindLoader(const std::type_info& type) {
    auto& table = Loaders();
    std::lock_guard lock(table.mutex);
    auto it = table.loaders.find(std::type_index(type));
    // Points into the table after the lock is gone. Adding other types does not move it, as
    // unordered_map keeps its elements in place when it grows.
    return it == table.loaders.end() ? nullptr : &it->second;
}

std::shared_ptr<void> Assets::LoadFileErased(const std::string& relativePath, const std::type_info& type,
                                             detail::AssetFactory factory, std::string& error) {
    return CurrentStoreOrThrow().Load(relativePath, type, factory, std::string(), error);
}

void Assets::Queue(const std::string& address, std::function<void()> run) {
    auto& store = CurrentStoreOrThrow();
    // An address that does not resolve fails in its run, on the next frame as ever.
    std::string relativePath, error;
    if (!store.Resolve(address, relativePath, error)) relativePath.clear();
    store.Queue(std::move(run), std::move(relativePath));
}

void Assets::MarkArriving(const std::string& relativePath) { CurrentStoreOrThrow().MarkArriving(relativePath); }
void Assets::MarkArrived(const std::string& relativePath) { CurrentStoreOrThrow().MarkArrived(relativePath); }

void Assets::ReportLoadError(const char* kind, const std::string& name, const std::string& error) {
    std::string message = fmt::format("Cannot load {} \"{}\": {}", kind, name, error);
    // Without a runtime there is no store to remember earlier messages, so the error is logged
    // each time.
    detail::ContentStore* store = detail::CurrentStore();
    if (!store || store->FirstReport(message)) Log::Error(message);
}

}  // namespace Engine
