#pragma once
#include <memory>
#include <string>

namespace Engine {

// One running instance per data folder: two instances saving into one store overwrite each
// other's progress. The lock is an advisory lock on the file ".lock" in the folder, held for the
// object's lifetime and released by the system when the process ends, however it ends. The file
// holds the holder's process id, so a refused instance can say who has the folder.
class DataFolderLock {
public:
    static constexpr const char* FileName = ".lock";

    // Takes the folder's lock. Null with a reason in `error` when another process (or another
    // lock object of this one) holds it; the reason names the holder's process id when known.
    // A folder in which the lock file cannot be made (read-only) is not locked but not refused
    // either: an instance that cannot write cannot overwrite another's progress.
    static std::unique_ptr<DataFolderLock> Acquire(const std::string& folder, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // False when the folder could not be locked because the lock file cannot be made.
    bool held() const { return fd_ >= 0; }

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace Engine
