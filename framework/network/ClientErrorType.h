#pragma once
#include <cstdint>
#include <string>

namespace QV::Network {

// What went wrong on the client's side of an exchange.
enum class ClientErrorType : std::int32_t {
    None = 0,
    Timeout = 1,
    NotFound = 2,
    WWW = 3,
    FailedEncrypt = 4,
    FailedCompress = 5,
    CreateHash = 6,
    InvalidResponseHeader = 7,
    InvalidResponseHash = 8,
    FailedDecompress = 9,
    FailedDecrypt = 10,
    FailedParse = 11,
    DisagreementResourceVersion = 12,
    Unknown = 13,
};

// "Timeout"; a value without a name is written as its number.
std::string ToString(ClientErrorType type);

}  // namespace QV::Network
