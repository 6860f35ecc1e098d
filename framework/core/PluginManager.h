#pragma once
#include <functional>
#include <string>

namespace QV {

// Small native services: the clipboard, the app's version name and posting text to the two
// social services (through their web links, opened in the browser).
class PluginManager {
public:
    // The web addresses (scheme and host) the two posts open; the game supplies them from its
    // configuration.
    struct ShareAddresses {
        std::string postToTwitterBaseUrl;
        std::string postTextToLineBaseUrl;
    };
    static void SetShareAddressSource(std::function<ShareAddresses()> source);

    // False when the text could not be copied.
    static bool SetClipBoard(const std::string& text);
    static std::string GetBundleVersion();
    // Opens "<base>/intent/tweet?text=<escaped text>"; the image path is not used.
    static bool PostToTwitter(const std::string& text, const std::string& path);
    // Opens "<base>/R/msg/text/?<escaped text>".
    static bool PostTextToLine(const std::string& text);
    // Posting images is not offered; does nothing.
    static void PostImageToLine(const std::string& path) {}

    // The addresses the posts open (empty when the service's address is not configured).
    static std::string TwitterPostUrl(const std::string& text);
    static std::string LineTextUrl(const std::string& text);
};

}  // namespace QV
