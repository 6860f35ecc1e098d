#include "tarn/engine/bundle/AssetBundleFormat.h"

#include <xxhash.h>

#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "tarn/engine/codec/Gzip.h"
#include "tarn/engine/core/Strings.h"

namespace Engine {

namespace {

constexpr struct {
    AssetKind kind;
    const char* name;
} kKinds[] = {
    {AssetKind::Text, "Text"},         {AssetKind::Config, "Config"},       {AssetKind::Template, "Template"},
    {AssetKind::Texture, "Texture"},   {AssetKind::AudioClip, "AudioClip"}, {AssetKind::Scene, "Scene"},
};

using Strings::ToLowerAscii;

// On failure error is a phrase such as "an empty name", which callers complete, as in "entry 3 has
// an empty name".
bool ValidName(std::string_view name, std::string& error) {
    if (name.empty()) {
        error = "an empty name";
        return false;
    }
    if (name.size() > AssetBundleFormat::MaxNameBytes) {
        error = "a name longer than " + std::to_string(AssetBundleFormat::MaxNameBytes) + " bytes";
        return false;
    }
    if (name.find('\0') != std::string_view::npos || !IsValidUtf8(name)) {
        error = "a name that is not UTF-8 text";
        return false;
    }
    return true;
}

void PutU16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(Bytes& b, std::uint32_t v) {
    // Lowest byte first on any host: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(Bytes& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutName(Bytes& b, std::string_view s) {
    // Only 16 bits of the length are kept, so a name has to pass ValidName first and MaxNameBytes
    // has to stay below 65536.
    PutU16(b, static_cast<std::uint16_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Reads little-endian values inside [pos, end) and fails instead of reading past it.
struct Cursor {
    ByteSpan bytes;
    std::size_t pos = 0;

    // pos never passes the end, so the subtraction cannot wrap, whereas pos + n could overflow for
    // a large n.
    bool Has(std::size_t n) const { return n <= bytes.size() - pos; }
    bool U8(std::uint8_t& v) {
        if (!Has(1)) return false;
        v = bytes[pos++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        if (!Has(2)) return false;
        v = static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (!Has(4)) return false;
        v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[pos + i];
        pos += 4;
        return true;
    }
    bool U64(std::uint64_t& v) {
        if (!Has(8)) return false;
        v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[pos + i];
        pos += 8;
        return true;
    }
    bool Name(std::string& out) {
        std::uint16_t n = 0;
        if (!U16(n) || !Has(n)) return false;
        out.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        return true;
    }
};

}  // namespace

const char* AssetKindName(AssetKind kind) {
    for (auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "Unknown";
}

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
    for (auto& k : kKinds)
        if (AssetBundleFormat::NameEquals(name, k.name)) return k.kind;
    return std::nullopt;
}

namespace AssetBundleFormat {

bool NameEquals(std::string_view a, std::string_view b) { return Strings::EqualsIgnoreCase(a, b); }

std::string_view LastSegment(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool Parse(ByteSpan file, Layout& out, std::string& error) {
    out = Layout{};
    if (file.size() < HeaderSize) {
        error = "the file is too short to be a bundle (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    if (std::memcmp(file.data(), Magic, 4) != 0) {
        error = "the file is not a bundle (wrong magic number)";
        return false;
    }
    Cursor c{file, 4};
    std::uint16_t version = 0, flags = 0;
    std::uint32_t count = 0, tableSize = 0;
    std::uint64_t checksum = 0;
    c.U16(version);
    c.U16(flags);
    c.U32(count);
    c.U32(tableSize);
    c.U64(checksum);
    if (version != Version) {
        error = "bundle format version " + std::to_string(version) + " is not the version this build reads (" +
                std::to_string(Version) + ")";
        return false;
    }
    if (flags != 0) {
        error = "the bundle uses flags this build does not know";
        return false;
    }
    if (count > MaxEntries) {
        error = "the bundle claims " + std::to_string(count) + " entries";
        return false;
    }
    if (tableSize > file.size() - HeaderSize) {
        error = "the bundle's table runs past the end of the file";
        return false;
    }
    if (XXH3_64bits(file.data() + HeaderSize, file.size() - HeaderSize) != checksum) {
        error = "the bundle is damaged (checksum mismatch)";
        return false;
    }

    Cursor t{file.first(HeaderSize + tableSize), HeaderSize};
    const std::size_t dataStart = HeaderSize + tableSize;
    const std::uint64_t dataSize = file.size() - dataStart;
    if (!t.Name(out.bundleName) || !ValidName(out.bundleName, error)) {
        if (error.empty()) error = "the bundle's name is cut off";
        else error = "the bundle has " + error;
        out = Layout{};
        return false;
    }
    // Each entry needs at least its fixed fields, so a huge count cannot reserve huge memory.
    constexpr std::size_t kMinEntryBytes = 2 + 1 + 1 + 8 + 8 + 8;
    if (static_cast<std::uint64_t>(count) * kMinEntryBytes > tableSize) {
        error = "the bundle's table is too short for " + std::to_string(count) + " entries";
        out = Layout{};
        return false;
    }
    out.entries.reserve(count);
    std::unordered_set<std::string> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        std::uint8_t kind = 0, entryFlags = 0;
        std::string why;
        if (!t.Name(e.name) || !t.U8(kind) || !t.U8(entryFlags) || !t.U64(e.offset) || !t.U64(e.storedSize) ||
            !t.U64(e.size)) {
            error = "entry " + std::to_string(i) + " of the bundle's table is cut off";
            out = Layout{};
            return false;
        }
        if (!ValidName(e.name, why)) {
            error = "entry " + std::to_string(i) + " has " + why;
            out = Layout{};
            return false;
        }
        if (kind < 1 || kind > static_cast<std::uint8_t>(AssetKind::Scene)) {
            error = "entry \"" + e.name + "\" has an unknown kind " + std::to_string(kind);
            out = Layout{};
            return false;
        }
        e.kind = static_cast<AssetKind>(kind);
        if (entryFlags & ~1u) {
            error = "entry \"" + e.name + "\" uses flags this build does not know";
            out = Layout{};
            return false;
        }
        e.compressed = (entryFlags & 1u) != 0;
        if (e.offset > dataSize || e.storedSize > dataSize - e.offset) {
            error = "entry \"" + e.name + "\" lies outside the file";
            out = Layout{};
            return false;
        }
        if (e.size > MaxAssetBytes || (!e.compressed && e.size != e.storedSize)) {
            error = "entry \"" + e.name + "\" has an impossible size";
            out = Layout{};
            return false;
        }
        if (!seen.insert(ToLowerAscii(e.name)).second) {
            error = "the name \"" + e.name + "\" is listed twice";
            out = Layout{};
            return false;
        }
        out.entries.push_back(std::move(e));
    }
    if (t.pos != HeaderSize + tableSize) {
        error = "the bundle's table has bytes after its last entry";
        out = Layout{};
        return false;
    }
    out.dataStart = dataStart;
    return true;
}

bool ReadEntry(ByteSpan file, const Layout& layout, const Entry& entry, Bytes& out, std::string& error) {
    // The layout came from Parse of this file, but check again: a caller may mix them up.
    if (layout.dataStart > file.size() || entry.offset > file.size() - layout.dataStart ||
        entry.storedSize > file.size() - layout.dataStart - entry.offset) {
        error = "entry \"" + entry.name + "\" lies outside the file";
        return false;
    }
    ByteSpan stored = file.subspan(layout.dataStart + entry.offset, entry.storedSize);
    if (!entry.compressed) {
        out.assign(stored.begin(), stored.end());
        return true;
    }
    try {
        out = Gzip::Decompress(stored, static_cast<std::size_t>(entry.size));
    } catch (const std::exception& e) {
        error = "entry \"" + entry.name + "\" cannot be decompressed: " + e.what();
        return false;
    }
    // Catches a table whose size disagrees with the data; out is emptied so that the caller is not
    // left with a wrong asset.
    if (out.size() != entry.size) {
        error = "entry \"" + entry.name + "\" decompresses to " + std::to_string(out.size()) + " bytes instead of " +
                std::to_string(entry.size);
        out.clear();
        return false;
    }
    return true;
}

}  // namespace AssetBundleFormat

AssetBundleWriter::AssetBundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {
    std::string error;
    if (!ValidName(bundleName_, error)) throw std::invalid_argument("a bundle cannot have " + error);
}

bool AssetBundleWriter::Add(std::string name, AssetKind kind, Bytes data, std::string& error, bool compress) {
    std::string why;
    if (!ValidName(name, why)) {
        error = "an asset cannot have " + why;
        return false;
    }
    // Applies the same case-blind rule as Parse, which would otherwise refuse the finished file.
    for (auto& item : entries_) {
        if (AssetBundleFormat::NameEquals(item.entry.name, name)) {
            error = "the name \"" + name + "\" is already in the bundle (as \"" + item.entry.name + "\")";
            return false;
        }
    }
    if (data.size() > AssetBundleFormat::MaxAssetBytes) {
        error = "\"" + name + "\" is larger than a bundle entry may be";
        return false;
    }
    Item item;
    item.entry.name = std::move(name);
    item.entry.kind = kind;
    // Taken now because data may be moved away below.
    item.entry.size = data.size();
    if (compress && data.size() > 64) {
        Bytes packed = Gzip::Compress(data);
        // Packed bytes are kept only if they are fewer: 200 bytes that pack to 210 are stored raw.
        // Data of 64 bytes or less is not tried at all.
        if (packed.size() < data.size()) {
            item.entry.compressed = true;
            item.stored = std::move(packed);
        }
    }
    if (!item.entry.compressed) item.stored = std::move(data);
    item.entry.storedSize = item.stored.size();
    entries_.push_back(std::move(item));
    return true;
}

Bytes AssetBundleWriter::Build() const {
    Bytes table;
    PutName(table, bundleName_);
    std::uint64_t offset = 0;
    for (auto& item : entries_) {
        PutName(table, item.entry.name);
        table.push_back(static_cast<std::uint8_t>(item.entry.kind));
        table.push_back(item.entry.compressed ? 1 : 0);
        // Offsets are running sums of the stored sizes: sizes 10, 20 and 5 give offsets 0, 10 and
        // 30. The data loop below must therefore go through entries_ in the same order and add no
        // padding.
        PutU64(table, offset);
        PutU64(table, item.entry.storedSize);
        PutU64(table, item.entry.size);
        offset += item.entry.storedSize;
    }
    Bytes body = std::move(table);
    const std::size_t tableSize = body.size();
    for (auto& item : entries_) body.insert(body.end(), item.stored.begin(), item.stored.end());

    Bytes file(AssetBundleFormat::Magic, AssetBundleFormat::Magic + 4);
    PutU16(file, AssetBundleFormat::Version);
    PutU16(file, 0);
    PutU32(file, static_cast<std::uint32_t>(entries_.size()));
    PutU32(file, static_cast<std::uint32_t>(tableSize));
    // Hashes table and data together, so body has to be complete by now; the header fields before
    // it are not covered.
    PutU64(file, XXH3_64bits(body.data(), body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace Engine
