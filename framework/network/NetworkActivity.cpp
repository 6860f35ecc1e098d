#include "tarn/framework/network/NetworkActivity.h"

#include "tarn/engine/core/Log.h"
#include "tarn/framework/network/SharedKey.h"

namespace QV::Network {

bool NetworkActivity::IsValidSharedKey(std::string_view key) {
    if (key.size() > kMaxSessionValueLength || !CipherKeyOf(key)) return false;
    for (unsigned char c : key)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

bool NetworkActivity::IsValidSessionId(std::string_view id) {
    if (id.empty() || id.size() > kMaxSessionValueLength) return false;
    // Token characters of an HTTP header value: no space, no separator, no CR or LF.
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    for (unsigned char c : id) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum && extra.find(static_cast<char>(c)) == std::string_view::npos) return false;
    }
    return true;
}

NetworkActivity::NetworkActivity(std::string sharedKey) : sharedKey_(std::move(sharedKey)) {}

void NetworkActivity::Initialize(std::string sharedKey) {
    SetSessionId({});
    SetTimeStamp(0);
    SetSharedKey(std::move(sharedKey));
    subject_.OnNext(this);
}

void NetworkActivity::Update(const std::string& sharedKey, const std::string& sessionId, std::int64_t timeStamp) {
    SetTimeStamp(timeStamp);
    // A value that could not key the cipher or travel in a header would break every later
    // request; it is refused and the session goes on with what it had. The key is a secret and
    // is never written out, not even when refused.
    if (!sharedKey.empty()) {
        if (IsValidSharedKey(sharedKey)) SetSharedKey(sharedKey);
        else Engine::Log::ErrorF("The server sent an unusable shared key ({} characters); the current one stays", sharedKey.size());
    }
    if (!sessionId.empty()) {
        if (IsValidSessionId(sessionId)) SetSessionId(sessionId);
        else Engine::Log::ErrorF("The server sent an unusable session id ({} characters); the current one stays", sessionId.size());
    }
    subject_.OnNext(this);
}

Engine::Disposable NetworkActivity::Subscribe(std::function<void(NetworkActivity&)> observer) {
    return subject_.Subscribe([observer = std::move(observer)](NetworkActivity* const& a) {
        if (a && observer) observer(*a);
    });
}

}  // namespace QV::Network
