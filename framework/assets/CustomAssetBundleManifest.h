#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/codec/Bytes.h"
#include "engine/codec/Hash128.h"

namespace QV::AssetBundle {

// A manifest file that cannot be read: not gzip, cut short, or inconsistent.
class ManifestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every bundle published for one platform: its direct dependencies, its content hash (the
// version key of the download cache), its file size and a per-platform flag.
//
// The file is one gzip stream over a column-ordered payload: int32 N; N names; N int32
// dependency counts; the dependency references as int32 indexes into the names; N hash texts
// (32 hex digits); N int64 file sizes; N one-byte flags. Integers are little-endian; a string is
// a 7-bit-group length prefix and UTF-8 bytes.
class CustomAssetBundleManifest {
public:
    class Info {
    public:
        Info() = default;
        // The file-name hash stays zero; only the reader fills it in.
        Info(std::vector<std::string> dependencies, Engine::Hash128 hash, std::int64_t fileSize, bool byPlatform)
            : Dependencies(std::move(dependencies)), Hash(hash), FileSize(fileSize), ByPlatform(byPlatform) {}

        std::vector<std::string> Dependencies;
        Engine::Hash128 Hash;
        Engine::Hash128 FileNameHash;
        std::int64_t FileSize = 0;
        bool ByPlatform = false;
    };

    CustomAssetBundleManifest() = default;
    // Reads a manifest file's bytes; throws ManifestFormatError when they cannot be read.
    explicit CustomAssetBundleManifest(Engine::ByteSpan data);

    // Replaces the content with the manifest in `data`. Throws ManifestFormatError; entries are
    // added only once the whole payload has been read, so a failure leaves the manifest empty,
    // except that a name listed twice fails at the repeated entry and the entries before it stay.
    void Load(Engine::ByteSpan data);

    // Writes the whole manifest, compressed, to `filePath` (created or truncated); the file is
    // complete and closed on return. Throws std::invalid_argument, before touching the file, for
    // a dependency that is not a listed bundle (the file would not load), and std::runtime_error
    // for file-system errors.
    void Save(const std::string& filePath) const;
    // The file's bytes (what Save writes).
    Engine::Bytes ToBytes() const;

    // Adds a bundle under `bundleName` as given; throws std::invalid_argument if it is present.
    void Add(const std::string& bundleName, std::vector<std::string> dependencies, Engine::Hash128 hash,
             std::int64_t fileSize, bool byPlatform);

    // Lookups lower-case the asked name; an unlisted name never fails.
    std::vector<std::string> GetDirectDependencies(std::string_view assetBundleName) const;
    // Every bundle reachable through dependencies, each once and after its own dependencies; the
    // asked bundle itself is not listed. A cycle (a malformed manifest) is cut where it closes.
    std::vector<std::string> GetAllDependencies(std::string_view assetBundleName) const;
    Engine::Hash128 GetAssetBundleHash(std::string_view assetBundleName) const;
    Engine::Hash128 GetAssetBundleFileNameHash(std::string_view assetBundleName) const;
    std::int64_t GetAssetBundleFileSize(std::string_view assetBundleName) const;
    bool GetAssetBundleByPlayformFlag(std::string_view assetBundleName) const;
    std::vector<std::string> GetAllAssetBundles() const;
    // Every record as stored, names unchanged, in file order (for tools that show a manifest).
    const std::vector<std::pair<std::string, Info>>& Entries() const { return infoDic_; }

    // The hash of "_{" + name + "}_", the name as given.
    static Engine::Hash128 GetAssetBunldeFileNameHash(std::string_view assetBundleName);

private:
    const Info* GetInfo(std::string_view assetBundleName) const;
    void LoadFromGZip(Engine::ByteSpan data);
    void Insert(const std::string& name, Info info);
    void Clear();

    // InfoDic: insertion-ordered, so that keys and values enumerate in the same (file) order.
    std::vector<std::pair<std::string, Info>> infoDic_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace QV::AssetBundle
