#include "framework/assets/CustomAssetBundleManifest.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <unordered_set>

#include "engine/core/Runtime.h"
#include "engine/codec/Gzip.h"
#include "engine/content/Paths.h"
#include "framework/assets/AssetBundleLog.h"
#include "framework/assets/StringExtensions.h"
#include "framework/core/BasicConfig.h"

namespace QV::AssetBundle {

using Engine::Bytes;
using Engine::ByteSpan;
using Engine::Hash128;

namespace {

// Little-endian writer of the payload.
struct Writer {
    Bytes out;
    void I32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void I64(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Byte(std::uint8_t v) { out.push_back(v); }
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
    std::size_t Left() const { return in.size() - pos; }
    void Need(std::size_t n, const char* what) {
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
    std::string String(const char* what) {
        std::string_view v = View(what);
        if (!Engine::IsValidUtf8(v)) Fail(std::string("a string is not UTF-8 (") + what + ")");
        return std::string(v);
    }
    // The bytes of a string, in place.
    std::string_view View(const char* what) {
        // A 7-bit-group length of an int32: at most five groups.
        std::uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail(std::string("a string length is too long (") + what + ")");
            std::uint8_t b = Byte(what);
            n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > 0x7FFFFFFFu) Fail(std::string("a string length is negative (") + what + ")");
        Need(n, what);
        std::string_view s(reinterpret_cast<const char*>(in.data() + pos), n);
        pos += n;
        return s;
    }
};

}  // namespace

CustomAssetBundleManifest::CustomAssetBundleManifest(ByteSpan data) { Load(data); }

void CustomAssetBundleManifest::Clear() {
    infoDic_.clear();
    index_.clear();
}

void CustomAssetBundleManifest::Insert(const std::string& name, Info info) {
    index_.emplace(name, infoDic_.size());
    infoDic_.emplace_back(name, std::move(info));
}

void CustomAssetBundleManifest::Load(ByteSpan data) {
    Clear();
    LoadFromGZip(data);
}

void CustomAssetBundleManifest::LoadFromGZip(ByteSpan data) {
    Bytes payload;
    try {
        payload = Engine::Gzip::Decompress(data);
    } catch (const Engine::GzipError& e) {
        throw ManifestFormatError(std::string("manifest: ") + e.what());
    }
    Reader r{payload};
    const std::int32_t count = r.I32("bundle count");
    if (count < 0) Reader::Fail("the bundle count is negative");
    const auto n = static_cast<std::size_t>(count);
    // Every name takes at least one byte, so a hostile count cannot reserve more than the payload.
    std::vector<std::string> names;
    std::vector<Info> infos;
    names.reserve(std::min(n, r.Left()));
    infos.reserve(std::min(n, r.Left()));

    const bool timed = [] {
        if (!Engine::Runtime::TryCurrent()) return false;  // tools read manifests without a runtime
        auto* config = QV::BasicConfig::Instance();
        return config && config->IsDebugMode();
    }();
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        names.push_back(r.String("bundle names"));
        // A name becomes part of a URL and, with a file:// base, of a path: it must stay below the base.
        if (std::string why; !Engine::IsPlainRelativeName(names.back(), why)) Reader::Fail("bundle " + why);
        Info info;
        info.FileNameHash = GetAssetBunldeFileNameHash(names.back());
        infos.push_back(std::move(info));
    }
    if (timed) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        detail::GlobalLog("CreateFileNameHash:" + std::to_string(ms) + "ms");
    }

    for (auto& info : infos) {
        std::int32_t deps = r.I32("dependency counts");
        if (deps < 0) Reader::Fail("a dependency count is negative");
        // Each reference takes four bytes; a count beyond what is left cannot be real.
        if (static_cast<std::size_t>(deps) > r.Left() / 4) Reader::Fail("the payload ends early (dependency counts)");
        info.Dependencies.resize(static_cast<std::size_t>(deps));
    }
    for (auto& info : infos) {
        for (auto& dep : info.Dependencies) {
            std::int32_t index = r.I32("dependency references");
            if (index < 0 || static_cast<std::size_t>(index) >= n)
                Reader::Fail("dependency index " + std::to_string(index) + " is outside 0.." + std::to_string(count - 1));
            dep = names[static_cast<std::size_t>(index)];
        }
    }
    for (auto& info : infos) {
        std::string_view text = r.View("content hashes");
        auto hash = Hash128::Parse(text);
        if (!hash) Reader::Fail("\"" + std::string(text.substr(0, 64)) + "\" is not a 32-digit hash");
        info.Hash = *hash;
    }
    for (auto& info : infos) info.FileSize = r.I64("file sizes");
    for (auto& info : infos) info.ByPlatform = r.Byte("by-platform flags") != 0;

