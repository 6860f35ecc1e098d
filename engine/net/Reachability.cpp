/*
 * Answers from the override if one is set, otherwise from the browser's on-line flag or the
 * system's interface list. Nothing is cached, so each call reflects the moment it is made.
 */
#include "tarn/engine/net/Reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#include <atomic>

namespace Engine {

namespace {
// -1 means no override; other values are NetworkReachability numbers.
std::atomic<int> overrideValue{-1};
}

NetworkReachability Reachability::internetReachability() {
    int o = overrideValue.load();
    if (o >= 0) return static_cast<NetworkReachability>(o);
#ifdef __EMSCRIPTEN__
    // The browser knows only whether it is on line, not over which kind of network.
    bool online = EM_ASM_INT({ return typeof navigator === 'undefined' || navigator.onLine ? 1 : 0; }) != 0;
    return online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before the
        // family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
            continue;
        int family = i->ifa_addr->sa_family;
        // Other families, such as link-layer entries, do not count as a connection.
        up = family == AF_INET || family == AF_INET6;
    }
    // The list belongs to the caller; only the flag outlives it.
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#endif
}

void Reachability::SetOverride(std::optional<NetworkReachability> value) {
    overrideValue.store(value ? static_cast<int>(*value) : -1);
}

}  // namespace Engine
