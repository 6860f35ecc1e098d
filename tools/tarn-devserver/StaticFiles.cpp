#include "tarn/tools/tarn-devserver/StaticFiles.h"

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tarn/tools/tarn-devserver/Listen.h"

namespace fs = std::filesystem;

namespace Tarn::DevServer {

namespace {

// The file a URL path names below root; false for anything that could leave it.
bool Resolve(const fs::path& root, const std::string& urlPath, fs::path& out) {
    // A null byte would end the name early in a system call, and a backslash is a separator on
    // some platforms, so neither may reach the path.
    if (urlPath.find('\0') != std::string::npos || urlPath.find('\\') != std::string::npos) return false;
    fs::path rel;
    std::size_t start = 0;
    // With <= the empty part after a trailing slash is read as well: "/a/" gives "", "a" and "",
    // and only "a" is kept.
    while (start <= urlPath.size()) {
        auto slash = urlPath.find('/', start);
        std::string part = urlPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Refused even where it would stay inside, as in "/a/../b"; nothing is resolved by text.
        if (part == "..") return false;
        if (!part.empty() && part != ".") rel /= part;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // "/" and "/./" name the root itself, which is no file.
    if (rel.empty()) return false;
    std::error_code ec;
    // Follows the links in the part that exists and accepts a missing tail, so an absent file is
    // turned down only by the last check.
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) return false;
    // A link inside the folder must not lead out of it either.
    auto r = root.begin(), f = full.begin();
    // Compares whole components, not characters, so a root of /srv/a does not match /srv/ab. This
    // relies on the constructor having made root canonical too.
    for (; r != root.end(); ++r, ++f)
        if (f == full.end() || *r != *f) return false;
    out = full;
    // False for folders and missing files; out is already set by then, so callers must go by the
    // result.
    return fs::is_regular_file(full, ec);
}

}  // namespace

struct StaticFiles::Impl {
    StaticOptions options;
    fs::path root;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::unique_ptr<GuardedListener> guard;

    // Guards the members below it; mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::size_t> stalls;
    std::map<std::string, int> statuses;
    std::vector<std::string> requests;
    bool stopping = false;
    // Raised by each ClearFaults. A stalled answer compares it with the value it started from, so
    // it is released even if the same fault is set again at once.
    std::uint64_t faultGeneration = 0;

    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::size_t stallAt = 0;
        bool stall = false;
        int status = 0;
        std::uint64_t generation;
        {
            std::lock_guard lock(mutex);
            requests.push_back(req.path);
            if (auto it = statuses.find(req.path); it != statuses.end()) status = it->second;
            if (auto it = stalls.find(req.path); it != stalls.end()) {
                stall = true;
                stallAt = it->second;
            }
            generation = faultGeneration;
        }
        if (options.verbose) std::fprintf(stderr, "tarn-devserver: GET %s\n", req.path.c_str());
        // No idle connection is kept open, so that Stop never waits for one to time out.
        res.set_header("Connection", "close");
        if (status) {
            res.status = status;
            res.set_content("error " + std::to_string(status), "text/plain");
            return;
        }
        fs::path file;
        if (!Resolve(root, req.path, file)) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        std::ifstream in(file, std::ios::binary);
        auto data = std::make_shared<std::string>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!stall) {
            res.set_content(*data, "application/octet-stream");
            return;
        }
        res.set_content_provider(data->size(), "application/octet-stream",
                                 [this, data, stallAt, generation](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     if (offset < stallAt) {
                                         std::size_t n = std::min(length, stallAt - offset);
                                         sink.write(data->data() + offset, n);
                                         return true;
                                     }
                                     // Hold the answer until the test lets go, the server stops or the
                                     // client hangs up; then cut it off.
                                     std::unique_lock lock(mutex);
                                     while (!stopping && faultGeneration == generation && sink.is_writable())
                                         changed.wait_for(lock, std::chrono::milliseconds(20));
                                     return false;
                                 });
    }
};

StaticFiles::StaticFiles(StaticOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    std::error_code ec;
    impl_->root = fs::weakly_canonical(fs::path(impl_->options.root), ec);
    if (ec) impl_->root = fs::path(impl_->options.root);
    // The handler keeps a pointer to this object, which therefore must stay where it is; the
    // deleted copy operations see to that.
    impl_->server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { impl_->Serve(req, res); });
}

StaticFiles::~StaticFiles() { Stop(); }

void StaticFiles::Start() {
    if (impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
    }
    impl_->guard = std::make_unique<GuardedListener>(impl_->server, impl_->options.port, impl_->options.limits);
    impl_->port = impl_->guard->Port();
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // A stop before the serving loop has begun would be forgotten by it; wait until it runs.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->guard->Start();
}

void StaticFiles::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    if (impl_->guard) impl_->guard->Stop();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int StaticFiles::Port() const { return impl_->port; }
std::string StaticFiles::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

void StaticFiles::StallAfter(const std::string& path, std::size_t bytes) {
    std::lock_guard lock(impl_->mutex);
    // Applies to requests that come later; an answer under way keeps the value it read.
    impl_->stalls[path] = bytes;
}

void StaticFiles::AnswerStatus(const std::string& path, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->statuses[path] = status;
}

void StaticFiles::ClearFaults() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stalls.clear();
        impl_->statuses.clear();
        ++impl_->faultGeneration;
    }
    impl_->changed.notify_all();
}

std::vector<std::string> StaticFiles::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

int StaticFiles::CountOf(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(std::count(impl_->requests.begin(), impl_->requests.end(), path));
}

void StaticFiles::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

int RunStaticMode(const StaticOptions& options) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the server starts its threads, which inherit the mask; sigwait needs the
    // signals blocked as well.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        StaticFiles server(options);
        server.Start();
        std::printf("serving %s on 127.0.0.1:%d\n", options.root.c_str(), server.Port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarn-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace Tarn::DevServer
