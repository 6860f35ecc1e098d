#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tarn/engine/rx/Subject.h"

namespace QV::Network {

// The session state that keys the encoding: the shared key, the server's session id and the
// server time of the last successful response. Subscribers hear of every change. The shared key
// is a secret: nothing here writes it anywhere.
class NetworkActivity {
public:
    // No session id, time stamp 0, no notification.
    explicit NetworkActivity(std::string sharedKey);
    NetworkActivity(const NetworkActivity&) = delete;
    NetworkActivity& operator=(const NetworkActivity&) = delete;

    const std::string& SharedKey() const { return sharedKey_; }
    // Empty when no session id is known.
    const std::string& SessionId() const { return sessionId_; }
    std::int64_t TimeStamp() const { return timeStamp_; }

    // Back to `sharedKey` with no session id and time stamp 0, then notifies.
    void Initialize(std::string sharedKey);
    // The time stamp is always taken; key and session id only when not empty and valid (an
    // invalid one is logged and the current one stays). Then notifies.
    void Update(const std::string& sharedKey, const std::string& sessionId, std::int64_t timeStamp);

    // A shared key keys the cipher: printable ASCII without spaces, at least 32 characters (the
    // cipher key is its first 32) and at most kMaxSessionValueLength.
    static bool IsValidSharedKey(std::string_view key);
    // A session id travels in a header: 1 to kMaxSessionValueLength HTTP token characters.
    static bool IsValidSessionId(std::string_view id);
    static constexpr std::size_t kMaxSessionValueLength = 1024;

    Engine::Disposable Subscribe(std::function<void(NetworkActivity&)> observer);
    Engine::Observable<NetworkActivity*> AsObservable() const { return subject_.AsObservable(); }

private:
    void SetSharedKey(std::string key) { sharedKey_ = std::move(key); }
    void SetSessionId(std::string id) { sessionId_ = std::move(id); }
    void SetTimeStamp(std::int64_t t) { timeStamp_ = t; }

    std::string sharedKey_;
    std::string sessionId_;
    std::int64_t timeStamp_ = 0;
    Engine::Subject<NetworkActivity*> subject_;
};

}  // namespace QV::Network
