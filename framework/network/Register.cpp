/*
 * Makes the network manager known to the component registry by name and hooks its creation into a
 * given runtime's startup.
 */
#include "tarn/framework/network/Register.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

void RegisterNetworkComponents() { Engine::ComponentRegistry::Instance().Register<NetworkManager>("NetworkManager"); }

void InstallNetwork(Engine::Runtime& runtime) { NetworkManager::RegisterStartup(runtime); }

}  // namespace QV::Network
