/*
 * Builds the opening command's request body, whose UUID comes from save data even without a
 * network manager.
 */
#include "tarn/framework/network/GateOpen.h"

#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

GateOpen::ApiData::ApiData() {
    NetworkManager* m = NetworkManager::Instance();
    uuid = m ? m->SaveData().UUID() : NetworkSaveData::Load().UUID();
}

GateOpen::GateOpen() { SetRequest(std::make_shared<RequestBody>()); }

}  // namespace QV::Network
