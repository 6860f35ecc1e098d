#include "tarn/framework/network/NetworkConfig.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace QV::Network {

std::string ToString(NetworkType type) {
    switch (type) {
        case NetworkType::VM: return "VM";
        case NetworkType::Dev: return "Dev";
        case NetworkType::Test: return "Test";
        case NetworkType::QualityAssurance: return "QualityAssurance";
        case NetworkType::Staging: return "Staging";
        case NetworkType::Production: return "Production";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

std::string ToString(ProtocolType type) {
    switch (type) {
        case ProtocolType::Http: return "Http";
        case ProtocolType::Https: return "Https";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

// Builds the variable name from the type's name in upper case, so Staging reads
// TARN_NETWORK_SHARED_KEY_STAGING. A variable that is set but empty counts as unset.
std::string NetworkConfig::NetworkTypeSettings::InitialSharedKey() const {
    std::string name = "TARN_NETWORK_SHARED_KEY_";
    for (char c : ToString(networkType)) name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (const char* overridden = std::getenv(name.c_str()); overridden && *overridden) return overridden;
    return initialSharedKey;
}

const NetworkConfig::NetworkTypeSettings* NetworkConfig::CurrentNetworkSettings() const {
    // The outer optional tells whether a lookup was done, the inner one whether it found an entry,
    // so a miss is remembered too and isn't searched for again.
    if (!currentSettingList) {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < settingList.size(); ++i) {
            if (settingList[i].networkType == networkType) {
                found = i;
                break;
            }
        }
        currentSettingList = found;
    }
    // The list is public and may have shrunk since the lookup, so the index is checked again.
    if (!*currentSettingList || **currentSettingList >= settingList.size()) return nullptr;
    return &settingList[**currentSettingList];
}

ProtocolType NetworkConfig::ProtocolType() const {
    const auto* s = CurrentNetworkSettings();
    return s ? s->protocolType : Network::ProtocolType::Http;
}

std::string NetworkConfig::HostName() const {
    const auto* s = CurrentNetworkSettings();
    return s ? s->hostName : std::string();
}

std::string NetworkConfig::InitialSharedKey() const {
    const auto* s = CurrentNetworkSettings();
    return s ? s->InitialSharedKey() : std::string();
}

std::string NetworkConfig::InitialApiUrl() const { return ToString(ProtocolType()) + "://" + HostName() + "/"; }

PlatformType NetworkConfig::Platform() {
#if defined(__ANDROID__)
    return PlatformType::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IOS) && TARGET_OS_IOS
    return PlatformType::IOS;
#else
    return PlatformType::Others;
#endif
}

// Falls back to the machine name from uname when the product file is missing or its first line is
// empty. "Board X 2.1" gives "BoardX2".
std::string NetworkConfig::Device() {
    std::string model;
    std::ifstream product("/sys/class/dmi/id/product_name");
    if (product) std::getline(product, model);
    if (model.empty()) {
        utsname u{};
        if (uname(&u) == 0) model = u.machine;
    }
    std::string out;
    for (char c : model) {
        if (c == '.') break;
        if (c != ' ') out.push_back(c);
    }
    return out;
}

}  // namespace QV::Network
