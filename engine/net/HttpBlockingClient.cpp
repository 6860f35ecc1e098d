/*
 * Sends one request by creating a transfer and performing it on the calling thread; a setup
 * failure comes back as a response carrying only an error.
 */
#include "tarn/engine/net/HttpBlockingClient.h"

#include "tarn/engine/net/HttpTransfer.h"

namespace Engine {

HttpResponse HttpBlockingClient::Send(HttpRequest request) {
    std::string error;
    auto transfer = detail::HttpTransfer::Create(std::move(request), error);
    if (!transfer) {
        HttpResponse r;
        r.error = error;
        return r;
    }
    return transfer->Perform();
}

}  // namespace Engine