    infoDic_.reserve(n);
    index_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (index_.contains(names[i])) throw ManifestFormatError("manifest: the bundle \"" + names[i] + "\" is listed twice");
        index_.emplace(names[i], infoDic_.size());
        infoDic_.emplace_back(std::move(names[i]), std::move(infos[i]));
    }
}

Bytes CustomAssetBundleManifest::ToBytes() const {
    // The index of the first key equal to a dependency, exactly as written.
    std::unordered_map<std::string, std::int32_t> firstIndex;
    for (std::size_t i = 0; i < infoDic_.size(); ++i) firstIndex.emplace(infoDic_[i].first, static_cast<std::int32_t>(i));
    for (const auto& [name, info] : infoDic_)
        for (const auto& dep : info.Dependencies)
            if (!firstIndex.contains(dep))
                throw std::invalid_argument("the bundle \"" + name + "\" depends on \"" + dep + "\", which is not listed");

    Writer w;
    w.I32(static_cast<std::int32_t>(infoDic_.size()));
    for (const auto& entry : infoDic_) w.String(entry.first);
    for (const auto& entry : infoDic_) w.I32(static_cast<std::int32_t>(entry.second.Dependencies.size()));
    for (const auto& entry : infoDic_)
        for (const auto& dep : entry.second.Dependencies) w.I32(firstIndex.at(dep));
    for (const auto& entry : infoDic_) w.String(entry.second.Hash.ToString());
    for (const auto& entry : infoDic_) w.I64(entry.second.FileSize);
    for (const auto& entry : infoDic_) w.Byte(entry.second.ByPlatform ? 1 : 0);
    return Engine::Gzip::Compress(w.out);
}

void CustomAssetBundleManifest::Save(const std::string& filePath) const {
    Bytes bytes = ToBytes();
    std::FILE* f = std::fopen(filePath.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + filePath);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + filePath);
}

void CustomAssetBundleManifest::Add(const std::string& bundleName, std::vector<std::string> dependencies, Hash128 hash,
                                    std::int64_t fileSize, bool byPlatform) {
    if (index_.contains(bundleName)) throw std::invalid_argument("the bundle \"" + bundleName + "\" is already listed");
    Insert(bundleName, Info(std::move(dependencies), hash, fileSize, byPlatform));
}

const CustomAssetBundleManifest::Info* CustomAssetBundleManifest::GetInfo(std::string_view assetBundleName) const {
    auto it = index_.find(StringExtensions::ToLower(assetBundleName));
    return it == index_.end() ? nullptr : &infoDic_[it->second].second;
}

std::vector<std::string> CustomAssetBundleManifest::GetDirectDependencies(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info ? info->Dependencies : std::vector<std::string>{};
}

std::vector<std::string> CustomAssetBundleManifest::GetAllDependencies(std::string_view assetBundleName) const {
    // Depth first, each name added after its own dependencies. An explicit stack keeps a long
    // chain from exhausting the call stack, and the names on it stop a cycle from closing.
    std::vector<std::string> result;
    std::unordered_set<std::string> added;
    std::unordered_set<std::string> onPath;
    struct Frame {
        std::string name;
        const Info* info;
        std::size_t next;
        bool store;
    };
    std::vector<Frame> stack;
    const Info* root = GetInfo(assetBundleName);
    if (!root) return result;
    std::string rootName = StringExtensions::ToLower(assetBundleName);
    stack.push_back({rootName, root, 0, false});
    onPath.insert(rootName);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.info->Dependencies.size()) {
            const std::string& dep = top.info->Dependencies[top.next++];
            if (added.contains(dep) || onPath.contains(dep)) continue;
            const Info* info = GetInfo(dep);
            if (!info) continue;  // an unlisted name is not visited, so it is not listed either
            onPath.insert(dep);
            stack.push_back({dep, info, 0, true});
            continue;
        }
        if (top.store && added.insert(top.name).second) result.push_back(top.name);
        onPath.erase(top.name);
        stack.pop_back();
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

std::int64_t CustomAssetBundleManifest::GetAssetBundleFileSize(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info ? info->FileSize : 0;
}

bool CustomAssetBundleManifest::GetAssetBundleByPlayformFlag(std::string_view assetBundleName) const {
    const Info* info = GetInfo(assetBundleName);
    return info && info->ByPlatform;
}

std::vector<std::string> CustomAssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(infoDic_.size());
    for (const auto& entry : infoDic_) out.push_back(entry.first);
    return out;
}

Hash128 CustomAssetBundleManifest::GetAssetBunldeFileNameHash(std::string_view assetBundleName) {
    std::string text;
    text.reserve(assetBundleName.size() + 4);
    text += "_{";
    text += assetBundleName;
    text += "}_";
    return Hash128::Compute(text);
}

}  // namespace QV::AssetBundle
