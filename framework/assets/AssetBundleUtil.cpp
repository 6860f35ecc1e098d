/*
 * Works out where manifest and bundles are found by joining the load type's root with folder,
 * version and platform. The results are cached in state that belongs to the current runtime, and
 * nothing here clears them. The asset version and the server address must therefore be set before
 * the first successful PlatformBaseUrl(); later changes leave the cached URL as it is.
 */
#include "tarn/framework/assets/AssetBundleUtil.h"

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/core/TextFormat.h"

namespace QV::AssetBundle {

namespace {
struct State {
    std::optional<std::string> platformBaseUrl;
    std::optional<std::string> platformFolderForAssetBundles;
    std::optional<std::string> resourceServerAddress;
};
// Worked out once per runtime.
State& S() { return Engine::CurrentService<State>(); }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty()) return text;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

RuntimePlatform AssetBundleUtil::CurrentPlatform() {
    // Asked before the platform name, so an editor counts as Editor on every host and gets no
    // platform folder.
    if (Engine::Application::isEditor()) return RuntimePlatform::Editor;
    const std::string p = Engine::Application::platform();
    if (p == "Linux") return RuntimePlatform::LinuxPlayer;
    if (p == "OSX") return RuntimePlatform::OSXPlayer;
    if (p == "Windows") return RuntimePlatform::WindowsPlayer;
    if (p == "iOS") return RuntimePlatform::IPhonePlayer;
    if (p == "Android") return RuntimePlatform::Android;
    if (p == "WebGL") return RuntimePlatform::WebGLPlayer;
    return RuntimePlatform::Other;
}

std::optional<std::string> AssetBundleUtil::GetPlatformFolderForAssetBundles(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::OSXPlayer: return "OSX";
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::IPhonePlayer: return "iOS";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::WebGLPlayer: return "WebGL";
        case RuntimePlatform::LinuxPlayer: return "Linux";
        default: return std::nullopt;
    }
}

std::optional<std::string> AssetBundleUtil::PlatformFolderForAssetBundles() {
    auto& s = S();
    if (!s.platformFolderForAssetBundles) s.platformFolderForAssetBundles = GetPlatformFolderForAssetBundles(CurrentPlatform());
    return s.platformFolderForAssetBundles;
}

std::optional<std::string> AssetBundleUtil::PlatformBaseUrl() {
    auto& s = S();
    if (s.platformBaseUrl) return s.platformBaseUrl;
    // The getters below fall back to defaults without an asset; leaving here keeps a URL made of
    // those defaults out of the cache.
    if (!AssetBundleConfig::Instance()) return std::nullopt;
    // Without a platform folder the last part is empty and the URL ends in a slash.
    const std::string platform = PlatformFolderForAssetBundles().value_or("");
    const std::string folder = AssetBundleConfig::AssetBundleFolderName();
    const std::string version = AssetBundleConfig::AssetVersion();
    switch (AssetBundleConfig::LoadType()) {
        case LoadType::ResourcesLoad:
            s.platformBaseUrl = QV::Format("file://{0}/{1}/{2}", ReplaceAll(Engine::Application::contentPath(), "Assets", folder),
                                           version, platform);
            break;
        case LoadType::StreamingAssets:
            s.platformBaseUrl = QV::Format("{0}/{1}/{2}/{3}", Engine::Application::streamingAssetsPath(), folder, version, platform);
            break;
        case LoadType::Network:
            if (!s.resourceServerAddress) s.resourceServerAddress = AssetBundleConfig::DefaultServerAddress();
            // No slash is put between address and folder, so the address has to end in one: "srv/"
            // with folder "ab" and version "2" on Android gives "srv/ab/2/Android".
            s.platformBaseUrl = QV::Format("{0}{1}/{2}/{3}", *s.resourceServerAddress, folder, version, platform);
            break;
        default:
            return std::nullopt;
    }
    return s.platformBaseUrl;
}

const std::optional<std::string>& AssetBundleUtil::ResourceServerAddress() { return S().resourceServerAddress; }

void AssetBundleUtil::SetResourceServerAddress(std::optional<std::string> address) {
    S().resourceServerAddress = std::move(address);
}

}  // namespace QV::AssetBundle
