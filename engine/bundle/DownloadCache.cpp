/*
 * Keeps each download as a plain file at root/<hash of the URL>/<version>.bundle. There is no
 * index: a version counts as cached exactly when its file exists, so Store() must let that name
 * appear only once the content is complete. It does so by writing a temporary file beside it,
 * flushing, renaming, and only then clearing out the other versions. With an empty root, lookups
 * find nothing and Store() reports an error.
 */
#include "tarn/engine/bundle/DownloadCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tarn/engine/core/Runtime.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {

constexpr const char* kSuffix = ".bundle";
// Temporary names carry this mark and lack the suffix above, so a lookup by PathFor() does not
// find them.
constexpr const char* kTempMark = ".part-";

// write() may take fewer bytes than offered: if 4 of 10 are taken, the next call offers the
// remaining 6 from offset 4. On failure errno is left for the caller's message.
bool WriteAll(int fd, ByteSpan bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own flush to make the new
// name survive a crash. Failure is ignored, as the file is already in place.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct CacheService {
    DownloadCache cache;
    // An empty cache path must stay empty; joining it would give "/DownloadCache" at the top of
    // the file system.
    CacheService()
        : cache(Application::cachePath().empty() ? std::string()
                                                 : Application::cachePath() + "/" + DownloadCache::FolderName) {}
};

}  // namespace

DownloadCache::DownloadCache(std::string root) : root_(std::move(root)) {}

DownloadCache& DownloadCache::Current() { return Runtime::Current().Service<CacheService>().cache; }

// The folder name is a hash of the URL, so no text of the URL ever becomes part of a path.
std::string DownloadCache::FolderFor(std::string_view url) const { return root_ + "/" + Hash128::Compute(url).ToString(); }

std::string DownloadCache::PathFor(std::string_view url, const Hash128& version) const {
    if (!enabled()) return {};
    return FolderFor(url) + "/" + version.ToString() + kSuffix;
}

bool DownloadCache::IsVersionCached(std::string_view url, const Hash128& version) const {
    if (!enabled()) return false;
    std::error_code ec;
    // The error_code form turns a missing folder or a failed lookup into false instead of an
    // exception. The content is not examined; readers find damage when they open the file.
    return fs::is_regular_file(PathFor(url, version), ec);
}

std::optional<Bytes> DownloadCache::Read(std::string_view url, const Hash128& version) const {
    if (!enabled()) return std::nullopt;
    std::ifstream in(PathFor(url, version), std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool DownloadCache::Store(std::string_view url, const Hash128& version, ByteSpan bytes, std::string& error) {
    if (!enabled()) {
        error = "the download cache has no folder";
        return false;
    }
    const std::string folder = FolderFor(url);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    static std::atomic<unsigned> counter{0};
    const std::string finalPath = PathFor(url, version);
    // The process id separates processes and the counter separates stores within one, as in
    // <version>.part-812-0 and <version>.part-812-1, so concurrent stores of one version do not
    // share a file.
    const std::string tempPath = folder + "/" + version.ToString() + kTempMark + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1));
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + tempPath + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, because close() and unlink() below may overwrite errno; a close() error
    // counts only if nothing failed before it.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        error = "cannot write " + tempPath + ": " + std::strerror(savedErrno);
        return false;
    }
    // Both names are in one folder, so the rename is atomic: a reader sees the old file or the
    // whole new one.
    if (::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
        error = "cannot move " + tempPath + " into place: " + std::strerror(errno);
        ::unlink(tempPath.c_str());
        return false;
    }
    // Flushed before the older versions go.
    SyncFolder(folder);
    // Older versions and leftovers of interrupted writes of this URL are no longer wanted.
    const std::string keep = version.ToString() + kSuffix;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == keep) continue;
        // The dashes on both sides keep process 12 from matching a name with -812- in it.
        if (name.find(kTempMark) != std::string::npos && name.find("-" + std::to_string(::getpid()) + "-") != std::string::npos)
            continue;  // another store of this process may be writing it right now
        std::error_code rm;
        // Clean-up errors are dropped, since the new version is already stored.
        fs::remove(it->path(), rm);
    }
    return true;
}

bool DownloadCache::Remove(std::string_view url, const Hash128& version) {
    if (!enabled()) return false;
    std::error_code ec;
    return fs::remove(PathFor(url, version), ec);
}

bool DownloadCache::ClearCache() {
    if (!enabled()) return true;
    std::error_code ec;
    // A root that does not exist is no error here, and the next Store() makes it again.
    fs::remove_all(root_, ec);
    return !ec;
}

}  // namespace Engine
