#include "framework/devtools/Register.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "framework/core/TextHelper.h"
#include "framework/devtools/LogViewerGui.h"

namespace QV {

void RegisterDevtoolsComponents() {
    LogViewerGui::Register();
    Text::TextHelper::SetTextWriter([](Engine::GameObject& go, const std::string& text) {
        auto* label = go.GetComponent<Engine::UI::Text>();
        if (!label) return false;
        label->SetText(text);
        return true;
    });
}

void InstallDevtools(Engine::Runtime& runtime) { LogViewerGui::Install(runtime); }

}  // namespace QV
