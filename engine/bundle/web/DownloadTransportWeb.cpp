// Bundle downloads in the browser: fetch() for http(s) addresses, the page's file system (the
// content packed with the page) for files.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/bundle/BundleRequestTransport.h"
#include "engine/core/Runtime.h"
#include "engine/net/web/WebFetch.h"

namespace Engine::detail {

// Stays at or below 0.999 until done is set, so 1 means finished. With a known length, 50 of 200
// bytes gives 0.25.
float DownloadJob::Progress() const {
    if (done) return 1.f;
    if (received == 0) return 0.f;
    if (expected > 0) {
        double p = static_cast<double>(received) / static_cast<double>(expected);
        return static_cast<float>(p < 0.999 ? p : 0.999);
    }
    // Unknown length: still a fresh value for every chunk, so the download does not read as stalled.
    double kb = static_cast<double>(received) / 1024.0;
    // Climbs towards 0.999 as data arrives: 256 KB gives 0.4995 and 768 KB about 0.749.
    return static_cast<float>(0.999 * kb / (kb + 256.0));
}

namespace {

bool IsHttpUrl(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::string FilePathOf(const std::string& url) {
    if (url.starts_with("file://")) return url.substr(7);
    return url;
}

}  // namespace

struct DownloadTransport::Impl {
    // One started download. The job is held weakly: the caller owns it, and letting go of it
    // cancels the download, which Poll() notices on its next pass.
    struct Active {
        std::weak_ptr<DownloadJob> job;
        int transfer = 0;  // 0: a file read, or a failure before sending
        std::string filePath;
        bool isFile = false;
        bool failedEarly = false;
        std::string earlyError;
    };
    std::vector<Active> active;
    bool polling = false;

    ~Impl() {
        for (auto& a : active) Drop(a);
    }
    // Clearing the id makes a second call do nothing. Poll() also clears it for finished
    // transfers, so those are not aborted.
    void Drop(Active& a) {
        if (a.transfer) WebFetch::Abort(a.transfer);
        a.transfer = 0;
    }
};

DownloadTransport::DownloadTransport() : impl_(std::make_unique<Impl>()) {}
DownloadTransport::~DownloadTransport() = default;

namespace {
struct TransportService {
    DownloadTransport transport;
    TransportService() {
        // The callback captures this, so the service must stay at one address for as long as the
        // system is registered.
        Runtime::Current().AddSystem(FramePhase::Update, -999, [this] { transport.Poll(); });
    }
};
}  // namespace

DownloadTransport& DownloadTransport::Current() { return Runtime::Current().Service<TransportService>().transport; }

// Only an HTTP fetch begins here. File reads and early failures are just recorded for Poll() to
// complete, so the returned job is not done yet, and the caller must keep the pointer for the work
// to go on.
std::shared_ptr<DownloadJob> DownloadTransport::Start(const std::string& url, bool allowFiles) {
    auto job = std::make_shared<DownloadJob>();
    job->url = url;
    Impl::Active a;
    a.job = job;
    if (IsHttpUrl(url)) {
        HttpRequest request;
        request.method = "GET";
        request.url = url;
        a.transfer = WebFetch::Start(request);
    } else if (allowFiles && (url.starts_with("file://") || url.find("://") == std::string::npos)) {
        a.isFile = true;
        a.filePath = FilePathOf(url);
    } else {
        a.failedEarly = true;
        a.earlyError = "unsupported URL: " + url;
    }
    impl_->active.push_back(std::move(a));
    return job;
}

std::size_t DownloadTransport::ActiveCount() const { return impl_->active.size(); }

void DownloadTransport::Poll() {
    Impl& m = *impl_;
    // A nested call would erase from active while the outer loop is still iterating over it.
    if (m.polling) return;
    m.polling = true;
    for (auto& a : m.active) {
        auto job = a.job.lock();
        if (!job) {
            m.Drop(a);
            continue;
        }
        if (a.failedEarly) {
            job->networkError = true;
            job->error = a.earlyError;
            job->done = true;
        } else if (a.isFile) {
            // The whole file is read within this one pass, so a file job goes straight from
            // nothing to done.
            std::ifstream in(a.filePath, std::ios::binary);
            if (!in) {
                job->networkError = true;
                job->error = "cannot open " + a.filePath + ": " + std::strerror(errno);
            } else {
                job->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                job->received = job->body.size();
                job->expected = static_cast<std::int64_t>(job->body.size());
            }
            job->done = true;
        } else if (a.transfer) {
            HttpResponse r;
            if (WebFetch::Finished(a.transfer, r)) {
                a.transfer = 0;
                // Set only when no response came. A reply with an error status leaves it false and
                // shows in status.
                job->networkError = !r.received;
                job->status = r.status;
                job->error = r.error;
                job->body = std::move(r.body);
                job->received = job->body.size();
                job->done = true;
            } else {
                WebFetch::Progress(a.transfer, job->received, job->expected);
            }
        }
    }
    // Erasing waits until the loop above is over, because it would invalidate that loop's
    // iterators. Entries go when their job is done or has been released; a transfer still running
    // for a released job is aborted.
    std::erase_if(m.active, [&m](Impl::Active& a) {
        auto job = a.job.lock();
        if (job && !job->done) return false;
        m.Drop(a);
        return true;
    });
    m.polling = false;
}

}  // namespace Engine::detail
