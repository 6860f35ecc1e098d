/*
 * Keeps one ad network in each runtime's slot and falls back to the local one when the slot is
 * empty.
 */
#include "tarn/engine/services/AdNetwork.h"

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/AdNetworkLocal.h"

namespace Engine {

namespace {
struct AdNetworkSlot {
    std::shared_ptr<AdNetwork> network;
};
}  // namespace

std::shared_ptr<AdNetwork> AdNetwork::Shared() {
    auto& slot = Runtime::Current().Service<AdNetworkSlot>();
    if (!slot.network) slot.network = std::make_shared<AdNetworkLocal>();
    return slot.network;
}

// The reference does not keep the network alive; hold Shared() if Install may replace it
// meanwhile.
AdNetwork& AdNetwork::Get() { return *Shared(); }

void AdNetwork::Install(std::shared_ptr<AdNetwork> network) {
    Runtime::Current().Service<AdNetworkSlot>().network = std::move(network);
}

}  // namespace Engine
