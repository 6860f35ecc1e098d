#pragma once
#include <optional>

namespace Engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// Whether the device could reach the internet: a network interface other than loopback is up
// and has an address. It says nothing about a particular server.
class Reachability {
public:
    static NetworkReachability internetReachability();
    // Replaces the answer (tests, and a developer menu simulating no network); nullopt restores it.
    static void SetOverride(std::optional<NetworkReachability> value);
};

}  // namespace Engine
