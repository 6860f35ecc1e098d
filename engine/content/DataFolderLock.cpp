/*
 * Guards a data folder with a non-blocking flock and writes the holder's process id into the
 * locked file. The returned object owns the descriptor, and closing it gives up the lock. The file
 * itself stays behind, so its presence alone does not mean that the folder is in use.
 */
#include "tarn/engine/content/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace Engine {

namespace {

// Reads "4711\n" as "4711". An empty or unreadable file, or one with anything but digits before
// the trailing blanks, gives an empty string, and the message then says "another instance".
std::string ReadHolder(int fd) {
    char buffer[32] = {};
    ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return {};
    std::string_view text(buffer, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return std::string(text);
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + FileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // The second try does not create the file, so a missing one ends as ENOENT and is treated
    // below as a folder that cannot be locked.
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EROFS || errno == EACCES || errno == EPERM || errno == ENOENT)
            return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
        error = "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    // flock belongs to the open file, so a second lock object of the same process is refused too.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Kept before ReadHolder and close can change errno.
        int why = errno;
        std::string holder = ReadHolder(fd);
        ::close(fd);
        if (why == EWOULDBLOCK) {
            error = "the data folder " + folder + " is in use by " +
                    (holder.empty() ? std::string("another instance") : "process " + holder);
        } else {
            error = "cannot lock the data folder " + folder + ": " + std::strerror(why);
        }
        return nullptr;
    }
    // Best effort: a read-only lock file still locks, it just cannot name us.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Without emptying the file, "99\n" written over "12345\n" would leave "99\n45\n", which
    // ReadHolder rejects.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace Engine
