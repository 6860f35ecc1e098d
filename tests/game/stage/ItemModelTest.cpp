/*
 * Checks the counting rules of single items, of piles of items and of the player's carried stock.
 * An item clamps its own count, while a pile holds one slot per type and refuses items by its
 * overall capacity only. The player tests build on this: new slots come from what a gimmick
 * produces, but all types share one carrying limit.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/stage/ItemModel.h"
#include "tarn/game/stage/ItemStockModel.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/tests/game/stage/ModelFixture.h"

using namespace Tarn;
using namespace ModelTest;

namespace {

// Serves as the capacity of a pile without a limit and as the edge where a plain addition would
// overflow.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

TEST(ItemModel, CountsStayWithinZeroAndMax) {
    struct Case {
        const char* what;
        std::int32_t quantity, max;
        // A lambda without captures converts to this plain function pointer, so every row carries
        // its own single change.
        void (*change)(ItemModel&);
        std::int32_t expected;
    };
    const Case cases[] = {
        {"Add stops at Max", 8, 10, [](ItemModel& m) { m.Add(5); }, 10},
        {"Consume stops at 0", 2, 10, [](ItemModel& m) { m.Consume(5); }, 0},
        {"SetQuantity above Max", 0, 10, [](ItemModel& m) { m.SetQuantity(11); }, 10},
        {"SetQuantity below 0", 5, 10, [](ItemModel& m) { m.SetQuantity(-1); }, 0},
        {"Add at the int32 limit does not wrap", kIntMax - 1, kIntMax, [](ItemModel& m) { m.Add(kIntMax); }, kIntMax},
        {"SetMax leaves the count", 9, 10, [](ItemModel& m) { m.SetMax(4); }, 9},
    };
    for (const Case& c : cases) {
        ItemModel item(1, c.quantity, c.max);
        c.change(item);
        EXPECT_EQ(item.Quantity(), c.expected) << c.what;
    }

    ItemModel over(1, 12, 10);  // stored as given
    EXPECT_EQ(over.Quantity(), 12);
    // Full means exactly at Max: 12 of 10 does not count as full, and the addable amount goes
    // negative, 10 - 12 = -2. Code that tests only IsMax would not notice such an overfilled item.
    EXPECT_FALSE(over.IsMax());
    EXPECT_EQ(over.AddableQuantity(), -2);

    ItemModel item(2, 0, 3);
    EXPECT_TRUE(item.IsEmpty());
    item.Add(3);
    EXPECT_TRUE(item.IsMax());
    EXPECT_EQ(item.AddableQuantity(), 0);
    EXPECT_TRUE(item.IsMatchTypes({1, 2}));
    EXPECT_FALSE(item.IsMatchTypes({1, 7}));
    EXPECT_FALSE(item.IsMatchTypes({}));
}

TEST(ItemStockModel, AddMakesAMissingSlotAndOnlyTheOverallCapacityRefuses) {
    ItemStockModel stock(false);
    EXPECT_EQ(stock.Max(), kIntMax);
    EXPECT_TRUE(stock.Add(7));
    auto seven = stock.Get(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->Quantity(), 1);
    // A slot made by Add gets a capacity of 10 even though the pile itself has no limit.
    EXPECT_EQ(seven->Max(), 10);

    // The slot is full, but the pile is not: the item is accepted and not counted.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(stock.Add(7));
    EXPECT_EQ(seven->Quantity(), 10);
    EXPECT_EQ(stock.Quantity(), 10);

    // 10 of type 7 leave room for one more item. The second item of type 1 is refused although its
    // own slot is far from full, because the total has reached 11.
    stock.SetMax(11);
    EXPECT_TRUE(stock.Add(1));
    EXPECT_TRUE(stock.IsMax());
    EXPECT_FALSE(stock.Add(1));
    EXPECT_EQ(stock.Quantity(), 11);

    stock.Remove(1);
    stock.Remove(1);  // never below 0
    stock.Remove(9);  // a type the pile does not hold
    // The slot stays in the list at count 0, which is why two entries remain below.
    EXPECT_EQ(stock.Get(1)->Quantity(), 0);
    EXPECT_EQ(stock.Quantity(), 10);
    ASSERT_EQ(stock.ItemList().size(), 2u);
    EXPECT_EQ(stock.ItemList()[0]->Type(), 7);  // arrival order
}

TEST(ItemStockModel, SetNewItemOfAKnownTypeReplacesOnlyTheCapacity) {
    ItemStockModel stock(false);
    stock.SetNewItem(nullptr);
    EXPECT_TRUE(stock.ItemList().empty());

    auto first = std::make_shared<ItemModel>(1, 0, 5);
    stock.SetNewItem(first);
    EXPECT_EQ(stock.Get(1), first);  // the item itself, not a copy
    for (int i = 0; i < 3; ++i) stock.Add(1);

    stock.SetNewItem(std::make_shared<ItemModel>(1, 4, 8));
    ASSERT_EQ(stock.ItemList().size(), 1u);
    // The first object stays in place and only its capacity changes from 5 to 8, so pointers
    // handed out earlier remain valid and see the new value. The count of 4 in the second object
    // is ignored.
    EXPECT_EQ(stock.Get(1), first);
    EXPECT_EQ(first->Quantity(), 3);
    EXPECT_EQ(first->Max(), 8);
    EXPECT_EQ(stock.Quantity(), 3);

    // A new item's count is not added to the pile's total until the next Add or Remove.
    stock.SetNewItem(std::make_shared<ItemModel>(2, 4, 8));
    EXPECT_EQ(stock.Quantity(), 3);
    stock.Add(2);
    // Add sums the slots anew: 3 of type 1, the 4 that type 2 came with, and the one just added
    // make 8.
    EXPECT_EQ(stock.Quantity(), 8);
}

class PlayerModelTest : public ModelFixture {};

TEST_F(PlayerModelTest, CarriesMaxItemStockOfAnyMixOnceGoldIsProduced) {
    PlayerModel player;
    // Refers to the player's own stock and not to a copy, so the checks below see every later
    // change.
    const auto& stock = *player.ItemStock();
    EXPECT_TRUE(stock.IsPlayer());
    ASSERT_EQ(stock.ItemList().size(), 1u);
    EXPECT_EQ(stock.ItemList()[0]->Type(), 1);
    EXPECT_EQ(stock.ItemList()[0]->Max(), 20);

    for (int i = 0; i < 20; ++i) EXPECT_TRUE(player.ItemStock()->Add(1)) << i;
    EXPECT_FALSE(player.ItemStock()->Add(1));

    // The level 0 row names no product and the level 1 row names type 2 with 20, so the slot can
    // appear only after Levelup.
    auto table = GimmickTable({
        {.type = 3, .id = 1, .level = 0, .t1 = 1, .q1 = 10},
        {.type = 3, .id = 1, .level = 1, .produceItemType = 2, .produceItemMax = 20},
    });
    GimmickModel gold(table, 1, GimmickType::Gold, 1, 0);
    player.SetStockItem(gold.ProduceItemType());  // builds nothing yet
    EXPECT_EQ(stock.ItemList().size(), 1u);

    gold.Levelup();
    player.SetStockItem(gold.ProduceItemType());
    ASSERT_EQ(stock.ItemList().size(), 2u);
    auto goldSlot = stock.Get(2);
    EXPECT_EQ(goldSlot->Quantity(), 0);
    EXPECT_EQ(goldSlot->Max(), 20);

    // Dropping 10 of 20 bills makes room for 10 gold. The next gold is refused with its slot at 10
    // of 20, since 10 + 10 already reaches the shared limit.
    for (int i = 0; i < 10; ++i) player.ItemStock()->Remove(1);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(player.ItemStock()->Add(2)) << i;
    EXPECT_FALSE(player.ItemStock()->Add(2));
    EXPECT_FALSE(player.ItemStock()->Add(1));
    EXPECT_EQ(stock.Quantity(), 20);

    // A type the player already carries is left alone, even after the capacity setting changed.
    SetGameConfig(R"({"Player": {"MaxItemStock": 40}})");
    player.SetStockItem(gold.ProduceItemType());
    EXPECT_EQ(stock.ItemList().size(), 2u);
    EXPECT_EQ(goldSlot->Max(), 20);
    EXPECT_EQ(goldSlot->Quantity(), 10);
}

}  // namespace
