/*
 * At start this either destroys its own object, when the configuration is missing or not in debug
 * mode, or writes the version label into the Text beside it.
 */
#include "tarn/game/ui/BuildVersionText.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/PluginManager.h"

namespace Tarn {

std::string BuildVersionText::Format(const std::string& versionName, const std::string& buildNumber) {
    return "Ver." + versionName + "(#" + buildNumber + ")";
}

std::string BuildVersionText::BuildNumber(const std::string& configured) {
    return configured.empty() ? std::string(BuiltBuildNumber()) : configured;
}

void BuildVersionText::Start() {
    const QV::BasicConfig* config = QV::BasicConfig::Instance();
    // Without the configuration nothing says this is a debug build, so the label goes.
    if (!config || !config->IsDebugMode()) {
        Engine::Destroy(gameObject());
        // Destroy does not leave the method, so the return is what keeps a null configuration from
        // being read below.
        return;
    }
    auto* text = GetComponent<Engine::UI::Text>();
    if (!text) {
        Engine::Log::ErrorF("BuildVersionText on {} needs a Text", gameObject()->Name());
        // The object stays, only without a label.
        return;
    }
    text->SetText(Format(QV::PluginManager::GetBundleVersion(), BuildNumber(config->BuildNumber())));
}

}  // namespace Tarn
