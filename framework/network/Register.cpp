/*
 * Ties NetworkManager to the engine in two independent steps: its component type is registered,
 * and its creation is scheduled.
 */
#include "framework/network/Register.h"

#include "engine/content/ComponentRegistry.h"
#include "framework/network/NetworkManager.h"

namespace QV::Network {

void RegisterNetworkComponents() { Engine::ComponentRegistry::Instance().Register<NetworkManager>("NetworkManager"); }

void InstallNetwork(Engine::Runtime& runtime) { NetworkManager::RegisterStartup(runtime); }

}  // namespace QV::Network
