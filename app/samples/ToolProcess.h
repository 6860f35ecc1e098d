#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace Samples {

// A program of this project (tarn-devserver, tarn-bundle) run by a sample as a child process.
// Its output (standard output and error together) is read line by line without blocking the
// frame loop; the process ends with the owner (SIGTERM, then SIGKILL if it lingers).
class ToolProcess {
public:
    ToolProcess() = default;
    ~ToolProcess() { Stop(); }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // The program `name` beside the running one: the same folder (an installed bin/) or the build
    // tree's tools/NAME/ folder. Empty when there is none.
    static std::string Find(const std::string& name);
    // Whether something accepts connections on 127.0.0.1:port.
    static bool AnswersOnLoopback(int port);
    // Whether this build can start programs at all (the browser's cannot).
    static bool Supported();

    bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    // The next complete line of output when one has arrived (never waits).
    std::optional<std::string> PollLine();
    // False once the process has ended; its exit code is then known.
    bool Running();
    std::optional<int> exitCode() const { return exitCode_; }
    // Everything read so far, for an error message.
    const std::string& output() const { return output_; }
    void Stop();

private:
    void Read();
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_, output_;
    std::optional<int> exitCode_;
};

}  // namespace Samples
