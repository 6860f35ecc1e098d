#pragma once
#include <cstddef>
#include <memory>

#include "tarn/tools/tarn-devserver/ConnectionLimits.h"
#include <string>
#include <vector>

namespace Tarn::DevServer {

struct StaticOptions {
    int port = 0;        // 0: any free port
    std::string root;    // the folder served, e.g. a published bundle folder
    bool verbose = false;
    // Per connection; a GET carries no body, so a small one is all that is taken.
    ConnectionLimits limits = [] {
        ConnectionLimits l;
        l.maxBodyBytes = 64 * 1024;
        return l;
    }();
};

// The asset server: GET of files below one folder, on 127.0.0.1 only. For tests of the
// download paths it can stall a file mid-way or answer a file with an error status.
class StaticFiles {
public:
    explicit StaticFiles(StaticOptions options);
    ~StaticFiles();
    StaticFiles(const StaticFiles&) = delete;
    StaticFiles& operator=(const StaticFiles&) = delete;

    // Binds and serves on a thread of its own; std::runtime_error when it cannot.
    void Start();
    // Stops serving; stalled answers are cut off.
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"

    // Requests whose path is `path` ("/AssetBundles/1/Linux/ui") get the first `bytes` bytes of
    // the file (with the whole file's length announced), and then nothing until ClearFaults or Stop.
    void StallAfter(const std::string& path, std::size_t bytes);
    // Requests whose path is `path` are answered with `status` and no file.
    void AnswerStatus(const std::string& path, int status);
    void ClearFaults();

    // Paths requested so far, in order.
    std::vector<std::string> Requests() const;
    int CountOf(const std::string& path) const;
    void ClearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `tarn-devserver static`: serves until SIGINT or SIGTERM; returns the exit status.
int RunStaticMode(const StaticOptions& options);

}  // namespace Tarn::DevServer
