// The browser build has no immediate-mode GUI, which draws the console's panel: the console keeps
// its option list (bots and tests read it) but shows no trigger and no panel.
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/framework/devtools/DebugConsole.h"

namespace QV {

namespace {
struct WebConsoleState {
    bool initialised = false;
    std::vector<std::shared_ptr<IDebugOptionContainer>> containers;
};
WebConsoleState* Find() {
    auto* rt = Engine::Runtime::TryCurrent();
    return rt ? rt->FindService<WebConsoleState>() : nullptr;
}
}  // namespace

void DebugConsole::Init() {
    auto& st = Engine::Runtime::Current().Service<WebConsoleState>();
    if (st.initialised) return;
    st.initialised = true;
    // The objects others look the console up by, without a trigger to press.
    Engine::GameObject* root = Engine::GameObject::Create(RootObjectName);
    Engine::DontDestroyOnLoad(root);
    Engine::RectTransform* canvas = Engine::RectTransform::Create(TriggerCanvasName, root->transform());
    Engine::RectTransform* trigger = Engine::RectTransform::Create(TriggerContainerName, canvas);
    trigger->gameObject()->SetActive(false);
    Engine::Log::Info("Debug console: its panel is not available in the browser");
}

bool DebugConsole::IsInitialized() {
    auto* st = Find();
    return st && st->initialised;
}

void DebugConsole::AddOptionContainer(std::shared_ptr<IDebugOptionContainer> container) {
    if (!container) return;
    auto& st = Engine::Runtime::Current().Service<WebConsoleState>();
    for (auto& c : st.containers)
        if (c == container) return;
    st.containers.push_back(std::move(container));
}

std::vector<DebugOption> DebugConsole::Entries() {
    std::vector<DebugOption> out;
    if (auto* st = Find())
        for (auto& c : st->containers)
            for (DebugOption& o : c->Options()) out.push_back(std::move(o));
    return out;
}

void DebugConsole::ShowPanel() {}
void DebugConsole::HidePanel() {}
bool DebugConsole::IsPanelShown() { return false; }
std::optional<Engine::Rect> DebugConsole::EntryRect(const std::string&, Part) { return std::nullopt; }

}  // namespace QV
