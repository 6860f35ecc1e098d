#pragma once
// Checks that need a folder the process cannot write, or a file size limit, run in a child
// process so that the test program itself keeps its rights and limits.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace TestFs {

// Runs `check` in a child and returns its result (the child's exit status; -1 when it did not
// exit normally).
inline int RunInChild(const std::function<int()>& check) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(check());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Runs `check` in a child that can read but not write `folder` and the files in it, although it
// owns them (so the check may give the write bits back, as a user fixing the rights would). Root
// writes anywhere regardless of modes, so as root the folder is handed to the unprivileged user
// "nobody" (65534) and the child becomes that user; everything is given back afterwards.
inline void SetFolderModes(const std::string& folder, bool writable) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(folder, writable ? fs::perms(0755) : fs::perms(0555), ec);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::permissions(entry.path(), writable ? fs::perms(0644) : fs::perms(0444), ec);
}

inline int RunWithoutWriteAccess(const std::string& folder, const std::function<int()>& check) {
    namespace fs = std::filesystem;
    const bool root = geteuid() == 0;
    std::error_code ec;
    auto owner = [&](uid_t uid, gid_t gid) {
        if (!root) return;
        if (chown(folder.c_str(), uid, gid) != 0) return;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (chown(entry.path().c_str(), uid, gid) != 0) return;
    };
    owner(65534, 65534);
    SetFolderModes(folder, false);
    int result = RunInChild([&] {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        return check();
    });
    owner(0, 0);
    SetFolderModes(folder, true);
    return result;
}

// Runs `check` in a child whose files cannot grow beyond `bytes` (a full disk, as the writer sees
// it); `raiseLimit` given to the check lifts the limit again, as freeing space does.
inline int RunWithFileSizeLimit(rlim_t bytes, const std::function<int(const std::function<void()>& raiseLimit)>& check) {
    return RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited{bytes, old.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return 101;
        return check([old] { setrlimit(RLIMIT_FSIZE, &old); });
    });
}

}  // namespace TestFs
