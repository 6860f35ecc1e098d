#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/core/QVDebug.h"
#include "framework/core/TextConfig.h"
#include "framework/core/TextHelper.h"
#include "framework/core/TextManager.h"

namespace QV::Text {

namespace {
struct State {
    std::shared_ptr<QV::Text::TextList> list;
    TextHelper::TextWriter writer;
};
State& S() {
    static State s;
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Engine::Runtime::OnShutdown([] { s.list.reset(); });
    }
    return s;
}

std::string At(const QV::Text::TextList& list, long long index) {
    const auto& texts = list.Texts();
    if (index < 0 || static_cast<unsigned long long>(index) >= texts.size()) {
        QVDebug::LogErrorFormat("TextList has no text at {0} (it holds {1})", index, texts.size());
        return {};
    }
    return texts[static_cast<std::size_t>(index)];
}
}  // namespace

std::shared_ptr<TextConfig> TextConfig::Instance() { return Engine::Resources::Load<TextConfig>(ConfigName); }

std::shared_ptr<QV::Text::TextList> TextManager::TextList() {
    auto& s = S();
    if (!s.list) {
        if (auto config = TextConfig::Instance()) s.list = config->LocalTextList();
    }
    return s.list;
}

void TextManager::SetTextData(std::shared_ptr<QV::Text::TextList> list) { S().list = std::move(list); }

std::string TextManager::Get(std::string_view textName) {
    auto list = TextList();
    if (!list) {
        QVDebug::LogError(MissingListMessage);
        return {};
    }
    int index = 0;
    for (const auto& entry : list->Indexer()) {
        if (entry.name == textName) {
            index = entry.index;
            break;
        }
    }
    return At(*list, index);
}

std::string TextManager::GetAt(long long index) {
    auto list = TextList();
    if (!list) {
        QVDebug::LogError(MissingListMessage);
        return {};
    }
    return At(*list, index);
}

void TextHelper::SetTextWriter(TextWriter writer) { S().writer = std::move(writer); }

void TextHelper::Start() {
    std::string text = TextManager::Get(textName);
    auto& writer = S().writer;
    if (!writer || !writer(*gameObject(), text)) {
        Engine::Log::WarningF("TextHelper on \"{}\": no UI text element to fill", gameObject()->Name());
    }
}

}  // namespace QV::Text
