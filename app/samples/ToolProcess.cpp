/*
 * Runs one child program at a time and collects its output through a non-blocking pipe. Start
 * launches it, PollLine and Running are meant to be called repeatedly from the frame loop, and
 * Stop ends it and closes the pipe. Both polling calls go through Read, which fills buffer_ with
 * text still to be split into lines and output_ with the whole transcript. The exit code and
 * transcript stay available until the next Start.
 */
#include "tarn/app/samples/ToolProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace Samples {

namespace fs = std::filesystem;

bool ToolProcess::Supported() { return true; }

std::string ToolProcess::Find(const std::string& name) {
    std::error_code ec;
    // Resolving the running executable makes the search independent of the working directory. From
    // /b/app/tarn, the name tarn-bundle is found at /b/tools/tarn-bundle/tarn-bundle by the second
    // candidate.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path dir = self.parent_path();
    // Installed: bin/tarn beside bin/NAME. Built: app/tarn (or tests/app/test_app) and tools/NAME/NAME.
    for (const fs::path& candidate : {dir / name, dir / ".." / "tools" / name / name, dir / ".." / ".." / "tools" / name / name}) {
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return fs::weakly_canonical(candidate, ec).string();
    }
    return {};
}

bool ToolProcess::AnswersOnLoopback(int port) {
    // Checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (port <= 0 || port > 65535) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On loopback a refusal is immediate, so a blocking connect does not hold the frame.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool ToolProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    Stop();
    exitCode_.reset();
    buffer_.clear();
    output_.clear();
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copies dup2 makes on standard
    // output and error do not carry the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, which must not be resized from here until the spawn
    // returns.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below. The
    // child inherits this process's environment.
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        pid_ = -1;
        error = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    out_ = fds[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    return true;
}

void ToolProcess::Read() {
    if (out_ < 0) return;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        // End of output, nothing waiting and a read error all end the loop alike; the caller
        // simply tries again at its next poll.
        if (n <= 0) break;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        output_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ToolProcess::PollLine() {
    Read();
    const auto end = buffer_.find('\n');
    // An unfinished line stays in buffer_: after "a\nbc" the first call returns "a" and the next
    // returns nothing until another newline arrives. Text that never gets its newline can still be
    // seen in output().
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
}

bool ToolProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        Read();
        // A child ended by a signal reports 128 plus the signal number, as shells do, so SIGTERM
        // (15) gives 143. Clearing pid_ afterwards matters because the child has been reaped and
        // its number may be reused.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    return true;
}

void ToolProcess::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // The tools end within milliseconds of SIGTERM; one that does not is killed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // waitpid returns 0 while the child still runs, so this checks every 5 ms for up to two
        // seconds. The caller is blocked meanwhile.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
    }
    if (out_ >= 0) {
        // Takes what the child wrote before it ended, while the pipe is still open.
        Read();
        ::close(out_);
        out_ = -1;
    }
}

}  // namespace Samples
