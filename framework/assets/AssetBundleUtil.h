#pragma once
#include <optional>
#include <string>

namespace QV::AssetBundle {

// The platforms a player runs on, as far as bundle folders care.
enum class RuntimePlatform {
    OSXPlayer,
    WindowsPlayer,
    IPhonePlayer,
    Android,
    WebGLPlayer,
    LinuxPlayer,
    Editor,
    Other,
};

// The base URL of manifest and bundles, and the platform folder name.
class AssetBundleUtil {
public:
    // The platform this program runs as.
    static RuntimePlatform CurrentPlatform();
    // "OSX", "Windows", "iOS", "Android", "WebGL", "Linux"; none for anything else (editors).
    static std::optional<std::string> GetPlatformFolderForAssetBundles(RuntimePlatform platform);
    // Computed on first use and kept once it is not none.
    static std::optional<std::string> PlatformFolderForAssetBundles();

    // Computed on first use from the configuration and kept for the run once it is not none;
    // none while the configuration asset is missing.
    static std::optional<std::string> PlatformBaseUrl();

    // While none, the first Network base URL fills it from the configured default.
    static const std::optional<std::string>& ResourceServerAddress();
    static void SetResourceServerAddress(std::optional<std::string> address);
};

}  // namespace QV::AssetBundle
