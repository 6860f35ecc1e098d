#include "tarn/framework/devtools/Register.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/framework/core/TextHelper.h"
#include "tarn/framework/devtools/DebugMenuBase.h"
#include "tarn/framework/devtools/LogViewerGui.h"

namespace QV {

void RegisterDevtoolsComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<DebugMenuBase>("DebugMenuBase");
    r.Register<DebugMenuHeader>("DebugMenuHeader");
    r.Register<DebugMenuIntContent>("DebugMenuIntContent");
    r.Register<DebugMenuFloatContent>("DebugMenuFloatContent");
    r.Register<DebugMenuBoolContent>("DebugMenuBoolContent");
    r.Register<DebugMenuButtonContent>("DebugMenuButtonContent");
    LogViewerGui::Register();
    // The result tells the helper whether the text was placed; an object without a Text component
    // gives false and is left unchanged.
    Text::TextHelper::SetTextWriter([](Engine::GameObject& go, const std::string& text) {
        auto* label = go.GetComponent<Engine::UI::Text>();
        if (!label) return false;
        label->SetText(text);
        return true;
    });
}

void InstallDevtools(Engine::Runtime& runtime) { LogViewerGui::Install(runtime); }

}  // namespace QV
