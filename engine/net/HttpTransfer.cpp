/*
 * Prepares one libcurl exchange from a request, gathers the answer in callbacks and turns the
 * final result code into a response. Create checks the text that goes on the wire, then moves the
 * request into a heap object, because the handle keeps pointers to that object and its buffers.
 * While the exchange runs, OnHeader and OnBody fill response_, or set a flag and stop it. Finish
 * reads those flags together with the result code; Perform runs the exchange and calls Finish
 * itself.
 */
#include "tarn/engine/net/HttpTransfer.h"
#include "tarn/engine/net/HttpHeaderLine.h"

#include "tarn/engine/net/CurlLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "tarn/engine/core/Strings.h"

namespace Engine::detail {

namespace {

// Accepts the characters HTTP allows in a token, for both method and header names. Space, colon,
// control characters and bytes outside ASCII are refused.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
        case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

// A header whose name or value could end the line early would let its text add fields or a body.
bool ValidHeader(const std::string& name, const std::string& value, std::string& error) {
    if (name.empty()) {
        error = "empty header name";
        return false;
    }
    for (char c : name) {
        if (!IsTokenChar(c)) {
            error = "invalid character in header name \"" + name + "\"";
            return false;
        }
    }
    for (char c : value) {
        // NUL counts as a line break here because the header list takes C strings: "a\0b" would be
        // cut to "a".
        if (c == '\r' || c == '\n' || c == '\0') {
            error = "line break in the value of header \"" + name + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<HttpTransfer> HttpTransfer::Create(HttpRequest request, std::string& error) {
    if (!OpenCurl(error)) return nullptr;
    request.onProgress = nullptr;  // reported by the transport, not kept with the transfer
    if (request.url.empty()) {
        error = "no URL";
        return nullptr;
    }
    if (request.method.empty()) request.method = "POST";
    for (char c : request.method) {
        if (!IsTokenChar(c)) {
            error = "invalid method \"" + request.method + "\"";
            return nullptr;
        }
    }
    for (const auto& [name, value] : request.headers)
        if (!ValidHeader(name, value, error)) return nullptr;

    // The constructor is private, so std::make_unique cannot reach it. From here an early return
    // runs the destructor, which skips a null handle or list.
    std::unique_ptr<HttpTransfer> t(new HttpTransfer());
    // Must come before the options are set: libcurl does not copy the POSTFIELDS bytes, so they
    // have to live in the request this object owns.
    t->request_ = std::move(request);
    CURL* easy = Curl().easy_init();
    if (!easy) {
        error = "cannot create a transfer";
        return nullptr;
    }
    t->easy_ = easy;
    const HttpRequest& r = t->request_;

    Curl().easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A 3xx answer therefore comes back as an ordinary response with its own status.
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Callers verify signatures over the exact bytes sent, so the body is never decoded here.
    Curl().easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // The buffer must outlive the handle and hold CURL_ERROR_SIZE bytes, the 256 of errorText_.
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText_);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    // An announced length past the limit is refused before any byte of the body is taken; the body
    // callback enforces the limit for answers without a length.
    if (r.maxBodyBytes > 0 && r.maxBodyBytes <= static_cast<std::uint64_t>(INT64_MAX))
        Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
    if (r.timeoutSeconds > 0) {
        // Fractions of a millisecond are cut off, and 0 would mean no timeout to libcurl: 0.0004 s
        // gives 0 and is raised to 1 ms.
        long ms = static_cast<long>(r.timeoutSeconds * 1000.0);
        Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms > 0 ? ms : 1L);
    }
    // Loopback never goes through a proxy from the environment.
    const char* envNoProxy = std::getenv("no_proxy");
    // The upper-case name is read only if the lower-case one is unset; a lower-case one set to
    // nothing still hides it.
    if (!envNoProxy) envNoProxy = std::getenv("NO_PROXY");
    t->noProxy_ = envNoProxy && *envNoProxy ? std::string(envNoProxy) + ",localhost,127.0.0.1,::1" : "localhost,127.0.0.1,::1";
    Curl().easy_setopt(easy, CURLOPT_NOPROXY, t->noProxy_.c_str());

    if (r.method == "GET") {
        Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (r.method == "POST") {
            Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        } else {
            // Changes only the verb; the POSTFIELDS below still make libcurl send the request the
            // way it sends a POST.
            Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // An empty body passes "" because a null pointer would make libcurl ask a read callback
        // for the data.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : r.headers) {
        // libcurl takes "Name:" as an order to drop that header; "Name;" is its form for sending
        // one with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = Curl().slist_append(list, line.c_str());
    }
    // No "Expect: 100-continue" round trip, and no form content type on a byte body.
    if (!r.headers.Contains("Expect")) list = Curl().slist_append(list, "Expect:");
    if (r.method != "GET" && !r.headers.Contains("Content-Type")) list = Curl().slist_append(list, "Content-Type:");
    // libcurl keeps only the pointer to the list, so this object owns it until the destructor.
    t->headerList_ = list;
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return t;
}

HttpTransfer::~HttpTransfer() {
    // The handle goes first because it still refers to the list.
    if (easy_) Curl().easy_cleanup(static_cast<CURL*>(easy_));
    if (headerList_) Curl().slist_free_all(static_cast<curl_slist*>(headerList_));
}

// Returning fewer bytes than given stops the exchange. Nothing may be thrown through the
// transport's C frames, so an allocation failure stops it the same way.
std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    std::size_t n = size * count;
    const std::uint64_t limit = t->request_.maxBodyBytes;
    // Compares by subtraction so that the sum cannot overflow; testing n first keeps limit - n
    // from wrapping. With a limit of 100 and 60 bytes held, 40 more are accepted (60 > 60 is
    // false) and 50 are refused (60 > 50). A limit of 0 means none.
    if (limit > 0 && (n > limit || t->response_.body.size() > limit - n)) {
        // libcurl reports only a failed write after a short return, so the flag tells Finish the
        // real cause.
        t->tooLarge_ = true;
        return 0;
    }
    try {
        t->response_.body.insert(t->response_.body.end(), data, data + n);
    } catch (...) {
        t->outOfMemory_ = true;
        return 0;
    }
    return n;
}

// Catches whatever OnHeaderLine throws, so that no exception reaches libcurl.
std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    try {
        return OnHeaderLine(data, size, count, self);
    } catch (...) {
        static_cast<HttpTransfer*>(self)->outOfMemory_ = true;
        return 0;
    }
}

std::size_t HttpTransfer::OnHeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    std::size_t n = size * count;
    ReadResponseHeaderLine(std::string_view(data, n), t->response_.headers, t->reason_);
    return n;
}

HttpProgress HttpTransfer::Progress() const {
    HttpProgress p;
    p.received = response_.body.size();
    // Stays -1, an unknown length, when the server announced none.
    curl_off_t length = -1;
    if (Curl().easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        p.expected = length;
    return p;
}

HttpResponse HttpTransfer::Finish(int resultCode) {
    // Hands the body over without copying it and leaves an empty response behind, so Finish is
    // meant to run once per exchange.
    HttpResponse out = std::move(response_);
    response_ = HttpResponse{};
    auto code = static_cast<CURLcode>(resultCode);
    long status = 0;
    Curl().easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
    out.status = status;
    if (code == CURLE_OK) {
        out.received = status > 0;
        // An HTTP error is still a received response and keeps its headers and body; 404 with the
        // reason "Not Found" gives "HTTP 404 Not Found".
        if (status >= 400) {
            out.error = "HTTP " + std::to_string(status);
            if (!reason_.empty()) out.error += " " + reason_;
        }
        return out;
    }
    // A transport failure: whatever arrived before it is not a response.
    out.received = false;
    out.status = 0;
    out.body.clear();
    out.body.shrink_to_fit();
    out.headers.Clear();
    out.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // Running out of memory also counts as too large; the message below tells the two apart.
    out.tooLarge = tooLarge_ || outOfMemory_ || code == CURLE_FILESIZE_EXCEEDED;
    if (out.tooLarge) {
        out.error = outOfMemory_ ? "the answer could not be held in memory"
                                 : "the answer is larger than the limit of " + std::to_string(request_.maxBodyBytes) + " bytes";
        return out;
    }
    out.error = Curl().easy_strerror(code);
    // The buffer starts empty, so the detail is added only if libcurl wrote one.
    if (errorText_[0]) out.error += std::string(": ") + errorText_;
    return out;
}

HttpResponse HttpTransfer::Perform() {
    CURLcode code = Curl().easy_perform(static_cast<CURL*>(easy_));
    return Finish(static_cast<int>(code));
}

}  // namespace Engine::detail
