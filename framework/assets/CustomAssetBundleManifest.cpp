/*
 * Decodes a gzip-compressed bundle manifest into flat in-memory tables, encodes it back, and
 * answers name lookups and dependency walks over those tables. Loading parses into local tables,
 * moves them into the members, and only then builds the hash index; Add grows the same members one
 * record at a time. names_, infos_ and lowerCase_ run in parallel, so one bundle index addresses
 * all three, and slots_ leads from a name's hash to that index. Lookups by callers go through
 * FindLowered, while Add tests for duplicates with the exact-case Find.
 */
#include "tarn/framework/assets/CustomAssetBundleManifest.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <functional>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/engine/content/Paths.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/StringExtensions.h"
#include "tarn/framework/core/BasicConfig.h"

namespace QV::AssetBundle {

using Engine::Bytes;
using Engine::ByteSpan;
using Engine::Hash128;

namespace {

// Little-endian writer of the payload.
struct Writer {
    Bytes out;
    // The conversion to unsigned keeps the shifts well defined for negative values, and shifting
    // makes the byte order independent of the host: 300 becomes 2C 01 00 00.
    void I32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void I64(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Byte(std::uint8_t v) { out.push_back(v); }
    // Low seven bits go first, with the top bit set while more groups follow. A length of 300
    // (0x12C) gives 0xAC, then 300 >> 7 = 2 gives 0x02.
    void String(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), s.begin(), s.end());
    }
};

// Reader that fails with ManifestFormatError instead of reading past the end.
struct Reader {
    ByteSpan in;
    std::size_t pos = 0;

