#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/codec/Bytes.h"

namespace Engine {

// What an entry of a bundle holds; decides which asset types can be made from it.
enum class AssetKind : std::uint8_t {
    Text = 1,      // any text or byte file
    Config = 2,    // a configuration asset (JSON record)
    Template = 3,  // an object template (JSON tree)
    Texture = 4,   // PNG or JPEG
    AudioClip = 5, // WAV or OGG
    Scene = 6,     // a scene description
};

const char* AssetKindName(AssetKind kind);
// "Text", "Config", "Template", "Texture", "AudioClip", "Scene" (either case).
std::optional<AssetKind> ParseAssetKind(std::string_view name);

// The bundle file: a small archive of named, typed entries.
//
//   0  4 bytes  magic "TBND"
//   4  u16      format version
//   6  u16      flags (none defined; must be 0)
//   8  u32      entry count
//  12  u32      table size in bytes
//  16  u64      XXH3-64 of every byte after the header
//  24  table:   bundle name (u16 length + UTF-8), then per entry: name (u16 length + UTF-8),
//               u8 kind, u8 entry flags (bit 0: gzip), u64 offset, u64 stored size, u64 size
//      data:    the entries' bytes; offsets count from the end of the table
//
// All integers are little-endian. The reader checks every length and offset against the file
// before it trusts it, so a truncated download or a damaged cache file is refused, never read
// past its end.
namespace AssetBundleFormat {

inline constexpr char Magic[4] = {'T', 'B', 'N', 'D'};
inline constexpr std::uint16_t Version = 1;
inline constexpr std::size_t HeaderSize = 24;
inline constexpr std::size_t MaxNameBytes = 1024;
inline constexpr std::uint32_t MaxEntries = 1u << 20;
// One asset larger than this is refused, so a small hostile file cannot exhaust memory.
inline constexpr std::uint64_t MaxAssetBytes = 256ull * 1024 * 1024;

struct Entry {
    std::string name;
    AssetKind kind = AssetKind::Text;
    bool compressed = false;
    std::uint64_t offset = 0;
    std::uint64_t storedSize = 0;
    std::uint64_t size = 0;
};

struct Layout {
    std::string bundleName;
    std::vector<Entry> entries;
    std::size_t dataStart = 0;
};

// Validates the whole file (header, checksum, table, bounds, unique names) and returns its table.
bool Parse(ByteSpan file, Layout& out, std::string& error);
// The bytes of one entry of a parsed file, decompressed if it was stored compressed.
bool ReadEntry(ByteSpan file, const Layout& layout, const Entry& entry, Bytes& out, std::string& error);

// Names compare without regard to ASCII case, as asset lookups do.
bool NameEquals(std::string_view a, std::string_view b);
// The text after the last '/' (all of it if there is none).
std::string_view LastSegment(std::string_view path);

}  // namespace AssetBundleFormat

// Builds a bundle file in memory (the build tool and tests).
class AssetBundleWriter {
public:
    explicit AssetBundleWriter(std::string bundleName);

    // Refuses an empty or over-long name, a name that is not UTF-8 or holds a NUL byte, a name
    // already present (in any case), and an asset larger than the format allows.
    bool Add(std::string name, AssetKind kind, Bytes data, std::string& error, bool compress = true);
    std::size_t Count() const { return entries_.size(); }

    // The complete file. The same entries always give the same bytes.
    Bytes Build() const;

private:
    struct Item {
        AssetBundleFormat::Entry entry;
        Bytes stored;
    };
    std::string bundleName_;
    std::vector<Item> entries_;
};

}  // namespace Engine
