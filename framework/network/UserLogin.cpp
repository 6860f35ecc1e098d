/*
 * Builds the login request and fills its credentials from the running manager's save data, or from
 * the store when no manager exists.
 */
#include "tarn/framework/network/UserLogin.h"

#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

void UserLogin::UserData::SetRequired() {
    NetworkManager* m = NetworkManager::Instance();
    NetworkSaveData saved = m ? m->SaveData() : NetworkSaveData::Load();
    uid = saved.UserId();
    pwd = saved.Password();
}

UserLogin::UserLogin() { SetRequest(std::make_shared<RequestBody>()); }

}  // namespace QV::Network