    [[noreturn]] static void Fail(const std::string& what) { throw ManifestFormatError("manifest: " + what); }
    // Cannot wrap, because pos advances only after Need has confirmed that the bytes are there.
    std::size_t Left() const { return in.size() - pos; }
    void Need(std::size_t n, const char* what) {
        // Comparing with what is left, rather than testing pos + n, leaves no sum that a huge n
        // could overflow.
        if (Left() < n) Fail(std::string("the payload ends early (") + what + ")");
    }
    std::int32_t I32(const char* what) {
        Need(4, what);
        std::uint32_t u = 0;
        for (int i = 3; i >= 0; --i) u = (u << 8) | in[pos + i];
        pos += 4;
        return static_cast<std::int32_t>(u);
    }
    std::int64_t I64(const char* what) {
        Need(8, what);
        std::uint64_t u = 0;
        for (int i = 7; i >= 0; --i) u = (u << 8) | in[pos + i];
        pos += 8;
        return static_cast<std::int64_t>(u);
    }
    std::uint8_t Byte(const char* what) {
        Need(1, what);
        return in[pos++];
    }
    // The bytes of a string, in place.
    std::string_view View(const char* what) {
        // A 7-bit-group length of an int32: at most five groups.
        std::uint32_t n = 0;
        // Undoes Writer::String: AC 02 gives 0x2C, then 2 << 7, together 300.
        for (int shift = 0;; shift += 7) {
            // The fifth group is shifted by 28; a sixth would be shifted by 35, which is undefined
            // for a 32-bit value.
            if (shift > 28) Fail(std::string("a string length is too long (") + what + ")");
            std::uint8_t b = Byte(what);
            n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // The fifth group can set bit 31, which would make the length negative as an int32.
        if (n > 0x7FFFFFFFu) Fail(std::string("a string length is negative (") + what + ")");
        Need(n, what);
        // The view points into the payload, so it is valid only while that buffer lives; whoever
        // keeps the text has to copy it.
        std::string_view s(reinterpret_cast<const char*>(in.data() + pos), n);
        pos += n;
        return s;
    }
};

}  // namespace

// When Load throws here no object comes into being, so the entries kept before a repeated name are
// reachable only by calling Load on an existing manifest.
CustomAssetBundleManifest::CustomAssetBundleManifest(ByteSpan data) { Load(data); }

namespace {

// Looks at ASCII capitals only. The result decides whether a lookup needs a lowered copy, and is
// stored per bundle in lowerCase_.
bool IsLowerCase(std::string_view name) {
    for (char c : name)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

// The value is used only for slots_, which is rebuilt on loading and not saved, so it need not
// agree between runs or standard libraries.
std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

// The tables hold indexes into one another, so they are emptied together. References from InfoAt
// and views from NameAt do not outlive this.
void CustomAssetBundleManifest::Clear() {
    names_ = {};
    infos_.clear();
    dependencies_.clear();
    lowerCase_.clear();
    slots_.clear();
    unlisted_ = {};
    pendingReferences_.clear();
}

std::uint32_t CustomAssetBundleManifest::Find(std::string_view exactName) const {
    // A new or cleared manifest has no slots, and the mask below would wrap around to a huge
    // value.
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    // Linear probing that wraps at the end: with 16 slots, slot 15 is followed by slot 0. It
    // terminates because at least half of the slots are empty, and an empty slot proves absence
    // because single entries are never removed from the table.
    for (std::size_t i = HashOf(exactName) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) return kNone;
        if (names_.At(slot - 1) == exactName) return slot - 1;
    }
}

std::uint32_t CustomAssetBundleManifest::FindLowered(std::string_view name) const {
    // A name without capitals is searched directly, which saves building a string.
    if (IsLowerCase(name)) return Find(name);
    std::string lowered = StringExtensions::ToLower(name);
    return Find(lowered);
}

// The capacity must be a power of two, for the mask, and larger than the number of records, or the
// probe for an empty slot would not end. Names are not compared, so they must already be unique.
void CustomAssetBundleManifest::Rehash(std::size_t capacity) {
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t b = 0; b < infos_.size(); ++b) {
        std::size_t i = HashOf(names_.At(b)) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(b + 1);
    }
}

// Indexes the last record, which the caller has made sure is not listed yet.
void CustomAssetBundleManifest::IndexLast() {
    const std::size_t count = infos_.size();
    // The count includes the new record. The eighth bundle still fits in 16 slots (16 > 16 is
    // false); the ninth needs 18, so the table grows to 32. The very first one finds no slots and
    // creates 16.
    if (count * 2 > slots_.size()) {
        std::size_t capacity = 16;
        while (capacity < count * 2) capacity *= 2;
        // This places the new record along with the others, so there is nothing left to insert.
        Rehash(capacity);
        return;
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = HashOf(names_.At(count - 1)) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(count);
}

std::uint32_t CustomAssetBundleManifest::Resolve(std::uint32_t reference) const {
    // The flag has to be tested first, since a flagged reference is no valid index into
    // lowerCase_. An unlisted "UI" still reaches a listed "ui".
    if (reference & kUnlisted) return FindLowered(unlisted_.At(reference & ~kUnlisted));
    // A listed name with capitals does not resolve to its own record but to the lower-case one, or
    // to kNone.
    return lowerCase_[reference] ? reference : FindLowered(names_.At(reference));
}

std::string_view CustomAssetBundleManifest::ReferenceName(std::uint32_t reference) const {
    return reference & kUnlisted ? unlisted_.At(reference & ~kUnlisted) : names_.At(reference);
}

void CustomAssetBundleManifest::Load(ByteSpan data) {
    // Emptied before parsing, so that a failure does not leave the previous manifest in place.
    Clear();
    LoadFromGZip(data);
}

void CustomAssetBundleManifest::LoadFromGZip(ByteSpan data) {
    Bytes payload;
    // Decompression errors are rethrown under the manifest's own type, so callers need only one
    // handler for unreadable data.
    try {
        payload = Engine::Gzip::Decompress(data);
    } catch (const Engine::GzipError& e) {
        throw ManifestFormatError(std::string("manifest: ") + e.what());
    }
    // Views taken from this reader stay valid for the whole function, because payload outlives
    // them.
    Reader r{payload};
    const std::int32_t count = r.I32("bundle count");
    if (count < 0) Reader::Fail("the bundle count is negative");
    const auto n = static_cast<std::size_t>(count);
    // Every name takes at least one byte, so a hostile count cannot reserve more than the payload.
    NameList names;
    std::vector<Info> infos;
    std::vector<bool> lowerCase;
    names.ends.reserve(std::min(n, r.Left()));
    {
        // The names' total length, so that their one buffer is allocated once and no larger.
        Reader scan = r;
        std::size_t bytes = 0;
        // The scan works on a copy of the reader, so r still stands at the first name afterwards.
        // A payload cut short within the names already fails here.
        for (std::size_t i = 0; i < n; ++i) bytes += scan.View("bundle names").size();
        names.text.reserve(bytes);
    }
    infos.reserve(std::min(n, r.Left()));
    lowerCase.reserve(std::min(n, r.Left()));

    const bool timed = [] {
        if (!Engine::Runtime::TryCurrent()) return false;  // tools read manifests without a runtime
        auto* config = QV::BasicConfig::Instance();
        return config && config->IsDebugMode();
    }();
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view name = r.View("bundle names");
        if (!Engine::IsValidUtf8(name)) Reader::Fail("a string is not UTF-8 (bundle names)");
        // A name becomes part of a URL and, with a file:// base, of a path: it must stay below the base.
        if (std::string why; !Engine::IsPlainRelativeName(name, why)) Reader::Fail("bundle " + why);
        // Push copies the bytes out of the payload; the offsets and the text grow together.
        names.Push(name);
        lowerCase.push_back(IsLowerCase(name));
        Info& info = infos.emplace_back();
        info.FileNameHash = GetAssetBunldeFileNameHash(name);
    }
    if (timed) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        detail::GlobalLog("CreateFileNameHash:" + std::to_string(ms) + "ms");
    }

