/*
 * Looks texts up by name or by number in a text list held by the current runtime. The list comes
 * from the configuration on first use unless one was set before. A name is turned into a position
 * through the index table, and both kinds of lookup then go through the same range check. A text
 * component fetches its text when it starts and hands it to a writer shared by the whole process,
 * which must be set by then.
 */
#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/core/TextConfig.h"
#include "tarn/framework/core/TextHelper.h"
#include "tarn/framework/core/TextManager.h"

namespace QV::Text {

namespace {
// The texts in use by the runtime.
struct Texts {
    std::shared_ptr<QV::Text::TextList> list;
};
std::shared_ptr<QV::Text::TextList>& List() { return Engine::CurrentService<Texts>().list; }

// Set with the component registrations, so it holds for the whole process.
TextHelper::TextWriter& Writer() {
    static TextHelper::TextWriter writer;
    return writer;
}

// The sign is tested before the cast to unsigned, which would turn -1 into a huge number. With
// three texts, both -1 and 3 are logged and give an empty text.
std::string At(const QV::Text::TextList& list, long long index) {
    const auto& texts = list.Texts();
    if (index < 0 || static_cast<unsigned long long>(index) >= texts.size()) {
        QVDebug::LogErrorFormat("TextList has no text at {0} (it holds {1})", index, texts.size());
        return {};
    }
    return texts[static_cast<std::size_t>(index)];
}
}  // namespace

std::shared_ptr<TextConfig> TextConfig::Instance() { return Engine::ConfigAsset<TextConfig>::GetShared(ConfigName); }

std::shared_ptr<QV::Text::TextList> TextManager::TextList() {
    // A reference into the runtime's service, so the assignment below is what keeps the list for
    // later calls.
    auto& list = List();
    if (!list) {
        if (auto config = TextConfig::Instance()) list = config->LocalTextList();
    }
    return list;
}

void TextManager::SetTextData(std::shared_ptr<QV::Text::TextList> list) { List() = std::move(list); }

std::string TextManager::Get(std::string_view textName) {
    auto list = TextList();
    if (!list) {
        QVDebug::LogError(MissingListMessage);
        return {};
    }
    // Stays 0 when no entry matches; on a list without texts, even that position ends in the
    // logged range error.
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

void TextHelper::SetTextWriter(TextWriter writer) { Writer() = std::move(writer); }

void TextHelper::Start() {
    std::string text = TextManager::Get(textName);
    auto& writer = Writer();
    // Calling an empty std::function would throw, so a missing writer is tested first and ends in
    // the same warning as a refusal.
    if (!writer || !writer(*gameObject(), text)) {
        Engine::Log::WarningF("TextHelper on \"{}\": no UI text element to fill", gameObject()->Name());
    }
}

}  // namespace QV::Text
