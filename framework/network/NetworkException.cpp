/*
 * Builds exceptions from a client error type or a server error number and keeps the text for
 * what() in step with their fields. The constructors, Initialize() and SetMessage() each finish
 * with Describe(), because what() only returns a pointer to the stored text and cannot build it on
 * demand.
 */
#include "tarn/framework/network/NetworkException.h"

#include "tarn/framework/network/NetworkLog.h"

namespace QV::Network {

NetworkException::NetworkException() { Describe(); }

NetworkException::NetworkException(Network::ClientErrorType errorType)
    : level_(errorType == Network::ClientErrorType::Timeout || errorType == Network::ClientErrorType::WWW
                 ? Network::ErrorLevel::Warning
                 : Network::ErrorLevel::Critical),
      type_(errorType),
      errorId_(static_cast<int>(errorType)) {
    Describe();
    NetworkLog::Error(ToString(errorType));
}

NetworkException::NetworkException(int serverErrorId) {
    Initialize(serverErrorId);
}

void NetworkException::Initialize(int errorId) {
    errorId_ = errorId;
    // Numbers in this range would divide to level 0, so they get Critical and the type Unknown by
    // hand. Outside it the leading digits are the level: 20001 gives level value 2 and the type
    // None.
    if (errorId >= -9999 && errorId <= 9999) {
        level_ = Network::ErrorLevel::Critical;
        type_ = Network::ClientErrorType::Unknown;
    } else {
        // Integer division drops the fraction toward zero: -20001 -> -2.
        level_ = static_cast<Network::ErrorLevel>(errorId / 10000);
        type_ = Network::ClientErrorType::None;
    }
    Describe();
}

void NetworkException::SetMessage(std::string message) {
    message_ = std::move(message);
    Describe();
}

void NetworkException::Describe() {
    what_ = "network error " + ToString(type_) + " (level " + ToString(level_) + ", id " + std::to_string(errorId_) + ")";
    if (!message_.empty()) what_ += ": " + message_;
}

}  // namespace QV::Network
