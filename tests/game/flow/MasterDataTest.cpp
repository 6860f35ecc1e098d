/*
 * Checks the lookups over the stage and gimmick tables, and the refusal of bad values while a
 * table loads. The lookup tests build small tables in memory and often compare addresses inside
 * param, because the lookups return pointers to the table's own rows and not copies. The loading
 * test takes the longer path: it writes JSON to a temporary content folder, loads it through the
 * engine's assets and searches the error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/StageMasterExtension.h"

using namespace Tarn;

namespace {

// Stands in for the stage models' item: what the lookups build.
struct Item {
    // The lookups construct their items with these three arguments in this order: quantity starts
    // at 0 and the table's quantity becomes max. A row with type 1 and quantity 50 gives Item(1,
    // 0, 50).
    Item(std::int32_t type, std::int32_t quantity, std::int32_t max) : type(type), quantity(quantity), max(max) {}
    std::int32_t type, quantity, max;
};

// Fills only the first item slot; the others keep type 0, which GetItems skips.
StageMaster::Param StageRow(std::int32_t id, std::int32_t t1 = 1, std::int32_t q1 = 10) {
    StageMaster::Param p;
    p.id = id;
    p.itemType1 = t1;
    p.itemQuantity1 = q1;
    return p;
}

// Type 2, id 1, level 1 gets quantity 211. Rows with the same three keys get the same number, so
// tests with duplicate rows compare addresses instead.
GimmickMaster::Param GimmickRow(std::int32_t type, std::int32_t id, std::int32_t level) {
    GimmickMaster::Param p;
    p.type = type;
    p.id = id;
    p.level = level;
    p.itemQuantity1 = type * 100 + id * 10 + level;  // tells rows apart
    return p;
}

TEST(StageMasterExtension, FindsByIdAndFallsBackToTheLastRowInTableOrder) {
    StageMaster ordered;
    for (int id = 1; id <= 10; ++id) ordered.param.push_back(StageRow(id));
    EXPECT_EQ(StageMasterExtension::GetParam(ordered, 4)->id, 4);
    EXPECT_EQ(StageMasterExtension::GetParam(ordered, 11)->id, 10);
    EXPECT_EQ(StageMasterExtension::GetParam(ordered, 500)->id, 10);

    StageMaster shuffled;
    for (int id : {3, 10, 1, 7}) shuffled.param.push_back(StageRow(id));
    // Id 1 sits at index 2, so the lookup must go by id and not by position.
    EXPECT_EQ(StageMasterExtension::GetParam(shuffled, 1), &shuffled.param[2]);
    EXPECT_EQ(StageMasterExtension::GetParam(shuffled, 11)->id, 7);  // last row, not the highest id

    StageMaster duplicated;
    // With a repeated id the first row wins: 5, not 9.
    duplicated.param = {StageRow(2, 1, 5), StageRow(2, 1, 9)};
    EXPECT_EQ(StageMasterExtension::GetParam(duplicated, 2)->itemQuantity1, 5);

    // An empty table has no last row to fall back to, so callers must be ready for null.
    EXPECT_EQ(StageMasterExtension::GetParam(StageMaster{}, 1), nullptr);
}

TEST(StageMasterExtension, GetItemsDropsTypeZeroAndBuildsNewItems) {
    StageMaster::Param row = StageRow(1, 1, 50);
    row.itemType3 = 2;
    row.itemQuantity3 = 10;
    row.itemQuantity2 = 99;  // ignored: its type is 0
    // Slot 2 is dropped without leaving a gap, so slot 3 becomes items[1].
    auto items = StageMasterExtension::GetItems<Item>(row);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->type, 1);
    EXPECT_EQ(items[0]->quantity, 0);
    EXPECT_EQ(items[0]->max, 50);
    EXPECT_EQ(items[1]->type, 2);
    EXPECT_EQ(items[1]->quantity, 0);
    EXPECT_EQ(items[1]->max, 10);
    // The first list is still alive here, so a freshly built item cannot have the same address by
    // chance.
    EXPECT_NE(StageMasterExtension::GetItems<Item>(row)[0], items[0]);
}

TEST(GimmickMasterExtension, InitialRowsAreTheFirstOfEachGimmick) {
    GimmickMaster t;
    t.param = {GimmickRow(2, 1, 1), GimmickRow(1, 1, 0), GimmickRow(2, 1, 0), GimmickRow(2, 2, 0),
               GimmickRow(1, 1, 1), GimmickRow(2, 1, 2)};
    // A gimmick is known by type and id together, and the result keeps table order. Rows 0, 1 and
    // 3 are the first of (2,1), (1,1) and (2,2); the other three repeat a pair already seen,
    // whatever their level.
    auto init = GimmickMasterExtension::GetInitializeParams(t);
    ASSERT_EQ(init.size(), 3u);
    EXPECT_EQ(init[0], &t.param[0]);  // money 1 starts at level 1: it is listed first with level 1
    EXPECT_EQ(init[0]->level, 1);
    EXPECT_EQ(init[1], &t.param[1]);
    EXPECT_EQ(init[2], &t.param[3]);
}

TEST(GimmickMasterExtension, GetParamFallsBackToTheLastRowOfTheType) {
    GimmickMaster t;
    // Level 1 of gimmick (2,1) is listed twice, at index 2 and index 5. That separates the two
    // rules: an exact match gives index 2, while a miss within type 2 falls back to index 5.
    t.param = {GimmickRow(1, 1, 0), GimmickRow(2, 1, 0), GimmickRow(2, 1, 1), GimmickRow(2, 2, 0),
               GimmickRow(1, 1, 1), GimmickRow(2, 1, 1)};
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 2, 1, 1), &t.param[2]);  // the first match
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 2, 1, 7), &t.param[5]);  // past the last level
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 2, 9, 0), &t.param[5]);  // whatever its id
    // The fallback stays within the type: index 4 is the last row of type 1, though the table ends
    // with a row of type 2.
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 1, 1, 5), &t.param[4]);
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 3, 1, 0), nullptr);

    // A locally declared enum shows that the lookups take an enum by its underlying number: Money
    // finds the rows of type 2.
    enum class Kind : std::int32_t { Goal = 1, Money = 2 };
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, Kind::Money, 2, 0), &t.param[3]);

    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, 2, 1), 1);
    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, 2, 2), 0);
    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, Kind::Goal, 1), 1);
    // 0 is also the answer for a gimmick whose only level is 0, so it does not prove that a row
    // exists.
    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, 4, 1), 0);  // none listed
}

TEST(GimmickMasterExtension, ItemsAndProduce) {
    GimmickMaster::Param row = GimmickRow(2, 1, 1);
    row.itemType1 = 1;
    row.itemQuantity1 = 15;
    row.itemType2 = 2;
    row.itemQuantity2 = 3;
    // The produce type is still 0 here, which means the gimmick produces nothing.
    EXPECT_EQ(GimmickMasterExtension::GetProduceItem<Item>(row), nullptr);
    row.produceItemType = 1;
    row.produceItemMax = 20;
    auto produce = GimmickMasterExtension::GetProduceItem<Item>(row);
    ASSERT_NE(produce, nullptr);
    EXPECT_EQ(produce->type, 1);
    EXPECT_EQ(produce->quantity, 0);
    EXPECT_EQ(produce->max, 20);
    auto items = GimmickMasterExtension::GetItems<Item>(row);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->max, 3);
}

TEST(MasterRows, SetDataCopiesEveryField) {
    GimmickMaster::Param source;
    int n = 1;
    // Numbering the fields 1, 2, 3 and so on gives each its own value, so a field that is skipped
    // or swapped in the copy changes the JSON. The cast is there because the fields differ in
    // type.
    Engine::ForEachField(source, [&](const char*, auto& field) { field = static_cast<std::decay_t<decltype(field)>>(n++); });
    GimmickMaster::Param copy;
    copy.SetData(source);
    EXPECT_EQ(Engine::ToJson(copy), Engine::ToJson(source));

    StageMaster::Param stageSource;
    n = 1;
    Engine::ForEachField(stageSource, [&](const char*, auto& field) { field = n++; });
    StageMaster::Param stageCopy;
    stageCopy.SetData(stageSource);
    EXPECT_EQ(Engine::ToJson(stageCopy), Engine::ToJson(stageSource));
}

}  // namespace

namespace {

// Loads one table from a content folder of its own; the error text, or "" when it loaded.
template <class Table>
std::string LoadTable(const std::string& json) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto root = std::filesystem::temp_directory_path() / ("tarn-master-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "MasterData");
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(root / "MasterData" / "Table.json") << json;
    Engine::Runtime rt;
    Engine::Content::Install(rt, root.string());
    std::string error;
    auto table = Engine::Assets::LoadFile<Table>("MasterData/Table.json", error);
    std::filesystem::remove_all(root);
    return table ? "" : error;
}

std::string Row(const std::string& changed) {
    std::string row = R"({"type": 2, "id": 1, "level": 0, "unlockStage": 1, "conditionType": 0, "conditionParam1": 0,
        "conditionParam2": 0, "conditionParam3": 0, "produceItemType": 1, "produceItemMax": 20, "speed": 1.0,
        "itemType1": 1, "itemQuantity1": 10, "itemType2": 0, "itemQuantity2": 0, "itemType3": 0, "itemQuantity3": 0)";
    // Changed fields go after the full set, so a change to id leaves that key in the object twice.
    // An empty change adds no comma, which would break the JSON.
    return row + (changed.empty() ? "" : ", ") + changed + "}";
}

}  // namespace

// Values no row may hold are refused when the table loads, naming the row and the field.
TEST(MasterTables, ValuesTheTablesNeverAllowAreRefusedWhenTheyLoad) {
    struct Case {
        std::string table;  // "gimmick" or "stage"
        std::string json;
        std::string inError;  // "" for a table that loads
    };
    const std::string good = Row("");
    // The row under test always comes second, after a valid one, so the errors must name param[1]
    // and not just the first row.
    auto gimmick = [&](const std::string& second) { return R"({"param": [)" + good + ", " + second + "]}"; };
    auto stage = [](const std::string& row) { return R"({"param": [{"id": 1, "itemType1": 1, "itemQuantity1": 5}, )" + row + "]}"; };
    const std::vector<Case> cases = {
        {"gimmick", gimmick(Row(R"("id": 2)")), ""},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "level": 0, "itemType1": 7})"), "param[1].itemType1: 7 is not an item type"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "level": 0, "itemQuantity1": -5})"), "param[1].itemQuantity1: -5 is negative"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "itemType3": 2, "itemQuantity3": -1})"), "param[1].itemQuantity3"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "produceItemType": 3})"), "param[1].produceItemType: 3 is not an item type"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "produceItemMax": -20})"), "param[1].produceItemMax: -20 is negative"},
        {"gimmick", gimmick(R"({"type": 9, "id": 2})"), "param[1].type: 9 is not a gimmick type"},
        {"gimmick", gimmick(R"({"type": 0, "id": 2})"), "param[1].type: 0 is not a gimmick type"},
        {"gimmick", gimmick(R"({"type": 1, "id": 1})"), "param[1].type: 1 is the goal"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "conditionType": 5})"), "param[1].conditionType: 5 is not a condition type"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "level": -1})"), "param[1].level: -1 is negative"},
        {"gimmick", gimmick(R"({"type": 2, "id": 2, "speed": -0.5})"), "param[1].speed: -0.5 is negative"},
        {"stage", stage(R"({"id": 2, "itemType1": 1, "itemQuantity1": 80})"), ""},
        {"stage", stage(R"({"id": 2, "itemType2": 4, "itemQuantity2": 3})"), "param[1].itemType2: 4 is not an item type"},
        {"stage", stage(R"({"id": 2, "itemType1": 1, "itemQuantity1": -80})"), "param[1].itemQuantity1: -80 is negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error = c.table == "gimmick" ? LoadTable<GimmickMaster>(c.json) : LoadTable<StageMaster>(c.json);
        if (c.inError.empty()) {
            EXPECT_EQ(error, "");
        } else {
            // Searches for a part of the message, so a case may give only the row and field, as
            // the one for itemQuantity3 does.
            EXPECT_NE(error.find(c.inError), std::string::npos) << error;
            EXPECT_NE(error.find("Table.json"), std::string::npos) << "and the file: " << error;
        }
    }
}
