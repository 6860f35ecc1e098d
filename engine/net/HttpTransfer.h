#pragma once
#include <memory>
#include <string>

#include "tarn/engine/net/HttpMessage.h"

namespace Engine::detail {

// One prepared exchange (a libcurl handle with its buffers), shared by the polled transport and the
// blocking client. Keeps the transport library out of every header. Every byte of a response body
// comes in through OnBody.
class HttpTransfer {
public:
    // Null with `error` set when the request cannot be sent at all (bad header text, no URL).
    static std::unique_ptr<HttpTransfer> Create(HttpRequest request, std::string& error);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    void* Handle() const { return easy_; }
    // The body so far, and its announced length.
    HttpProgress Progress() const;
    // The response once the transport reports `resultCode` for this exchange.
    HttpResponse Finish(int resultCode);
    // Runs the exchange on the calling thread until it ends.
    HttpResponse Perform();

private:
    HttpTransfer() = default;
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* self);

    HttpRequest request_;
    HttpResponse response_;
    std::string reason_;
    std::string noProxy_;
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    char errorText_[256] = {};
    // Set inside the transport's callbacks, which must never throw: why they stopped the exchange.
    bool tooLarge_ = false;
    bool outOfMemory_ = false;
};

}  // namespace Engine::detail
