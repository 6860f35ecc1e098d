#include "framework/network/NetworkActivity.h"

namespace QV::Network {

NetworkActivity::NetworkActivity(std::string sharedKey) : sharedKey_(std::move(sharedKey)) {}

void NetworkActivity::Initialize(std::string sharedKey) {
    SetSessionId({});
    SetTimeStamp(0);
    SetSharedKey(std::move(sharedKey));
    subject_.OnNext(this);
}

void NetworkActivity::Update(const std::string& sharedKey, const std::string& sessionId, std::int64_t timeStamp) {
    SetTimeStamp(timeStamp);
    if (!sharedKey.empty()) SetSharedKey(sharedKey);
    if (!sessionId.empty()) SetSessionId(sessionId);
    subject_.OnNext(this);
}

Engine::Disposable NetworkActivity::Subscribe(std::function<void(NetworkActivity&)> observer) {
    return subject_.Subscribe([observer = std::move(observer)](NetworkActivity* const& a) {
        if (a && observer) observer(*a);
    });
}

}  // namespace QV::Network
