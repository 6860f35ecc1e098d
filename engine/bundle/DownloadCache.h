#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/codec/Hash128.h"

namespace Engine {

// Downloaded files kept on disk, keyed by their URL and a 128-bit version. One version per URL
// is kept: storing a new version of a URL drops the older ones.
//
// Files are written to a temporary name, flushed to disk and then renamed into place, so a crash
// or a full disk never leaves a partial file under the name that reads as cached.
class DownloadCache {
public:
    // A cache in `root` (made on first store). An empty root caches nothing.
    explicit DownloadCache(std::string root);

    static constexpr const char* FolderName = "DownloadCache";

    // The cache of the current runtime, in "<Application::cachePath()>/DownloadCache" (none when the
    // runtime has no data folder).
    static DownloadCache& Current();

    bool enabled() const { return !root_.empty(); }
    const std::string& root() const { return root_; }

    bool IsVersionCached(std::string_view url, const Hash128& version) const;
    // The stored bytes, or nullopt when that version is not cached or cannot be read.
    std::optional<Bytes> Read(std::string_view url, const Hash128& version) const;
    // Stores the bytes as that version of the URL. False (with `error`) when nothing was stored;
    // a previously cached version is then left as it was.
    bool Store(std::string_view url, const Hash128& version, ByteSpan bytes, std::string& error);
    // Drops one cached version; true if it was there.
    bool Remove(std::string_view url, const Hash128& version);
    // Drops everything; false if some file could not be removed.
    bool ClearCache();

    // Where that version of the URL is (or would be) stored.
    std::string PathFor(std::string_view url, const Hash128& version) const;

private:
    std::string FolderFor(std::string_view url) const;
    std::string root_;
};

}  // namespace Engine