    std::size_t total = 0;
    for (auto& info : infos) {
        std::int32_t deps = r.I32("dependency counts");
        if (deps < 0) Reader::Fail("a dependency count is negative");
        // Each reference takes four bytes; a count beyond what is left cannot be real.
        if (static_cast<std::size_t>(deps) > r.Left() / 4) Reader::Fail("the payload ends early (dependency counts)");
        // Counts become consecutive runs in one array: counts 2, 0, 3 give starts 0, 2, 2 and a
        // total of 5.
        info.firstDependency_ = static_cast<std::uint32_t>(total);
        info.dependencyCount_ = static_cast<std::uint32_t>(deps);
        total += static_cast<std::size_t>(deps);
        // Checked on each pass, so the sum is bounded by the payload before the array below is
        // allocated from it.
        if (total > r.Left() / 4) Reader::Fail("the payload ends early (dependency references)");
    }
    std::vector<std::uint32_t> dependencies(total);
    for (auto& dep : dependencies) {
        std::int32_t index = r.I32("dependency references");
        // Later code uses these indexes without checking them. The range also keeps the kUnlisted
        // bit clear, since a non-negative int32 cannot have it set.
        if (index < 0 || static_cast<std::size_t>(index) >= n)
            Reader::Fail("dependency index " + std::to_string(index) + " is outside 0.." + std::to_string(count - 1));
        dep = static_cast<std::uint32_t>(index);
    }
    for (auto& info : infos) {
        std::string_view text = r.View("content hashes");
        auto hash = Hash128::Parse(text);
        if (!hash) Reader::Fail("\"" + std::string(text.substr(0, 64)) + "\" is not a 32-digit hash");
        info.Hash = *hash;
    }
    for (auto& info : infos) info.FileSize = r.I64("file sizes");
    // Any non-zero byte counts as set; ToBytes writes it back as 1.
    for (auto& info : infos) info.ByPlatform = r.Byte("by-platform flags") != 0;

    // Parsing is complete. The members are filled before indexing because a repeated name is
    // handled by KeepFirst, which works on them.
    names_ = std::move(names);
    infos_ = std::move(infos);
    dependencies_ = std::move(dependencies);
    lowerCase_ = std::move(lowerCase);
    // A power of two at least twice the count keeps the table half empty or better: 9 bundles get
    // 32 slots.
    std::size_t capacity = 16;
    while (capacity < n * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t b = 0; b < n; ++b) {
        const std::string_view name = names_.At(b);
        std::size_t i = HashOf(name) & mask;
        for (; slots_[i] != 0; i = (i + 1) & mask) {
            if (names_.At(slots_[i] - 1) == name) {
                // The message copies the name first, since KeepFirst shortens names_, into which
                // the view points.
                std::string message = "manifest: the bundle \"" + std::string(name) + "\" is listed twice";
                KeepFirst(b);
                throw ManifestFormatError(message);
            }
        }
        slots_[i] = static_cast<std::uint32_t>(b + 1);
    }
}

// After a repeated name: the records before it stay, and their references to records from it on
// become names without a bundle, as they would be had those never been listed.
void CustomAssetBundleManifest::KeepFirst(std::size_t kept) {
    // Runs lie in record order, so the references to keep are a prefix ending where the last kept
    // run ends: runs (0, 2) and (2, 1) keep 3.
    const std::size_t keptReferences = kept == 0 ? 0 : infos_[kept - 1].firstDependency_ + infos_[kept - 1].dependencyCount_;
    dependencies_.resize(keptReferences);
    for (std::size_t at = 0; at < keptReferences; ++at) {
        if (dependencies_[at] < kept) continue;
        // Must happen before names_ is truncated below, because the dropped records' names are
        // read from it.
        dependencies_[at] = UnlistedReference(names_.At(dependencies_[at]), at);
    }
    infos_.resize(kept);
    lowerCase_.resize(kept);
    names_.Truncate(kept);
    Rehash(slots_.size());
}

