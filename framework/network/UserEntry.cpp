/*
 * Fills a new registration request with the saved UUID, preferring the live manager's save data to
 * loading it afresh.
 */
#include "tarn/framework/network/UserEntry.h"

#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

UserEntry::ApiData::ApiData() {
    NetworkManager* m = NetworkManager::Instance();
    uuid = m ? m->SaveData().UUID() : NetworkSaveData::Load().UUID();
}

UserEntry::UserEntry() { SetRequest(std::make_shared<RequestBody>()); }

}  // namespace QV::Network
