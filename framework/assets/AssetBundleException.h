#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace QV::AssetBundle {

enum class ErrorType : std::int32_t {
    None = 0,
    NotFound = 1,      // not fetched: a network failure (with internet reachability) or an error status
    Null = 2,          // fetched or looked up, but no bundle, manifest or asset came of it
    Timeout = 3,       // the download made no progress for the configured time
    NotConnected = 4,  // a network failure while the device reports no internet reachability
};

const char* ErrorTypeName(ErrorType type);

// A failure of the asset loader. Its message is always empty: the reason is the error type.
class AssetBundleException : public std::exception {
public:
    explicit AssetBundleException(QV::AssetBundle::ErrorType errorType) : errorType_(errorType) {}
    QV::AssetBundle::ErrorType ErrorType() const { return errorType_; }
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    QV::AssetBundle::ErrorType errorType_;
    std::string message_;
};

// A deferred load, run by the loader once it holds a manifest.
using ManifestLoadedDelegate = std::function<void()>;
// Decides what happens after a failed bundle load by running exactly one of the three actions,
// at once or later: retry the bundle, give up on everything (critical), or drop just this bundle.
using RetryHandlingDelegate = std::function<void(const AssetBundleException& exception, std::function<void()> retryEvent,
                                                 std::function<void()> criticalErrorEvent, std::function<void()> ignoreEvent)>;
using ErrorCallback = std::function<void(const AssetBundleException&)>;

}  // namespace QV::AssetBundle
