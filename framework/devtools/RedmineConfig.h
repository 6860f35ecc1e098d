#pragma once
#include <memory>
#include <optional>
#include <string>

namespace QV::Redmine {

// Where the issue tracker is: the configuration asset "QV.Redmine.Config" in the built-in
// resources folder. The host and the access key are deployment settings, so the shipped asset
// leaves both empty. The key may come from the environment (AccessKeyEnvironment) instead of the
// asset, which keeps it out of the content files; it is never written to a log.
class RedmineConfig {
public:
    static constexpr const char* ConfigName = "QV.Redmine.Config";
    static constexpr const char* AccessKeyEnvironment = "TARN_REDMINE_ACCESS_KEY";

    // The asset as loaded now (the resources folder caches it), or the one set by SetInstance;
    // null (with one error line) while it is missing or unreadable.
    static std::shared_ptr<RedmineConfig> Instance();
    // Replaces the asset for this run (tools, tests); null goes back to the resources folder.
    static void SetInstance(std::shared_ptr<RedmineConfig> config);

    const std::string& Protocol() const { return protocol; }
    const std::string& HostName() const { return hostName; }
    int ProjectId() const { return projectId; }
    // The asset's key; see Redmine::AccessKey() for the one actually sent.
    const std::string& ConfiguredAccessKey() const { return accessKey; }
    // The whole exchange of one call; 0 or less: no limit.
    double TimeoutSeconds() const { return timeoutSeconds; }

    void SetProtocol(std::string value) { protocol = std::move(value); }
    void SetHostName(std::string value) { hostName = std::move(value); }
    void SetProjectId(int value) { projectId = value; }
    void SetAccessKey(std::string value) { accessKey = std::move(value); }
    void SetTimeoutSeconds(double value) { timeoutSeconds = value; }

    template <class V>
    void VisitFields(V& v) {
        v("protocol", protocol);
        v("hostName", hostName);
        v("projectId", projectId);
        v("accessKey", accessKey);
        v("timeoutSeconds", timeoutSeconds);
    }

private:
    std::string protocol = "https";
    std::string hostName;
    int projectId = 1;
    std::string accessKey;
    // The calls block their caller, so a tracker that never answers must not hold the game forever.
    double timeoutSeconds = 30;
};

}  // namespace QV::Redmine