std::uint32_t CustomAssetBundleManifest::UnlistedReference(std::string_view name, std::size_t at) {
    // References to the same missing name share one entry and one id; only the list of positions
    // grows.
    auto [it, added] = pendingReferences_.try_emplace(std::string(name));
    if (added) {
        it->second.id = static_cast<std::uint32_t>(unlisted_.Size());
        unlisted_.Push(name);
    }
    it->second.positions.push_back(static_cast<std::uint32_t>(at));
    // The id with the top bit added: id 3 becomes 0x80000003.
    return kUnlisted | it->second.id;
}

Bytes CustomAssetBundleManifest::ToBytes() const {
    // Checked before anything is written, since a flagged reference means nothing outside this
    // object's unlisted_ table.
    for (std::size_t b = 0; b < infos_.size(); ++b)
        for (std::uint32_t dep : DependenciesOf(infos_[b]))
            if (dep & kUnlisted)
                throw std::invalid_argument("the bundle \"" + std::string(names_.At(b)) + "\" depends on \"" +
                                            std::string(ReferenceName(dep)) + "\", which is not listed");

    Writer w;
    // An upper bound per record: 5 for the longest name prefix, 4 for the dependency count, 33 for
    // a hash text with its one-byte prefix, 8 for the size and 1 for the flag. The leading 4 is
    // the bundle count.
    w.out.reserve(4 + names_.text.size() + infos_.size() * (5 + 4 + 33 + 8 + 1) + dependencies_.size() * 4);
    w.I32(static_cast<std::int32_t>(infos_.size()));
    for (std::size_t b = 0; b < infos_.size(); ++b) w.String(names_.At(b));
    // Only the counts are stored, as the loader derives the run starts from them. The column order
    // here has to match LoadFromGZip.
    for (const auto& info : infos_) w.I32(static_cast<std::int32_t>(info.dependencyCount_));
    // The references are the file's own: indexes of the (unique) names.
    for (const auto& info : infos_)
        for (std::uint32_t dep : DependenciesOf(info)) w.I32(static_cast<std::int32_t>(dep));
    for (const auto& info : infos_) w.String(info.Hash.ToString());
    for (const auto& info : infos_) w.I64(info.FileSize);
    for (const auto& info : infos_) w.Byte(info.ByPlatform ? 1 : 0);
    return Engine::Gzip::Compress(w.out);
}

void CustomAssetBundleManifest::Save(const std::string& filePath) const {
    // Built before the file is opened, so a manifest that is refused leaves an existing file
    // untouched.
    Bytes bytes = ToBytes();
    std::FILE* f = std::fopen(filePath.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + filePath);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result matters too, because buffered data may fail to reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + filePath);
}

void CustomAssetBundleManifest::Add(std::string_view bundleName, const std::vector<std::string>& dependencies,
                                    Hash128 hash, std::int64_t fileSize, bool byPlatform) {
    // An exact-case test, so "UI" and "ui" can both be listed.
    if (Find(bundleName) != kNone)
        throw std::invalid_argument("the bundle \"" + std::string(bundleName) + "\" is already listed");
    Info info;
    info.Hash = hash;
    info.FileSize = fileSize;
    info.ByPlatform = byPlatform;
    // The run starts at the current end of the array, so it has to be noted before the loop
    // appends to it.
    info.firstDependency_ = static_cast<std::uint32_t>(dependencies_.size());
    info.dependencyCount_ = static_cast<std::uint32_t>(dependencies.size());
    const auto index = static_cast<std::uint32_t>(infos_.size());
    for (const auto& dep : dependencies) {
        // A name that is listed is referred to by its index; any other (this very bundle
        // included) waits until a bundle of that name is added.
        std::uint32_t found = Find(dep);
        // The size passed is the position the new reference is about to take, which is where it
        // will be filled in later.
        dependencies_.push_back(found != kNone ? found : UnlistedReference(dep, dependencies_.size()));
    }
    names_.Push(bundleName);
    infos_.push_back(info);
    lowerCase_.push_back(IsLowerCase(bundleName));
    // Reads the last name and the record count, so it must follow the three appends above.
    IndexLast();
    if (pendingReferences_.empty()) return;
    auto it = pendingReferences_.find(std::string(bundleName));
    if (it == pendingReferences_.end()) return;
    // If "a" was added first with the dependency "b", dependencies_[0] holds 0x80000000; adding
    // "b" as bundle 1 turns it into 1.
    for (std::uint32_t at : it->second.positions) dependencies_[at] = index;
    // The text stays in unlisted_, because the ids of other waiting names are positions in that
    // list.
    pendingReferences_.erase(it);
}

