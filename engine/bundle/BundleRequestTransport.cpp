/*
 * Runs downloads side by side on one curl multi handle, moved on by a poll the runtime makes in
 * each frame's update phase. Starting a download only queues an entry and hands the caller a job;
 * the poll settles early failures and file reads, drives curl, copies results and progress into
 * the jobs, and finally erases entries that are finished or abandoned. Entries refer to their jobs
 * weakly, so the caller's reference alone keeps a download going.
 */
#include "engine/bundle/BundleRequestTransport.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/HttpTransfer.h"

namespace Engine::detail {

float DownloadJob::Progress() const {
    if (done) return 1.f;
    if (received == 0) return 0.f;
    if (expected > 0) {
        double p = static_cast<double>(received) / static_cast<double>(expected);
        // 300 of 1200 bytes give 0.25. The cap leaves 1 to jobs whose `done` is set, even when all
        // bytes are in but curl has not yet reported the end.
        return static_cast<float>(p < 0.999 ? p : 0.999);
    }
    // Unknown length: still a fresh value for every chunk, so the download does not read as stalled.
    double kb = static_cast<double>(received) / 1024.0;
    // The curve climbs towards 0.999 without reaching it: 256 KB gives about 0.4995.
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
    struct Active {
        std::weak_ptr<DownloadJob> job;
        std::unique_ptr<HttpTransfer> transfer;  // null: a file read, or a failure before sending
        std::string filePath;
        std::uint64_t maxBytes = 0;
        bool isFile = false;
        bool failedEarly = false;
        std::string earlyError;
    };
    CURLM* multi = nullptr;
    std::vector<Active> active;
    // True while Poll() runs, so that a nested call can be turned away.
    bool polling = false;

    Impl() { multi = curl_multi_init(); }
    // Order matters: the easy handles leave the multi handle while their transfers still exist,
    // then the transfers go, and the multi handle is cleaned up last.
    ~Impl() {
        for (auto& a : active)
            if (a.transfer && multi) curl_multi_remove_handle(multi, static_cast<CURL*>(a.transfer->Handle()));
        active.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    // Detaches the handle from curl before destroying its transfer. Calling it on an entry without
    // a transfer is harmless, which lets Poll() call it again when erasing.
    void Drop(Active& a) {
        if (a.transfer && multi) curl_multi_remove_handle(multi, static_cast<CURL*>(a.transfer->Handle()));
        a.transfer.reset();
    }
};

DownloadTransport::DownloadTransport() : impl_(std::make_unique<Impl>()) {}
DownloadTransport::~DownloadTransport() = default;

namespace {
struct TransportService {
    DownloadTransport transport;
    int system = -1;
    // The callback captures `this`, so the service has to stay at the address where it was built.
    TransportService() {
        // Right after the HTTP client's poll, before the frame clock's tick.
        system = Runtime::Current().AddSystem(FramePhase::Update, -999, [this] { transport.Poll(); });
    }
};
}  // namespace

DownloadTransport& DownloadTransport::Current() { return Runtime::Current().Service<TransportService>().transport; }

std::shared_ptr<DownloadJob> DownloadTransport::Start(const std::string& url, bool allowFiles, std::uint64_t maxBytes) {
    auto job = std::make_shared<DownloadJob>();
    job->url = url;
    Impl::Active a;
    a.job = job;
    a.maxBytes = maxBytes;
    if (IsHttpUrl(url)) {
        HttpRequest request;
        request.method = "GET";
        request.url = url;
        request.maxBodyBytes = maxBytes;
        std::string error;
        a.transfer = HttpTransfer::Create(std::move(request), error);
        // Failures here are kept in the entry instead of being written to the job. The caller thus
        // gets an unfinished job in every case and sees the error after a later Poll().
        if (!a.transfer || !impl_->multi) {
            a.transfer.reset();
            a.failedEarly = true;
            a.earlyError = error.empty() ? "the HTTP transport is not available" : error;
        } else if (CURLMcode mc = curl_multi_add_handle(impl_->multi, static_cast<CURL*>(a.transfer->Handle()));
                   mc != CURLM_OK) {
            a.transfer.reset();
            a.failedEarly = true;
            a.earlyError = curl_multi_strerror(mc);
        }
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
    // An inner pass would erase from `active` while the outer one is still looping over it.
    if (m.polling) return;
    m.polling = true;
    bool anyHttp = false;
    for (auto& a : m.active) {
        auto job = a.job.lock();
        if (!job) {
            // Stops the abandoned transfer now; the entry itself stays until the erase at the end,
            // since the vector is being iterated.
            m.Drop(a);
            continue;
        }
        if (a.failedEarly) {
            job->networkError = true;
            job->error = a.earlyError;
            job->done = true;
        } else if (a.isFile) {
            // The whole file is read within this one poll. If its size cannot be found, the limit
            // is skipped and the open decides. A limit of 0 means none.
            std::error_code ec;
            auto size = std::filesystem::file_size(a.filePath, ec);
            std::ifstream in(a.filePath, std::ios::binary);
            if (!ec && a.maxBytes > 0 && size > a.maxBytes) {
                job->networkError = true;
                job->tooLarge = true;
                job->error = a.filePath + " is larger than the limit of " + std::to_string(a.maxBytes) + " bytes";
            } else if (!in) {
                job->networkError = true;
                job->error = "cannot open " + a.filePath + ": " + std::strerror(errno);
            } else {
                job->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                job->received = job->body.size();
                job->expected = static_cast<std::int64_t>(job->body.size());
                if (in.bad()) {
                    job->networkError = true;
                    job->error = "cannot read " + a.filePath;
                    job->body.clear();
                }
            }
            job->done = true;
        } else if (a.transfer) {
            anyHttp = true;
        }
    }
    if (anyHttp && m.multi) {
        int running = 0;
        // Does what can be done without waiting, so a slow server does not hold up the frame.
        curl_multi_perform(m.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (auto& a : m.active) {
                if (!a.transfer || a.transfer->Handle() != msg->easy_handle) continue;
                // The result is copied out first because curl does not keep `msg` valid once its
                // handle has been removed.
                CURLcode code = msg->data.result;
                curl_multi_remove_handle(m.multi, msg->easy_handle);
                if (auto job = a.job.lock()) {
                    HttpResponse r = a.transfer->Finish(static_cast<int>(code));
                    job->networkError = !r.received;
                    job->tooLarge = r.tooLarge;
                    job->status = r.status;
                    job->error = r.error;
                    job->body = std::move(r.body);
                    // The final count is the size of the body, replacing the running figure from
                    // curl.
                    job->received = job->body.size();
                    job->done = true;
                }
                a.transfer.reset();
                break;
            }
        }
        // Runs after the completions, so it touches only transfers still under way and cannot
        // overwrite a finished job's counts.
        for (auto& a : m.active) {
            if (!a.transfer) continue;
            auto job = a.job.lock();
            if (!job || job->done) continue;
            CURL* easy = static_cast<CURL*>(a.transfer->Handle());
            // The length stays -1 when curl knows none, which Progress() treats as unknown.
            curl_off_t got = 0, length = -1;
            curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &got);
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            job->received = got > 0 ? static_cast<std::uint64_t>(got) : 0;
            job->expected = length;
        }
    }
    // Keeps only entries whose job is both alive and unfinished: of one running, one done and one
    // abandoned, the running one remains.
    std::erase_if(m.active, [&m](Impl::Active& a) {
        auto job = a.job.lock();
        if (job && !job->done) return false;
        m.Drop(a);
        return true;
    });
    m.polling = false;
}

}  // namespace Engine::detail
