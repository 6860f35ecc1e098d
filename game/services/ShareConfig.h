#pragma once
#include <memory>
#include <string>

namespace Tarn {

// Where shared text is posted ("ShareConfig" in the built-in resources folder): the web
// addresses (scheme and host) of the two social services.
class ShareConfig {
public:
    static constexpr const char* ConfigName = "ShareConfig";

    // The cached asset, or the one loaded now; a missing or bad asset is logged and gives empty
    // addresses, so nothing is posted.
    static ShareConfig* Instance();
    static void SetInstance(std::shared_ptr<ShareConfig> config);

    std::string postToTwitterBaseUrl;
    std::string postTextToLineBaseUrl;

    template <class V>
    void VisitFields(V& v) {
        v("postToTwitterBaseUrl", postToTwitterBaseUrl);
        v("postTextToLineBaseUrl", postTextToLineBaseUrl);
    }
};

}  // namespace Tarn