// The pointer refers into infos_, so a later Add or Load can invalidate it.
const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::GetInfo(std::string_view assetBundleName) const {
    const std::uint32_t b = FindLowered(assetBundleName);
    return b == kNone ? nullptr : &infos_[b];
}

// The index must be below Count(); it is not checked.
std::vector<std::string> CustomAssetBundleManifest::DependenciesAt(std::size_t index) const {
    std::vector<std::string> out;
    out.reserve(infos_[index].dependencyCount_);
    for (std::uint32_t dep : DependenciesOf(infos_[index])) out.emplace_back(ReferenceName(dep));
    return out;
}

// Returns the names as stored, unlisted ones included, whereas GetAllDependencies resolves them
// and leaves out those that reach no bundle.
std::vector<std::string> CustomAssetBundleManifest::GetDirectDependencies(std::string_view assetBundleName) const {
    const std::uint32_t b = FindLowered(assetBundleName);
    return b == kNone ? std::vector<std::string>{} : DependenciesAt(b);
}

std::vector<std::string> CustomAssetBundleManifest::GetAllDependencies(std::string_view assetBundleName) const {
    // Depth first, each bundle added after its own dependencies. An explicit stack keeps a long
    // chain from exhausting the call stack, and the bundles on it stop a cycle from closing.
    std::vector<std::string> result;
    const std::uint32_t root = FindLowered(assetBundleName);
    if (root == kNone) return result;
    // Both OnPath and Added stop a second visit. With a -> b, c and b -> c, asking for a gives c,
    // b: c is finished below b and skipped when a reaches it.
    enum : std::uint8_t { Unseen, OnPath, Added };
    std::vector<std::uint8_t> state(infos_.size(), Unseen);
    struct Frame {
        std::uint32_t bundle;
        std::uint32_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({root, 0});
    state[root] = OnPath;
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Info& info = infos_[top.bundle];
        if (top.next < info.dependencyCount_) {
            // The position advances before the push below, which may reallocate the stack and
            // leave top and its frame dangling.
            const std::uint32_t dep = Resolve(dependencies_[info.firstDependency_ + top.next++]);
            // An unlisted name is not visited, so it is not listed either.
            if (dep == kNone || state[dep] != Unseen) continue;
            state[dep] = OnPath;
            stack.push_back({dep, 0});
            continue;
        }
        // Copied out because pop_back ends the life of the frame that top refers to.
        const std::uint32_t done = top.bundle;
        stack.pop_back();
        if (stack.empty()) break;  // the asked bundle itself is not listed
        state[done] = Added;
        result.emplace_back(names_.At(done));
    }
    return result;
}

Hash128 CustomAssetBundleManifest::GetAssetBundleHash(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info ? info->Hash : Hash128{};
}

Hash128 CustomAssetBundleManifest::GetAssetBundleFileNameHash(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info ? info->FileNameHash : Hash128{};
}

// Zero is also the answer for a bundle that is not listed, so it does not prove that an empty file
// exists.
std::int64_t CustomAssetBundleManifest::GetAssetBundleFileSize(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info ? info->FileSize : 0;
}

bool CustomAssetBundleManifest::GetAssetBundleByPlayformFlag(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info && info->ByPlatform;
}

// Names come in index order with their capitals kept, so the list can include a name that lookups,
// being lower-cased, do not reach.
std::vector<std::string> CustomAssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(infos_.size());
    for (std::size_t b = 0; b < infos_.size(); ++b) out.emplace_back(names_.At(b));
    return out;
}

Hash128 CustomAssetBundleManifest::GetAssetBunldeFileNameHash(std::string_view assetBundleName) {
    // Wrapped on the stack where it fits: the reader does this for every name it loads.
    char buffer[256];
    // The wrapper adds four bytes, so names of up to 252 bytes fit. Both paths must hash identical
    // bytes: "ui" becomes the six bytes "_{ui}_", with no terminator.
    if (assetBundleName.size() + 4 <= sizeof buffer) {
        buffer[0] = '_';
        buffer[1] = '{';
        std::copy(assetBundleName.begin(), assetBundleName.end(), buffer + 2);
        buffer[assetBundleName.size() + 2] = '}';
        buffer[assetBundleName.size() + 3] = '_';
        return Hash128::Compute(std::string_view(buffer, assetBundleName.size() + 4));
    }
    std::string text;
    text.reserve(assetBundleName.size() + 4);
    text += "_{";
    text += assetBundleName;
    text += "}_";
    return Hash128::Compute(text);
}

}  // namespace QV::AssetBundle
