/*
 * Takes a command from its start to its encoded body: Play stores the callbacks and queues the
 * command on the manager's InitializedEvent, and RequestJson later refreshes the body and writes
 * it out.
 */
#include "tarn/framework/network/CommandBase.h"

#include <stdexcept>

#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

CommandBase::ApiBase::ApiBase()
    : atime(NetworkManager::ActionTime()),
      platform(static_cast<std::int32_t>(NetworkConfig::Platform())),
      cver(NetworkManager::ClientVersion()) {}

void CommandBase::RequestBodyBase::SetRequired() {
    RenewApi();
    // SetUser can leave no user block when the type does not match, hence the null check.
    if (UserBase* user = User()) user->SetRequired();
}

std::string CommandBase::RequestJson() {
    if (!request_) return "{}";
    // With RequestBodyOf this replaces the api block on each call, so api values given through
    // SetRequestJson do not reach the text.
    request_->SetRequired();
    return request_->ToJson().dump();
}

void CommandBase::SetRequestJson(const std::string& json) {
    if (!request_) throw std::logic_error("the command has no request body");
    nlohmann::json doc = nlohmann::json::parse(json);
    std::string error;
    if (!request_->FromJson(doc, error)) throw std::invalid_argument("request JSON: " + error);
}

void CommandBase::Play(SucceededDelegate succeededEvent, ErrorDelegate errorEvent,
                       ResourceVersionDelegate resourceVersionEvent) {
    static const CriticalDelegate noCritical = [] {};
    succeededEvent_ = std::move(succeededEvent);
    errorEvent_ = std::move(errorEvent);
    resourceVersionEvent_ = std::move(resourceVersionEvent);
    // Replaces a critical handler set earlier, so CriticalEvent() stays callable after Play.
    criticalEvent_ = noCritical;
    RequestOnNextFrame();
}

void CommandBase::RequestOnNextFrame() {
    // Needs a shared_ptr owner; the queued handler then keeps the command alive.
    std::shared_ptr<CommandBase> self = shared_from_this();
    NetworkManager::InitializedEvent().Add([self] { NetworkManager::Request(self); });
}

}  // namespace QV::Network
