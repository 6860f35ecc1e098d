/*
 * Creates the persistent data folder on demand, turns relative names into paths inside it and
 * replaces files in one step. Resolve calls Ensure itself, so it needs no earlier call;
 * WriteFileAtomically creates no folders and needs the one in its path to exist.
 */
#include "tarn/engine/content/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tarn/engine/content/Paths.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/platform/UserFolders.h"

namespace Engine {

namespace fs = std::filesystem;

std::string DataFolder::DefaultPath() {
    return UserFolders::For(UserFolder::Data, "tarn");
}

const std::string& DataFolder::Path() { return Application::persistentDataPath(); }

bool DataFolder::Ensure(std::string& error) {
    const std::string& dir = Path();
    if (dir.empty()) {
        error = "no persistent data folder is set";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "cannot create the data folder " + dir + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

bool DataFolder::Resolve(std::string_view relative, std::string& out, std::string& error) {
    if (!Ensure(error)) return false;
    if (!JoinInside(Path(), relative, out, error)) return false;
    // Only the folders are made, not the file: "saves/a/slot.json" creates saves/a, so that the
    // caller can open the file straight away.
    fs::path parent = fs::path(out).parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        error = "cannot create " + parent.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool DataFolder::WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    // The temporary file lies beside its target because rename cannot move a file between file
    // systems. O_TRUNC discards what an interrupted earlier write left under this name.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // A write may take fewer bytes than asked, so the pointer and the count advance by what was
    // taken.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + temp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. errno is kept at once because close can change it.
    bool synced = ::fsync(fd) == 0;
    int syncErrno = errno;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        error = "cannot write " + temp + ": " + std::strerror(synced ? errno : syncErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace Engine
