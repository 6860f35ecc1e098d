/*
 * Checks the lookup of texts in a list that pairs names with positions. TextManager turns a name
 * into a position through the indexer, or takes an enum value as the position itself, and returns
 * the text found there. The list is either set in code or comes from the config in the content
 * folder. A missing list or a position outside it gives an empty text and a line in the basic log,
 * which the tests read back.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/core/TextConfig.h"
#include "tarn/framework/core/TextHelper.h"
#include "tarn/framework/core/TextManager.h"
#include "tarn/tests/framework/core/SaveTestSupport.h"

using namespace QV::Text;

namespace {

enum class TextType { Zero = 0, One = 1, Two = 2, Three = 3, Far = 99 };

std::shared_ptr<TextList> MakeList() {
    auto list = std::make_shared<TextList>();
    list->textList = {"first", "second", "third", "fourth"};
    // The name a appears twice to settle which entry wins, and position 40 lies far outside the
    // four texts.
    list->indexer = {TextData("a", 1), TextData("b", 2), TextData("a", 3), TextData("broken", 40)};
    return list;
}

class TextTable : public ::testing::Test {
protected:
    TestSave::SaveFixture fx;
    // Without debug mode the basic log would stay empty and the checks on it would mean nothing.
    void SetUp() override { fx.config().SetIsDebugMode(true); }
    std::deque<std::string> BasicLog() { return QV::QVDebug::BasicLogObject().Logs(); }
};

TEST_F(TextTable, LooksUpByNameAndByEnumValue) {
    TextManager::SetTextData(MakeList());
    EXPECT_EQ(TextManager::Get("b"), "third");
    EXPECT_EQ(TextManager::Get("a"), "second");      // the first of two entries wins
    EXPECT_EQ(TextManager::Get("unknown"), "first");  // an unregistered name gives the first text
    EXPECT_EQ(TextManager::Get("A"), "first");        // names match exactly
    EXPECT_EQ(TextManager::Get(TextType::Three), "fourth");
    EXPECT_EQ(TextManager::Get(TextType::Zero), "first");
    // Falling back to the first text for an unknown name is not logged, unlike the bad positions
    // below.
    EXPECT_TRUE(BasicLog().empty());

    // Positions outside the list give an empty text and say so, rather than reading past the end.
    EXPECT_EQ(TextManager::Get("broken"), "");
    EXPECT_EQ(TextManager::Get(TextType::Far), "");
    EXPECT_EQ(BasicLog().size(), 2u);
}

TEST_F(TextTable, WithoutAListEveryGetIsEmptyAndLogged) {
    // Nothing can be loaded from a folder that does not exist, so no configured list steps in.
    Engine::Content::Install(Engine::Runtime::Current(), "/nonexistent/content");
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    EXPECT_EQ(TextManager::Get("a"), "");
    EXPECT_EQ(TextManager::Get(TextType::One), "");
    const std::string line = "<color=red>" + std::string(TextManager::MissingListMessage) + "</color>";
    // Each failed Get writes its own line, so two calls give the same line twice.
    EXPECT_EQ(BasicLog(), (std::deque<std::string>{line, line}));

    // A list that turns up later is used.
    TextManager::SetTextData(MakeList());
    EXPECT_EQ(TextManager::Get("b"), "third");
}

TEST_F(TextTable, ConfiguredListComesFromTheContentFolder) {
    Engine::Content::Install(Engine::Runtime::Current(), TARN_SOURCE_DIR "/content");
    auto config = TextConfig::Instance();
    ASSERT_NE(config, nullptr);
    ASSERT_NE(TextManager::TextList(), nullptr);
    EXPECT_EQ(TextManager::TextList(), config->LocalTextList());
    // Guards the shipped data: an entry pointing past the texts would show up as an empty text in
    // the game.
    for (const auto& entry : TextManager::TextList()->Indexer()) {
        EXPECT_LT(static_cast<std::size_t>(entry.index), TextManager::TextList()->Texts().size()) << entry.name;
    }
    EXPECT_EQ(TextManager::Get("TapToStart"), "タップしてスタート");
}

TEST_F(TextTable, HelperFillsItsObjectsTextOnStart) {
    TextManager::SetTextData(MakeList());
    std::vector<std::pair<std::string, std::string>> written;
    // The lambda refers to the local vector and the writer outlasts this test, so it has to be
    // reset before the vector goes out of scope.
    TextHelper::SetTextWriter([&](Engine::GameObject& go, const std::string& text) {
        written.emplace_back(go.Name(), text);
        return true;
    });
    auto* go = Engine::GameObject::Create("Label");
    go->AddComponent<TextHelper>()->SetTextName("b");
    Engine::Runtime::Current().Step(1 / 60.f);
    // A second frame shows that the text is written once: a helper that wrote on every update
    // would leave two entries.
    Engine::Runtime::Current().Step(1 / 60.f);
    TextHelper::SetTextWriter(nullptr);
    EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{{"Label", "third"}}));
}

}  // namespace
