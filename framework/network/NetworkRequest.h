#pragma once
#include <memory>
#include <optional>
#include <string>

#include "tarn/framework/network/CommandBase.h"
#include "tarn/framework/network/IRequestEncoder.h"

namespace QV::Network {

// One command's encoded request: made once per send; every retry re-sends these same bytes.
class NetworkRequest {
public:
    using Encoder = RequestEncoderPtr<CommandBase::RequestBodyBase>;

    // Prepares and encodes the command's body and writes the request log. Failures do not throw:
    // they become Exception() (any error that is not a NetworkException becomes Unknown).
    NetworkRequest(std::shared_ptr<CommandBase> command, const Encoder& encoder);

    const Bytes& Body() const { return requestBody_; }
    const Engine::HttpHeaders& Headers() const { return headers_; }
    const std::optional<NetworkException>& Exception() const { return exception_; }
    // The lower-cased base URL, the API name and "/", all lower case.
    std::string Url() const;

    // What logs show instead of a credential.
    static constexpr const char* Mask = "********";
    // The request text with the value of every "pwd" field masked.
    static std::string MaskPassword(const std::string& text);

private:
    std::shared_ptr<CommandBase> currentCommand_;
    Bytes requestBody_;
    Engine::HttpHeaders headers_;
    std::optional<NetworkException> exception_;
};

}  // namespace QV::Network
