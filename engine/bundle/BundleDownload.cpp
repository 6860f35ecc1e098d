#include "tarn/engine/bundle/BundleDownload.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarn/engine/core/Runtime.h"

namespace Engine::detail {

namespace {
bool IsHttpUrl(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

long FrameNow() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? rt->time.frameCount : 0;
}
}  // namespace

std::shared_ptr<BundleDownload> BundleDownload::Start(const std::string& url, bool allowFiles, std::uint64_t maxBytes) {
    std::shared_ptr<BundleDownload> d(new BundleDownload());
    d->url_ = url;
    d->maxBytes_ = maxBytes;
    if (IsHttpUrl(url)) {
        const auto& transport = HttpTransport::Current();
        HttpRequest request;
        request.method = "GET";
        request.url = url;
        request.maxBodyBytes = maxBytes;
        // The callbacks hold a weak reference. A strong one would let the transfer keep its own
        // object alive, and the destructor that cancels it would not run when the caller lets go.
        std::weak_ptr<BundleDownload> weak = d;
        request.onProgress = [weak](const HttpProgress& p) {
            if (auto self = weak.lock()) {
                self->received = p.received;
                self->expected = p.expected;
            }
        };
        d->transport_ = transport;
        d->id_ = transport->Start(std::move(request), [weak](const HttpResponse& r) {
            auto self = weak.lock();
            if (!self) return;
            self->networkError = !r.received;
            self->tooLarge = r.tooLarge;
            self->status = r.status;
            self->error = r.error;
            self->body = r.body;
            self->received = self->body.size();
            self->done_ = true;
        });
        return d;
    }
    d->local_ = true;
    d->startFrame_ = FrameNow();
    if (allowFiles && (url.starts_with("file://") || url.find("://") == std::string::npos))
        d->filePath_ = url.starts_with("file://") ? url.substr(7) : url;
    else
        d->refusal_ = "unsupported URL: " + url;
    return d;
}

BundleDownload::~BundleDownload() {
    if (done_ || local_) return;
    if (auto transport = transport_.lock()) transport->Cancel(id_);
}

bool BundleDownload::Done() {
    // The comparison is strict: a read requested in frame 10 happens in frame 11 at the earliest,
    // whole and inside this call.
    if (!done_ && local_ && FrameNow() > startFrame_) ReadFileOrFail();
    return done_;
}

void BundleDownload::ReadFileOrFail() {
    done_ = true;
    if (!refusal_.empty()) {
        networkError = true;
        error = refusal_;
        return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(filePath_, ec);
    // If the size cannot be read, the limit is skipped and opening the file decides. A limit of 0
    // means none, and a file of exactly the limit passes.
    if (!ec && maxBytes_ > 0 && size > maxBytes_) {
        networkError = true;
        tooLarge = true;
        error = filePath_ + " is larger than the limit of " + std::to_string(maxBytes_) + " bytes";
        return;
    }
    std::ifstream in(filePath_, std::ios::binary);
    if (!in) {
        networkError = true;
        error = "cannot open " + filePath_ + ": " + std::strerror(errno);
        return;
    }
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    received = body.size();
    expected = static_cast<std::int64_t>(body.size());
    if (in.bad()) {
        networkError = true;
        error = "cannot read " + filePath_;
        body.clear();
    }
}

float BundleDownload::Progress() {
    if (Done()) return 1.f;
    if (received == 0) return 0.f;
    if (expected > 0) {
        double p = static_cast<double>(received) / static_cast<double>(expected);
        // The cap keeps 1 for finished transfers.
        return static_cast<float>(p < 0.999 ? p : 0.999);
    }
    // Unknown length: still a fresh value for every chunk, so the download does not read as stalled.
    double kb = static_cast<double>(received) / 1024.0;
    // 256 KB gives about 0.4995 and 768 KB about 0.749.
    return static_cast<float>(0.999 * kb / (kb + 256.0));
}

}  // namespace Engine::detail
