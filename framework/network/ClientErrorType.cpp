/*
 * Turns a client error code into the enumerator's own spelling, for text output.
 */
#include "tarn/framework/network/ClientErrorType.h"

namespace QV::Network {

std::string ToString(ClientErrorType type) {
    // With no default label, a compiler that checks enum switches can point out an enumerator
    // added without a name here.
    switch (type) {
        case ClientErrorType::None: return "None";
        case ClientErrorType::Timeout: return "Timeout";
        case ClientErrorType::NotFound: return "NotFound";
        case ClientErrorType::WWW: return "WWW";
        case ClientErrorType::FailedEncrypt: return "FailedEncrypt";
        case ClientErrorType::FailedCompress: return "FailedCompress";
        case ClientErrorType::CreateHash: return "CreateHash";
        case ClientErrorType::InvalidResponseHeader: return "InvalidResponseHeader";
        case ClientErrorType::InvalidResponseHash: return "InvalidResponseHash";
        case ClientErrorType::FailedDecompress: return "FailedDecompress";
        case ClientErrorType::FailedDecrypt: return "FailedDecrypt";
        case ClientErrorType::FailedParse: return "FailedParse";
        case ClientErrorType::DisagreementResourceVersion: return "DisagreementResourceVersion";
        case ClientErrorType::Unknown: return "Unknown";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer: 14 gives
    // "14".
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace QV::Network
