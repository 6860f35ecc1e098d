#pragma once
#include <exception>
#include <string>

#include "tarn/framework/network/ClientErrorType.h"
#include "tarn/framework/network/ErrorLevel.h"

namespace QV::Network {

// Every failure inside the network pipelines. The level decides the handling (retry, error
// callback, session interruption); the client type says what failed here; the id is the server's
// error number or the client type's value.
class NetworkException : public std::exception {
public:
    NetworkException();
    // A client-side failure; also written as an error line to the current network log.
    explicit NetworkException(Network::ClientErrorType errorType);
    // A failure the server reported with its error number.
    explicit NetworkException(int serverErrorId);

    // Gives this exception the level, type and id of the server error number.
    void Initialize(int errorId);
    void SetMessage(std::string message);

    // The server's message (empty unless one was set).
    const std::string& Message() const { return message_; }
    Network::ErrorLevel ErrorLevel() const { return level_; }
    Network::ClientErrorType ClientErrorType() const { return type_; }
    int ErrorId() const { return errorId_; }

    const char* what() const noexcept override { return what_.c_str(); }

private:
    void Describe();

    std::string message_;
    Network::ErrorLevel level_ = Network::ErrorLevel::None;
    Network::ClientErrorType type_ = Network::ClientErrorType::Unknown;
    int errorId_ = -1;
    std::string what_;
};

}  // namespace QV::Network
