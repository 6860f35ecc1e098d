#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/framework/core/GpuData.h"

namespace QV {

// The framework's basic configuration asset ("QV.Basic.Config" in the built-in resources folder).
class BasicConfig {
public:
    static constexpr const char* ConfigName = "QV.Basic.Config";
    // Overrides encryptHashKey when set and not empty, so a build or a device can carry its own
    // key material without it being in the content files.
    static constexpr const char* EncryptHashKeyEnvironment = "TARN_ENCRYPT_HASH_KEY";

    // The cached asset, or the one loaded now; null (with one error line per attempt) while the
    // asset is missing or unreadable, so a later access tries again.
    static BasicConfig* Instance();
    // Replaces the cached asset (tests, tools); null makes the next access load it again.
    static void SetInstance(std::shared_ptr<BasicConfig> config);
    // A key given on the command line; it takes precedence over the environment and the asset.
    static void OverrideEncryptHashKey(std::optional<std::string> key);

    const std::vector<GpuData>& IOSGpuList() const { return iOSGpuList; }
    const std::vector<GpuData>& AndroidGpuList() const { return androidGpuList; }
    bool IsProduction() const { return isProduction; }
    bool IsSandBox() const { return isSandBox; }
    bool IsDebugMode() const { return isDebugMode; }
    const std::string& BuildVersion() const { return buildVersion; }
    // The save store's key material (override, environment, then the asset). Never log it.
    std::string EncryptHashKey() const;
    // False with `error` (naming where the key came from, never the key) when the key material
    // cannot make a save key: fewer than 16 characters, or not ASCII in its first 16.
    bool CheckEncryptHashKey(std::string& error) const;
    const std::string& BuildNumber() const { return buildNumber; }

    void SetIsDebugMode(bool value) { isDebugMode = value; }
    void SetEncryptHashKey(std::string value) { encryptHashKey = std::move(value); }
    void SetBuildNumber(std::string value) { buildNumber = std::move(value); }

    template <class V>
    void VisitFields(V& v) {
        v("iOSGpuList", iOSGpuList);
        v("androidGpuList", androidGpuList);
        v("isProduction", isProduction);
        v("isSandBox", isSandBox);
        v("isDebugMode", isDebugMode);
        v("buildVersion", buildVersion);
        v("encryptHashKey", encryptHashKey);
        v("buildNumber", buildNumber);
    }

private:
    std::vector<GpuData> iOSGpuList;
    std::vector<GpuData> androidGpuList;
    bool isProduction = false;
    bool isSandBox = false;
    bool isDebugMode = false;
    std::string buildVersion;
    std::string encryptHashKey;
    std::string buildNumber;
};

}  // namespace QV
