#include "tarn/framework/core/PluginManager.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/services/Clipboard.h"
#include "tarn/engine/services/UrlOpener.h"
#include "tarn/engine/services/VersionName.h"

namespace QV {

namespace {
// The configured scheme and host, without a trailing "/"; empty when none is set.
std::string Base(const std::string& configured) {
    // Trailing slashes go because the paths added later begin with one; "host//" becomes "host",
    // and a value of slashes alone becomes empty, which counts as not configured.
    std::string base = configured;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

bool OpenPost(const char* what, const std::string& url) {
    if (url.empty()) {
        Engine::Log::ErrorF("PluginManager: no address is configured for {}", what);
        return false;
    }
    return Engine::UrlOpener::Open(url);
}
std::function<PluginManager::ShareAddresses()>& AddressSource() {
    static std::function<PluginManager::ShareAddresses()> source;
    return source;
}

PluginManager::ShareAddresses Addresses() {
    auto& source = AddressSource();
    // The source is called for each link, so a changed configuration takes effect at once. With no
    // source set, both addresses are empty.
    return source ? source() : PluginManager::ShareAddresses{};
}
}  // namespace

void PluginManager::SetShareAddressSource(std::function<ShareAddresses()> source) { AddressSource() = std::move(source); }

bool PluginManager::SetClipBoard(const std::string& text) { return Engine::Clipboard::SetText(text); }

std::string PluginManager::GetBundleVersion() { return Engine::VersionName::Get(); }

std::string PluginManager::TwitterPostUrl(const std::string& text) {
    std::string base = Base(Addresses().postToTwitterBaseUrl);
    // Escaping keeps characters such as "&" or "#" in the text from ending the parameter early.
    return base.empty() ? std::string() : base + "/intent/tweet?text=" + Engine::UrlOpener::EscapeURL(text);
}

std::string PluginManager::LineTextUrl(const std::string& text) {
    std::string base = Base(Addresses().postTextToLineBaseUrl);
    return base.empty() ? std::string() : base + "/R/msg/text/?" + Engine::UrlOpener::EscapeURL(text);
}

bool PluginManager::PostToTwitter(const std::string& text, const std::string& /*path*/) {
    return OpenPost("PostToTwitter", TwitterPostUrl(text));
}

bool PluginManager::PostTextToLine(const std::string& text) { return OpenPost("PostTextToLine", LineTextUrl(text)); }

}  // namespace QV
