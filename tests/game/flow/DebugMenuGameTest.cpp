/*
 * Opens the game's debug menu over the loaded configuration and checks its rows, what they write
 * and what a reset restores. Listed() turns the scroll content into plain Row values so the whole
 * menu can be compared at once, while RowLabelled() fetches a single typed row to operate. The
 * sliders and toggles change the same GameConfig and DebugConfig objects that the test reads, so
 * starting values are noted before anything is moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/devtools/DebugMenuBase.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/flow/DebugMenu.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/MasterDataManager.h"
#include "DebugToolsFixture.h"

using namespace Tarn;
using namespace QV;

namespace {

// Headers, bools and buttons have no range and keep 0..0. The defaulted comparison covers the
// range too, so a wrong slider limit fails the list.
struct Row {
    std::string kind, label;
    float min = 0, max = 0;
    bool operator==(const Row&) const = default;
};
// Lets googletest print rows readably when the lists differ.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.kind << " \"" << r.label << "\" " << r.min << ".." << r.max;
}

// What the menu's scroll content lists, top to bottom.
std::vector<Row> Listed(DebugMenuBase* menu) {
    std::vector<Row> rows;
    Engine::Transform* content = menu->ScrollRect()->content()->transform();
    for (int i = 0; i < content->childCount(); ++i) {
        Engine::GameObject* go = content->GetChild(i)->gameObject();
        // The first matching component decides the kind. A child with none of these components is
        // skipped and so wouldn't show up in the comparison.
        if (auto* h = go->GetComponent<DebugMenuHeader>()) rows.push_back({"header", h->Label()->text()});
        else if (auto* n = go->GetComponent<DebugMenuIntContent>())
            rows.push_back({"int", n->Label()->text(), n->Slider()->minValue(), n->Slider()->maxValue()});
        else if (auto* f = go->GetComponent<DebugMenuFloatContent>())
            rows.push_back({"float", f->Label()->text(), f->Slider()->minValue(), f->Slider()->maxValue()});
        else if (auto* b = go->GetComponent<DebugMenuBoolContent>()) rows.push_back({"bool", b->Label()->text()});
        else if (auto* c = go->GetComponent<DebugMenuButtonContent>()) rows.push_back({"button", c->Label()->text()});
    }
    return rows;
}

template <class T>
T* RowLabelled(DebugMenuBase* menu, const std::string& group, const std::string& label) {
    // Groups are keyed without the "■" of their header, and at() throws for an unknown group. The
    // two leading spaces of a row's label are added here, so callers leave them out. A label on a
    // row of another type gives null.
    for (auto& row : menu->ContentGroups().at(group))
        if (auto* r = dynamic_cast<T*>(row.Get()); r && r->Label()->text() == "  " + label) return r;
    return nullptr;
}

}  // namespace

TEST_F(DebugToolsFixture, GameMenuListsItsGroupsAndRowsOverTheLoadedConfiguration) {
    Start(true);
    // A stage table whose largest id is 3, and no fixed stage yet.
    auto& stages = MasterDataManager::Instance()->Stage()->param;
    // Makes sure that resize() only cuts the table and never adds default rows.
    ASSERT_GE(stages.size(), 3u);
    stages.resize(3);
    // The largest id sits in the middle, so a limit taken from the first row (2) or the last (1)
    // would differ from the expected 3. This is done before Show() so that the menu is built from
    // these rows.
    stages[0].id = 2;
    stages[1].id = 3;
    stages[2].id = 1;
    DebugConfig::Instance()->SetFixedStageId(0);
    GameConfig* game = GameConfig::Instance();
    // Copied as plain numbers, because the menu writes into these same objects later.
    const int items = game->Item().DefaultItemCount(), stock = game->Player().MaxItemStock();

    auto* menu = dynamic_cast<DebugMenu*>(DebugMenuBase::Show(DebugMenu::TemplateName));
    ASSERT_TRUE(menu);
    const std::string restart = "  設定を反映して再起動";
    EXPECT_EQ(Listed(menu), (std::vector<Row>{
                                {"header", "■アイテム"},
                                {"int", "  初期配置アイテム数", 1, 100},
                                {"button", restart},
                                {"header", "■プレイヤー"},
                                {"int", "  所持アイテム最大数", 1, 100},
                                {"button", restart},
                                {"header", "■デバッグ"},
                                {"bool", "  デバッグON/OFF"},
                                {"int", "  ステージ固定", 0, 3},
                                {"int", "  付き人のアイテム積み(X)", 1, 10},
                                {"int", "  付き人のアイテム積み(Y)", 1, 100},
                                {"int", "  付き人のアイテム積み(Z)", 1, 10},
                                {"float", "  お金の生産間隔倍率", 0.01f, 1},
                                {"float", "  金塊の運搬速度倍率", 1, 5},
                                {"button", restart},
                                {"header", "■端末性能"},
                                {"button", "  画質 high / 0.0 ms (default)"},
                            }));

    // Rows start from the loaded values and write changes straight into them.
    auto* stockRow = RowLabelled<DebugMenuIntContent>(menu, "プレイヤー", "所持アイテム最大数");
    auto* onRow = RowLabelled<DebugMenuBoolContent>(menu, "デバッグ", "デバッグON/OFF");
    auto* rateRow = RowLabelled<DebugMenuFloatContent>(menu, "デバッグ", "金塊の運搬速度倍率");
    ASSERT_TRUE(stockRow && onRow && rateRow);
    EXPECT_EQ(stockRow->DefaultValue(), stock);
    const bool wasOn = onRow->DefaultValue();
    // Picks a value that differs from the loaded one: 50 becomes 60, anything else becomes 50. The
    // checks below therefore see a real change.
    stockRow->Slider()->SetValue(stock == 50 ? 60 : 50);
    onRow->Toggle()->SetIsOn(!wasOn);
    rateRow->Slider()->SetValue(3.5f);
    rt->Step(1 / 60.f);
    EXPECT_EQ(game->Player().MaxItemStock(), stock == 50 ? 60 : 50);
    // IsOn() is also false whenever debug mode is off, so this check relies on Start(true).
    EXPECT_EQ(DebugConfig::Instance()->IsOn(), !wasOn);
    EXPECT_FLOAT_EQ(DebugConfig::Instance()->GoldCarrySpeedRate(), 3.5f);
    // A row that wasn't touched must leave its value alone.
    EXPECT_EQ(game->Item().DefaultItemCount(), items);

    // Each group's restart button goes back to the boot scene; the menu stays.
    RowLabelled<DebugMenuButtonContent>(menu, "デバッグ", "設定を反映して再起動")->Button()->Press();
    rt->StepFrames(3);
    EXPECT_EQ(ActiveScene(), "Boot");
    EXPECT_EQ(DebugMenuBase::Instance(), menu);
    EXPECT_EQ(game->Player().MaxItemStock(), stock == 50 ? 60 : 50) << "values survive the restart";

    // Reset puts the starting values back.
    menu->ResetButton()->Press();
    EXPECT_EQ(game->Player().MaxItemStock(), stock);
    EXPECT_EQ(DebugConfig::Instance()->IsOn(), wasOn);
    // The 0 is the value this test set before opening the menu, so a reset goes back to what the
    // menu started with.
    EXPECT_EQ(DebugConfig::Instance()->FixedStageId(), 0);
}
