#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/codec/Hash128.h"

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
//
// Held as the file holds it: the names once, in one buffer, with an open-addressed index over
// them; dependencies as indexes into the bundle list, all in one array. Loading ten thousand
// bundles is then a handful of allocations, and so is dropping the manifest.
class CustomAssetBundleManifest {
public:
    class Info {
    public:
        Engine::Hash128 Hash;
        // Zero for a bundle that was added; the reader fills it in.
        Engine::Hash128 FileNameHash;
        std::int64_t FileSize = 0;
        bool ByPlatform = false;

    private:
        friend class CustomAssetBundleManifest;
        std::uint32_t firstDependency_ = 0;  // a run of dependencies_
        std::uint32_t dependencyCount_ = 0;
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
    // A dependency may name a bundle added later (or never: Save then refuses the manifest).
    void Add(std::string_view bundleName, const std::vector<std::string>& dependencies, Engine::Hash128 hash,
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
    std::size_t Count() const { return infos_.size(); }
    std::string_view NameAt(std::size_t index) const { return names_.At(index); }
    const Info& InfoAt(std::size_t index) const { return infos_[index]; }
    // The direct dependencies of the record at `index`, names as given.
    std::vector<std::string> DependenciesAt(std::size_t index) const;

    // The hash of "_{" + name + "}_", the name as given.
    static Engine::Hash128 GetAssetBunldeFileNameHash(std::string_view assetBundleName);

private:
    // Names in one buffer: name i is text_[ends_[i-1] .. ends_[i]).
    struct NameList {
        std::string text;
        std::vector<std::uint32_t> ends;
        std::size_t Size() const { return ends.size(); }
        std::string_view At(std::size_t i) const {
            const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(text).substr(begin, ends[i] - begin);
        }
        void Push(std::string_view name) {
            text.append(name);
            ends.push_back(static_cast<std::uint32_t>(text.size()));
        }
        void Truncate(std::size_t n) {
            ends.resize(n);
            text.resize(n == 0 ? 0 : ends.back());
        }
    };
    // A dependency reference: a bundle index, or with kUnlisted set an index into unlisted_ (a
    // name that Add was given before, or without, its bundle).
    static constexpr std::uint32_t kUnlisted = 0x80000000u;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    std::uint32_t Find(std::string_view exactName) const;
    std::uint32_t FindLowered(std::string_view assetBundleName) const;
    // The bundle that a lookup of the reference's name reaches (kNone if none), as a lookup by
    // name would: a name with capitals reaches its lower-case namesake, if any.
    std::uint32_t Resolve(std::uint32_t reference) const;
    std::string_view ReferenceName(std::uint32_t reference) const;
    const Info* GetInfo(std::string_view assetBundleName) const;
    std::span<const std::uint32_t> DependenciesOf(const Info& info) const {
        return std::span<const std::uint32_t>(dependencies_).subspan(info.firstDependency_, info.dependencyCount_);
    }
    void IndexLast();
    void KeepFirst(std::size_t kept);
    // The reference for a name without a bundle, noted at `at` in dependencies_ so that adding a
    // bundle of that name later fills it in.
    std::uint32_t UnlistedReference(std::string_view name, std::size_t at);
    void Rehash(std::size_t capacity);
    void LoadFromGZip(Engine::ByteSpan data);
    void Clear();

    NameList names_;
    std::vector<Info> infos_;
    std::vector<std::uint32_t> dependencies_;
    // Whether each name is all lower case (so that a lookup of it reaches that very bundle).
    std::vector<bool> lowerCase_;
    // Open addressing: bundle index + 1 per slot, 0 for an empty one; a power of two in size.
    std::vector<std::uint32_t> slots_;
    // Only ever filled by Add: dependency names not (yet) listed, and where they are referred to.
    struct Pending {
        std::uint32_t id = 0;  // in unlisted_
        std::vector<std::uint32_t> positions;
    };
    NameList unlisted_;
    std::unordered_map<std::string, Pending> pendingReferences_;
};

}  // namespace QV::AssetBundle
