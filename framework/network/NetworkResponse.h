#pragma once
#include <memory>
#include <optional>

#include "tarn/engine/net/HttpMessage.h"
#include "tarn/framework/network/CommandBase.h"
#include "tarn/framework/network/IResponseDecoder.h"

namespace QV::Network {

// One attempt's response, checked and decoded into the command. Failures do not throw: they
// become Exception().
class NetworkResponse {
public:
    static constexpr const char* HashKey = "QVFHASH";
    static constexpr const char* ResultKey = "QVF_RESULT";

    NetworkResponse(const Engine::HttpResponse& response, const std::shared_ptr<CommandBase>& command,
                    const ResponseDecoderPtr& decoder);

    const std::optional<NetworkException>& Exception() const { return exception_; }

private:
    std::optional<NetworkException> exception_;
};

}  // namespace QV::Network
