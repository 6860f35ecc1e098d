#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QV::Network {

// The server environment in use.
enum class NetworkType : std::int32_t { VM = 0, Dev = 1, Test = 2, QualityAssurance = 3, Staging = 4, Production = 5 };
enum class ProtocolType : std::int32_t { Http = 0, Https = 1 };
enum class PlatformType : std::int32_t { Others = -1, Unknown = 0, IOS = 1, Android = 2, Kindle = 3 };

std::string ToString(NetworkType type);
std::string ToString(ProtocolType type);

// The configuration asset "QV.Network.Config": which environment to talk to, and the time and
// retry limits of one command.
//
// The initial shared key of an environment is a deployment secret: the asset may carry one, and
// the environment variable TARN_NETWORK_SHARED_KEY_<TYPE> (TYPE = VM, DEV, TEST,
// QUALITYASSURANCE, STAGING, PRODUCTION) overrides it. It is never written to a log.
class NetworkConfig {
public:
    static constexpr const char* ConfigName = "QV.Network.Config";

    class NetworkTypeSettings {
    public:
        NetworkTypeSettings() = default;
        NetworkTypeSettings(Network::NetworkType type, Network::ProtocolType protocol, std::string host,
                            std::string initialSharedKey)
            : networkType(type), protocolType(protocol), hostName(std::move(host)),
              initialSharedKey(std::move(initialSharedKey)) {}

        Network::NetworkType NetworkType() const { return networkType; }
        Network::ProtocolType ProtocolType() const { return protocolType; }
        const std::string& HostName() const { return hostName; }
        // The configured key, or the environment's override.
        std::string InitialSharedKey() const;

        template <class V>
        void VisitFields(V& v) {
            v("networkType", networkType);
            v("protocolType", protocolType);
            v("hostName", hostName);
            v("initialSharedKey", initialSharedKey);
        }

        Network::NetworkType networkType = Network::NetworkType::VM;
        Network::ProtocolType protocolType = Network::ProtocolType::Http;
        std::string hostName;
        std::string initialSharedKey;
    };

    bool IsConnectServer() const { return isConnectServer; }
    NetworkType Type() const { return networkType; }
    float TimeoutSeconds() const { return timeoutSeconds; }
    int RetryCount() const { return retryCount; }

    // The first entry for the selected type, looked up on first use; null when there is none.
    const NetworkTypeSettings* CurrentNetworkSettings() const;
    Network::ProtocolType ProtocolType() const;
    std::string HostName() const;
    std::string InitialSharedKey() const;
    // "{0}://{1}/" with the protocol's name as written ("Http", "Https") and the host name.
    std::string InitialApiUrl() const;
    // Sent in every request: Android on Android, IOS on iOS, Others elsewhere.
    static Network::PlatformType Platform();
    // The device model up to its first "." with all spaces removed.
    static std::string Device();

    // Forgets the looked-up entry so the next use finds it again.
    void Initialize() { currentSettingList.reset(); }

    template <class V>
    void VisitFields(V& v) {
        v("isConnectServer", isConnectServer);
        v("networkType", networkType);
        v("settingList", settingList);
        v("timeoutSeconds", timeoutSeconds);
        v("retryCount", retryCount);
    }

    bool isConnectServer = true;
    NetworkType networkType = NetworkType::VM;
    std::vector<NetworkTypeSettings> settingList;
    float timeoutSeconds = 0;
    int retryCount = 0;

private:
    mutable std::optional<std::optional<std::size_t>> currentSettingList;
};

}  // namespace QV::Network
