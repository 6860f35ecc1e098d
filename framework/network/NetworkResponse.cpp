/*
 * Checks one HTTP answer and stores either the decoded body in the command or the reason for
 * failure in Exception(). The result header is judged first, then the session key is reset if the
 * server asks for it, and the body is decoded last. NetworkManager reads Exception() to choose
 * between success, retry and error handling.
 */
#include "tarn/framework/network/NetworkResponse.h"

#include <charconv>
#include <limits>

#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/NetworkLog.h"
#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

namespace {

// A decimal 32-bit integer with optional surrounding white space and sign.
bool ParseInt32(std::string_view text, int& out) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus, so the plus is removed here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be a number: "12a" stops at the "a" and is refused.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // Reading into 64 bits first lets a value such as 3000000000 be refused here instead of being
    // cut down by the cast.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

NetworkResponse::NetworkResponse(const Engine::HttpResponse& response, const std::shared_ptr<CommandBase>& command,
                                 const ResponseDecoderPtr& decoder) {
    HttpDataPtr data = HttpData::Share(HttpData::FromWWW(response));
    HttpHeaderMap headers = data->GetHeaders();
    // No headers means there is no answer to decode. The WWW type has the level Warning, so the
    // manager may retry.
    if (!headers) {
        if (!response.error.empty()) NetworkLog::Error(response.error);
        exception_ = NetworkException(ClientErrorType::WWW);
        return;
    }

    const std::string* result = headers->Find(ResultKey);
    int code = 0;
    if (!result || !ParseInt32(*result, code)) {
        exception_ = NetworkException(ClientErrorType::InvalidResponseHeader);
    } else if (code != 0) {
        // A server error number takes precedence over a transport error, so the more exact reason
        // reaches the caller.
        exception_ = NetworkException(code);
    } else if (!response.error.empty()) {
        NetworkLog::Error(response.error);
        exception_ = NetworkException(ClientErrorType::WWW);
    }

    // The server has dropped the session key: it signed this answer with the initial one.
    if (exception_ && exception_->ErrorLevel() == ErrorLevel::BreakSharedKey) NetworkManager::RefreshActivity();

    // Decoding runs even after a header error, because the body may hold the server's message. It
    // has to follow the key reset above, since the decoder works with the activity's current key.
    bool decoded = false;
    try {
        if (!decoder) throw std::logic_error("no response decoder");
        DecodedDataPtr body = decoder->Decode(data);
        command->SetResponseBody(*body);
        decoded = true;
    } catch (const NetworkException& e) {
        // A decoding failure replaces an error found in the header, and decoded stays false, so no
        // server message is attached to it.
        exception_ = e;
    } catch (const std::exception& e) {
        exception_ = NetworkException(ClientErrorType::Unknown);
        NetworkLog::BasicLogError(e.what());
    }

    // A server error carries the server's message to the error callback.
    if (exception_ && decoded && command->ResponseBase()) exception_->SetMessage(command->ResponseBase()->message);
}

}  // namespace QV::Network
