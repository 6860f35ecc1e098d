#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"

namespace Engine {

class Runtime;

namespace detail {

// The content state of one runtime: its root folder, catalogue, cache of loaded files and the
// asynchronous loads waiting for their frame. Used by Assets, Resources, templates and scenes.
class ContentStore {
public:
    ContentStore() = default;
    ~ContentStore();
    ContentStore(const ContentStore&) = delete;
    ContentStore& operator=(const ContentStore&) = delete;

    const std::string& root() const { return root_; }
    // A new root forgets the catalogue and every cached asset.
    void SetRoot(std::string root);

    bool Resolve(const std::string& address, std::string& relativePath, std::string& error);
    std::vector<std::string> Addresses();
    void ReloadCatalogue();

    // Loads (or finds in the cache) the file at `relativePath` as `type`; `address` is remembered
    // for writing references back.
    std::shared_ptr<void> Load(const std::string& relativePath, const std::type_info& type, AssetFactory factory,
                               const std::string& address, std::string& error);
    void Release(const std::string& relativePath);
    void UnloadUnused();
    void ReleaseAll();
    std::string AddressOf(const void* asset) const;
    // True the first time `message` is given: a load failure is logged once, however often the
    // asset is asked for. Forgotten with the cache.
    bool FirstReport(const std::string& message) { return reported_.insert(message).second; }

    // `waitFor` (a relative path): the run also waits while that file is still arriving.
    void Queue(std::function<void()> run, std::string waitFor = {});
    std::size_t PendingCount() const { return pending_.size(); }
    void MarkArriving(const std::string& relativePath) { arriving_.insert(relativePath); }
    void MarkArrived(const std::string& relativePath) { arriving_.erase(relativePath); }
    bool IsArriving(const std::string& relativePath) const { return arriving_.count(relativePath) > 0; }

private:
    struct CacheEntry {
        std::shared_ptr<void> asset;
        std::string address;
    };
    using Key = std::pair<std::string, std::type_index>;

    friend ContentStore& Store(Runtime& rt);
    void Attach(Runtime& rt);
    void ReadCatalogue();
    void RunPending();
    void Forget(std::map<Key, CacheEntry>::iterator it);

    Runtime* runtime_ = nullptr;
    int systemId_ = 0;
    std::string root_;
    bool catalogueRead_ = false;
    std::unordered_map<std::string, std::string> catalogue_;  // address -> relative path
    std::map<Key, CacheEntry> cache_;
    std::unordered_map<const void*, std::string> addresses_;
    std::set<std::string> reported_;
    std::vector<Key> loading_;  // files being loaded now, to catch files that include themselves
    struct Pending {
        long frame;
        std::function<void()> run;
        std::string waitFor;
    };
    std::vector<Pending> pending_;
    std::set<std::string> arriving_;
};

// The store of `rt` (made and attached on first use) and of the current runtime.
ContentStore& Store(Runtime& rt);
ContentStore* CurrentStore();

}  // namespace detail
}  // namespace Engine
