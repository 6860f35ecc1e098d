#include <gtest/gtest.h>

#include "engine/content/JsonRecord.h"
#include "game/data/GimmickMasterExtension.h"
#include "game/data/StageMasterExtension.h"

using namespace Tarn;

namespace {

// Stands in for the stage models' item: what the lookups build.
struct Item {
    Item(std::int32_t type, std::int32_t quantity, std::int32_t max) : type(type), quantity(quantity), max(max) {}
    std::int32_t type, quantity, max;
};

StageMaster::Param StageRow(std::int32_t id, std::int32_t t1 = 1, std::int32_t q1 = 10) {
    StageMaster::Param p;
    p.id = id;
    p.itemType1 = t1;
    p.itemQuantity1 = q1;
    return p;
}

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
    EXPECT_EQ(StageMasterExtension::GetParam(shuffled, 1), &shuffled.param[2]);
    EXPECT_EQ(StageMasterExtension::GetParam(shuffled, 11)->id, 7);  // last row, not the highest id

    StageMaster duplicated;
    duplicated.param = {StageRow(2, 1, 5), StageRow(2, 1, 9)};
    EXPECT_EQ(StageMasterExtension::GetParam(duplicated, 2)->itemQuantity1, 5);

    EXPECT_EQ(StageMasterExtension::GetParam(StageMaster{}, 1), nullptr);
}

TEST(StageMasterExtension, GetItemsDropsTypeZeroAndBuildsNewItems) {
    StageMaster::Param row = StageRow(1, 1, 50);
    row.itemType3 = 2;
    row.itemQuantity3 = 10;
    row.itemQuantity2 = 99;  // ignored: its type is 0
    auto items = StageMasterExtension::GetItems<Item>(row);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->type, 1);
    EXPECT_EQ(items[0]->quantity, 0);
    EXPECT_EQ(items[0]->max, 50);
    EXPECT_EQ(items[1]->type, 2);
    EXPECT_EQ(items[1]->quantity, 0);
    EXPECT_EQ(items[1]->max, 10);
    EXPECT_NE(StageMasterExtension::GetItems<Item>(row)[0], items[0]);
}

TEST(GimmickMasterExtension, InitialRowsAreTheFirstOfEachGimmick) {
    GimmickMaster t;
    t.param = {GimmickRow(2, 1, 1), GimmickRow(1, 1, 0), GimmickRow(2, 1, 0), GimmickRow(2, 2, 0),
               GimmickRow(1, 1, 1), GimmickRow(2, 1, 2)};
    auto init = GimmickMasterExtension::GetInitializeParams(t);
    ASSERT_EQ(init.size(), 3u);
    EXPECT_EQ(init[0], &t.param[0]);  // money 1 starts at level 1: it is listed first with level 1
    EXPECT_EQ(init[0]->level, 1);
    EXPECT_EQ(init[1], &t.param[1]);
    EXPECT_EQ(init[2], &t.param[3]);
}

TEST(GimmickMasterExtension, GetParamFallsBackToTheLastRowOfTheType) {
    GimmickMaster t;
    t.param = {GimmickRow(1, 1, 0), GimmickRow(2, 1, 0), GimmickRow(2, 1, 1), GimmickRow(2, 2, 0),
               GimmickRow(1, 1, 1), GimmickRow(2, 1, 1)};
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 2, 1, 1), &t.param[2]);  // the first match
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 2, 1, 7), &t.param[5]);  // past the last level
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 2, 9, 0), &t.param[5]);  // whatever its id
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 1, 1, 5), &t.param[4]);
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, 3, 1, 0), nullptr);

    enum class Kind : std::int32_t { Goal = 1, Money = 2 };
    EXPECT_EQ(GimmickMasterExtension::GetParam(t, Kind::Money, 2, 0), &t.param[3]);

    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, 2, 1), 1);
    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, 2, 2), 0);
    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, Kind::Goal, 1), 1);
    EXPECT_EQ(GimmickMasterExtension::GetMaxLevel(t, 4, 1), 0);  // none listed
}

TEST(GimmickMasterExtension, ItemsAndProduce) {
    GimmickMaster::Param row = GimmickRow(2, 1, 1);
    row.itemType1 = 1;
    row.itemQuantity1 = 15;
    row.itemType2 = 2;
    row.itemQuantity2 = 3;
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
