#pragma once

namespace Engine {
class Runtime;
}

namespace QV::Network {

// Registers the network framework's component types with the content registry.
void RegisterNetworkComponents();
// Makes the network manager once the first scene of `runtime` has loaded (it then idles until a
// command is played).
void InstallNetwork(Engine::Runtime& runtime);

}  // namespace QV::Network
