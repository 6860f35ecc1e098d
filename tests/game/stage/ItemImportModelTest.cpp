/*
 * Checks the bookkeeping of an import point without a scene: which items it accepts, when it
 * counts as completed, and what a following import inherits. Items are fed one at a time through
 * Add, whose result tells whether the item was counted. Being full and being completed are
 * separate states, since inherited amounts can fill an import without completing it.
 */
#include <gtest/gtest.h>

#include "tarn/game/stage/ItemImportModel.h"

using namespace Tarn;

namespace {

// Each pair is a type and its wanted amount; the counts start at 0.
std::vector<std::shared_ptr<ItemModel>> Wants(std::initializer_list<std::pair<int, int>> pairs) {
    std::vector<std::shared_ptr<ItemModel>> items;
    for (auto [type, max] : pairs) items.push_back(std::make_shared<ItemModel>(type, 0, max));
    return items;
}

const ItemModel kBill(1, 1, 1);
const ItemModel kGold(2, 1, 1);

TEST(ItemImportModel, CompletesWhenEveryCountIsFullAndThenTakesNoMore) {
    ItemImportModel import(Wants({{1, 2}, {2, 1}}), nullptr, false);
    EXPECT_FALSE(import.IsInfinite());
    EXPECT_FALSE(import.Add(ItemModel(7, 1, 1)));  // not wanted
    EXPECT_TRUE(import.Add(kBill));
    EXPECT_TRUE(import.Add(kGold));
    EXPECT_FALSE(import.IsCompleted());
    EXPECT_FALSE(import.CheckIsMax());
    EXPECT_FALSE(import.Add(kGold));  // that count is full
    EXPECT_EQ(import.Items()[1]->Quantity(), 1);
    EXPECT_TRUE(import.Add(kBill));
    EXPECT_TRUE(import.IsCompleted());
    EXPECT_TRUE(import.CheckIsMax());
    EXPECT_FALSE(import.Add(kBill));
    EXPECT_TRUE(import.IsCompleted());

    import.Clear();
    // Clear resets the completed state along with the counts, so the same import can be paid
    // again.
    EXPECT_FALSE(import.IsCompleted());
    for (const auto& item : import.Items()) EXPECT_EQ(item->Quantity(), 0);
    EXPECT_TRUE(import.Add(kBill));
}

TEST(ItemImportModel, AnInfiniteImportStaysCompleteAndCountsNothingMore) {
    ItemImportModel goal(Wants({{1, 1}}), nullptr, true);
    EXPECT_TRUE(goal.IsInfinite());
    EXPECT_TRUE(goal.Add(kBill));
    EXPECT_TRUE(goal.IsCompleted());
    EXPECT_FALSE(goal.Add(kBill));  // paid and not counted
    EXPECT_TRUE(goal.IsCompleted());
    EXPECT_EQ(goal.Items()[0]->Quantity(), 1);
}

TEST(ItemImportModel, TakesOverDeliveredAmountsClampedAndTheStopFlag) {
    ItemImportModel prev(Wants({{1, 10}, {2, 4}}), nullptr, false);
    // 7 of 10 bills and 1 of 4 gold leave the earlier import unfinished, with both amounts there
    // to be taken over.
    for (int i = 0; i < 7; ++i) prev.Add(kBill);
    prev.Add(kGold);
    prev.SetStop(true);
    prev.SetIsInPlayer(true);

    // The types are listed in another order than before, so the amounts must be matched by type
    // and not by position.
    ItemImportModel next(Wants({{2, 5}, {1, 5}, {3, 2}}), &prev, false);
    EXPECT_EQ(next.Items()[0]->Quantity(), 1);
    EXPECT_EQ(next.Items()[1]->Quantity(), 5);  // 7 delivered, 5 wanted now
    EXPECT_EQ(next.Items()[2]->Quantity(), 0);  // a type the previous import did not want
    EXPECT_TRUE(next.IsStop());
    EXPECT_FALSE(next.IsInPlayer());  // the contact state belongs to the point, not the model
    EXPECT_FALSE(next.IsCompleted());

    // Full from the start but not completed: the item that arrives completes it.
    ItemImportModel full(Wants({{1, 3}}), &prev, false);
    EXPECT_TRUE(full.CheckIsMax());
    EXPECT_FALSE(full.IsCompleted());

    // Only the clamped 5 is passed on, although the first import had received 7: what a smaller
    // import cuts off does not come back in a later, larger one.
    ItemImportModel resumed(Wants({{1, 10}}), &next, false);
    EXPECT_EQ(resumed.Items()[0]->Quantity(), 5);
}

}  // namespace
