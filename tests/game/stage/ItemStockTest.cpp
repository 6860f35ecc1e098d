/*
 * Tests piles of items from the slot layout up to items changing hands in a running scene. A
 * generator turns counts and the item size into slot positions, a pile puts its item objects into
 * those slots, and a stock model keeps the matching counts. Removing an item empties its slot but
 * does not move the object, which stays under the old pile until another one accepts it. Waits,
 * flights and contacts advance only with Step, so calls made without a step between them happen at
 * the same game time.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/Time.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/ItemStockPositionGenerator.h"
#include "tarn/tests/game/stage/PlayerFixture.h"

using namespace Tarn;
using namespace PlayerTest;
using Engine::Vector3;

namespace {

// Adds helpers for building layouts and comparing slots to the player fixture, which supplies the
// configuration, the piles and the player.
class ItemStock : public PlayerFixture {
protected:
    // Fields are set from JSON by name, and the default "{}" leaves the generator's own values. A
    // bad field fails the test but still returns the generator, so the caller never gets null for
    // that reason.
    template <class G>
    G* Generator(const std::string& fields = "{}") {
        auto* g = Engine::GameObject::Create("Layout")->AddComponent<G>();
        std::string error;
        EXPECT_TRUE(Engine::ComponentRegistry::Instance().ApplyFields(*g, nlohmann::json::parse(fields), error)) << error;
        return g;
    }
    // The order of the slots is compared too, because it is the order in which a pile fills. The
    // size check leaves only this helper when it fails, keeping the loop from reading past the
    // shorter list; the calling test goes on.
    void ExpectPositions(const std::vector<Vector3>& got, const std::vector<Vector3>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << what << " slot " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << " slot " << i;
            EXPECT_NEAR(got[i].z, want[i].z, 1e-5) << what << " slot " << i;
        }
    }
    // Copies the slots as raw pointers, with null for an empty one. A copy taken early still tells
    // which item stood where after the pile has changed.
    std::vector<ItemController*> Items(const ItemStockController& pile) {
        std::vector<ItemController*> out;
        for (auto& slot : pile.StockItemList()) out.push_back(slot.Get());
        return out;
    }
};

}  // namespace

TEST_F(ItemStock, LayoutsPlaceSlotsInTheirOrder) {
    SetConfig(R"({"Item": {"ItemSize": [1, 0.5, 1]}})");
    // Y runs fastest, then X, then Z, so one column is filled before the next begins. Two columns
    // are centred at -0.5 and 0.5, and each layer rises by the item height of 0.5.
    ExpectPositions(Generator<ItemStockPositionGeneratorGridYXZ>(R"({"XCount": 2, "YCount": 3, "ZCount": 1})")->Create(),
                    {{-0.5f, 0, 0}, {-0.5f, 0.5f, 0}, {-0.5f, 1, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 1, 0}},
                    "grid 2 x 3 x 1");
    // With isXPositive off, X starts at its high end, 0.5; with isZPositive on, Z starts at its
    // low end, -0.5.
    ExpectPositions(Generator<ItemStockPositionGeneratorGridYXZ>(
                        R"({"XCount": 2, "YCount": 1, "ZCount": 2, "isXPositive": false, "isZPositive": true})")
                        ->Create(),
                    {{0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, "grid, mirrored axes");
    // The default 30 slots are three columns of ten along Z. Slot 9 tops the first at 9 * 0.5 =
    // 4.5, and slot 29 tops the last.
    const auto defaults = Generator<ItemStockPositionGeneratorGridYXZ>()->Create();
    ASSERT_EQ(defaults.size(), 30u);
    EXPECT_EQ(defaults[0], Vector3(0, 0, 1)) << "the first column stands at +z";
    EXPECT_EQ(defaults[9], Vector3(0, 4.5f, 1));
    EXPECT_EQ(defaults[29], Vector3(0, 4.5f, -1));

    SetConfig(R"({"Item": {"ItemSize": [1, 1, 1]}})");
    // Each row has one item less than the row below and is centred over it: 3 + 2 + 1 = 6 slots.
    ExpectPositions(Generator<ItemStockPositionGeneratorMounten>(R"({"yCount": 3})")->Create(),
                    {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0, 2, 0}}, "heap of 3");
    // The default heap starts with a row of five, 5 + 4 + 3 + 2 + 1 = 15; SetIntParam(4) changes
    // that to 4 + 3 + 2 + 1 = 10.
    auto* heap = Generator<ItemStockPositionGeneratorMounten>();
    EXPECT_EQ(heap->Create().size(), 15u);
    heap->SetIntParam(4);
    EXPECT_EQ(heap->Create().size(), 10u);

    // Slots come in groups of five that take two layers each. Slot 7 is 7 / 5 = group 1, place 2,
    // at height 2; slot 99 is group 19, place 4, in the upper layer at 19 * 2 + 1 = 39.
    const auto fives = Generator<ItemStockPositionGeneratorMountenFixed5>()->Create();
    ASSERT_EQ(fives.size(), 100u);
    EXPECT_EQ(fives[7], Vector3(-1, 2, 0)) << "group 1, place 2";
    EXPECT_EQ(fives[4], Vector3(-0.5f, 1, 0));
    EXPECT_EQ(fives[99], Vector3(-0.5f, 39, 0));

    // The companion's stack takes its counts from the debug configuration when that is on.
    auto* debugGrid = Generator<ItemStockPositionGeneratorGridYXZ>(R"({"isUseDebugParam": true})");
    debug->SetCompanionItemStockX(2);
    debug->SetCompanionItemStockY(2);
    debug->SetCompanionItemStockZ(2);
    EXPECT_EQ(debugGrid->Create().size(), 30u) << "debug values count only while the debug configuration is on";
    debug->SetIsOn(true);
    basic->SetIsDebugMode(true);
    EXPECT_EQ(debugGrid->Create().size(), 8u);
    EXPECT_EQ(debugGrid->XCount(), 2);
}

TEST_F(ItemStock, AnOutgrownLayoutContinuesWithCopiesStackedOnTop) {
    SetConfig(R"({"Item": {"ItemSize": [1, 1, 1]}})");
    auto* pile = MakePile(R"({"type": "ItemStockPositionGeneratorMounten"})");
    pile->Initialize(StageStock(), false);
    ASSERT_EQ(pile->Positions().size(), 15u);
    // The 16th item does not fit into 15 slots, so the whole heap is repeated above itself,
    // starting at height 4 + 1 = 5. The next 15 items make 31 and call for a third copy, which
    // starts at 9 + 1 = 10.
    pile->Add(ItemModel(kBill, 16, kUnlimited), true);
    ASSERT_EQ(pile->Positions().size(), 30u);
    EXPECT_EQ(pile->Positions()[15], Vector3(-2, 5, 0)) << "old top 4, plus one item height";
    EXPECT_EQ(pile->Positions()[29], Vector3(0, 9, 0));
    pile->Add(ItemModel(kBill, 15, kUnlimited), true);
    ASSERT_EQ(pile->Positions().size(), 45u);
    EXPECT_EQ(pile->Positions()[30], Vector3(-2, 10, 0));
    EXPECT_EQ(pile->StockItemList()[30]->transform()->localPosition(), Vector3(-2, 10, 0))
        << "created items stand in their slots at once";
    EXPECT_EQ(pile->Model()->Quantity(), 31);
}

TEST_F(ItemStock, CreatingItemsStopsAtCapacityAndNeedsAnItemTemplate) {
    auto* pile = MakePile(Grid(1, 10, 1));
    pile->Initialize(StageStock(4), false);
    // Ten are asked for but the stock holds four; the other six are not created, so objects and
    // count stay equal.
    pile->Add(ItemModel(kGold, 10, kUnlimited), false);
    EXPECT_EQ(pile->Model()->Quantity(), 4);
    ASSERT_EQ(pile->StockItemList().size(), 4u);
    for (auto& item : pile->StockItemList()) {
        EXPECT_EQ(item->Model()->Type(), kGold);
        EXPECT_EQ(item->Model()->Max(), kUnlimited);
        EXPECT_FALSE(item->Collider()->enabled()) << "items lying in a pile cannot be touched";
        EXPECT_EQ(item->transform()->parent(), pile->Transform());
    }
    EXPECT_FALSE(pile->IsWait()) << "creating items does not pace the pile";
    Step(2);
    EXPECT_EQ(Playing("gold"), 0) << "only the player's stack plays pick-up sounds";

    auto* other = MakePile(Grid(1, 10, 1));
    other->Initialize(StageStock(), false);
    // The console level is shared by the whole program, so it is saved here and put back after the
    // call to keep later log output visible.
    Engine::LogLevel console = Engine::Log::ConsoleLevel();
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    other->Add(ItemModel(7, 3, kUnlimited), false);
    Engine::Log::SetConsoleLevel(console);
    EXPECT_TRUE(other->StockItemList().empty()) << "a type without an item template makes nothing";
    EXPECT_EQ(other->Model()->Quantity(), 0);
}

TEST_F(ItemStock, ReleasingLeavesAGapThatAlignmentClosesInOrder) {
    auto* pile = MakePile(Grid(1, 10, 1));
    pile->Initialize(StageStock(), false);
    pile->Add(ItemModel(kBill, 3, kUnlimited), false);
    pile->Add(ItemModel(kGold, 2, kUnlimited), false);
    pile->Add(ItemModel(kBill, 1, kUnlimited), false);
    // Taken before the first removal, since the pile's slots no longer show the removed items
    // afterwards.
    const auto before = Items(*pile);  // b b b g g b

    // The bill in slot 5 lies higher but is not of a listed type, so the gold in slot 4 is taken.
    EXPECT_EQ(pile->Remove({kGold}), before[4]) << "the topmost item of a listed type";
    EXPECT_EQ(before[4]->transform()->parent(), pile->Transform()) << "the caller moves it on";
    EXPECT_EQ(pile->Model()->Get(kGold)->Quantity(), 1);
    EXPECT_EQ(pile->Remove({7}), nullptr);
    EXPECT_EQ(pile->StockItemList()[4].Get(), nullptr);
    EXPECT_EQ(pile->GetEmptyIndex(), 4) << "the gap is the next slot";

    // Without a list of types the topmost item goes, whatever it is. Alignment then leaves a list
    // of just the four remaining items, without empty entries.
    EXPECT_EQ(pile->Remove(), before[5]);
    pile->DoAlignment();
    EXPECT_EQ(Items(*pile), (std::vector<ItemController*>{before[0], before[1], before[2], before[3]}));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pile->StockItemList()[i]->transform()->localPosition(), pile->Positions()[i]) << i;
    EXPECT_EQ(pile->Model()->Quantity(), 4);
    EXPECT_EQ(pile->GetEmptyIndex(), 4);
}

TEST_F(ItemStock, NormalModeTakesOneItemPerDelayAndFliesItHome) {
    auto* source = MakePile(Grid(1, 10, 1), {5, 0, 0});
    source->Initialize(StageStock(), false);
    source->Add(ItemModel(kBill, 3, kUnlimited), false);
    auto* stack = MakePile(Grid(1, 10, 1));
    auto stackModel = std::make_shared<ItemStockModel>(false);
    stackModel->SetMax(2);
    stack->Initialize(stackModel, false);

    ItemController* a = source->Remove();
    ItemController* b = source->Remove();
    // False selects the paced mode, in which an accepted item starts a wait and the next one is
    // refused until it ends. The result must be checked, because a refused item is still the
    // caller's to place.
    ASSERT_TRUE(stack->Add(a, false));
    EXPECT_EQ(a->transform()->parent(), stack->Transform());
    EXPECT_NEAR(a->transform()->position().x, 5, 1e-5) << "the item keeps its world place and flies from there";
    EXPECT_FALSE(stack->Add(b, false)) << "waiting between two items";
    EXPECT_EQ(b->transform()->parent(), source->Transform()) << "a refused item stays where it was";

    // The flight ends exactly in the slot after MoveDuration, and the wait after MoveDelay.
    a->transform()->SetLocalRotation(Engine::Euler(0, 90, 0));
    // The item was turned by 90 degrees just before, so the identity rotation expected at the end
    // shows that landing also straightens it.
    a->MoveTo(stack->Positions()[0], 0.25f);
    int frames = 0;
    // The limit of 100 keeps the test from hanging if the wait never ends.
    while (stack->IsWait() && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "0.1 s counted from the frame after the item was taken";
    EXPECT_TRUE(a->IsMoving());
    // The 6 steps of waiting and these 9 make 15, which is 0.25 s at 60 steps per second, so the
    // flight outlasts the wait.
    Step(9);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(a->transform()->localPosition(), stack->Positions()[0]);
    EXPECT_EQ(a->transform()->localRotation(), Engine::Quaternion(1, 0, 0, 0));

    ASSERT_TRUE(stack->Add(b, false));
    // Ten steps are longer than the wait of 6, which leaves the capacity of 2 as the reason for
    // refusing the third item.
    Step(10);
    ItemController* c = source->Remove();
    EXPECT_FALSE(stack->Add(c, false)) << "the stack is full";
    EXPECT_EQ(stackModel->Quantity(), 2);
}

TEST_F(ItemStock, DropModeTakesItemsAsTheyComeAndThePickEmptiesTheirSlot) {
    auto* produce = MakePile(Grid(1, 10, 1));
    produce->Initialize(StageStock(), false);
    auto* source = MakePile(Grid(1, 10, 1), {20, 0, 0});
    source->Initialize(StageStock(), false);
    source->Add(ItemModel(kBill, 3, kUnlimited), false);
    // No step lies between these calls, so the paced mode would refuse the second item; passing
    // true takes all three at once.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(produce->Add(source->Remove(), true)) << i;
    EXPECT_EQ(produce->Model()->Quantity(), 3);
    Step(30);

    // An item that can be touched again is picked up by the player walking over it.
    ItemController* middle = produce->StockItemList()[1].Get();
    // The player starts far away, so that contact begins only when it is moved onto the item.
    PlayerController* player = MakePlayer({-30, 0, 0});
    // Items lying in a pile have their collider switched off, so it must be enabled before the
    // player can touch this one.
    middle->Collider()->SetEnabled(true);
    player->transform()->SetPosition(middle->transform()->position());
    Step(10);
    EXPECT_EQ(player->Model()->ItemStock()->Quantity(), 1);
    EXPECT_EQ(middle->transform()->parent(), player->ItemStock()->Transform());
    EXPECT_EQ(produce->StockItemList()[1].Get(), nullptr) << "the picked item's slot is emptied";
    EXPECT_EQ(produce->Model()->Quantity(), 2);
    EXPECT_EQ(Playing("bill"), 1);
}

TEST_F(ItemStock, ACollectablePileHandsTheTopmostItemOncePerDelayUpToCapacity) {
    auto* pile = MakePile(Grid(1, 10, 3));
    pile->Initialize(StageStock(), true);
    pile->Add(ItemModel(kBill, 30, kUnlimited), true);
    const auto piled = Items(*pile);
    PlayerController* player = MakePlayer({0, 0, 0});
    const auto& carried = player->Model()->ItemStock();

    std::vector<double> takenAt;
    for (int f = 0; f < 120; ++f) {
        // Read before the step, so that the difference shows what this one frame transferred.
        const int before = carried->Quantity();
        Step();
        if (carried->Quantity() > before) takenAt.push_back(Engine::Time::timeAsDouble());
        EXPECT_LE(carried->Quantity() - before, 1) << "at most one item per frame";
    }
    ASSERT_EQ(takenAt.size(), 5u) << "MaxItemStock";
    for (std::size_t i = 1; i < takenAt.size(); ++i) {
        EXPECT_GE(takenAt[i] - takenAt[i - 1], 0.1 - 1e-4) << "one item per MoveDelay";
        // A transfer can happen only in a contact step after the delay has run out, so the gap may
        // exceed 0.1 s by 0.02 s plus one frame.
        EXPECT_LE(takenAt[i] - takenAt[i - 1], 0.1 + 0.02 + kDt + 1e-4) << "the next contact step takes the next";
    }
    EXPECT_EQ(pile->Model()->Quantity(), 25);
    EXPECT_EQ(Playing("bill"), 5) << "each transfer plays the pick-up sound";
    // The order turns around: the item from slot 29 lands at the bottom of the player's stack and
    // the one from slot 25 in its slot 4. The emptied slots stay in the pile's list.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pile->StockItemList()[29 - i].Get(), nullptr);
        EXPECT_EQ(player->ItemStock()->StockItemList()[i].Get(), piled[29 - i]) << "topmost first";
        EXPECT_EQ(piled[29 - i]->transform()->localPosition(), player->ItemStock()->Positions()[i]) << "landed";
    }

    // Paying one item makes room for exactly one more.
    auto want = ItemImportModel({std::make_shared<ItemModel>(kBill, 0, 3)}, nullptr, false);
    // Paying brings the player from 5 to 4. It still stands on the pile, so one item follows
    // without any movement, 25 becomes 24, and the full stack then stops the transfer.
    ASSERT_NE(player->ImportItem(want), nullptr);
    Step(60);
    EXPECT_EQ(carried->Quantity(), 5);
    EXPECT_EQ(pile->Model()->Quantity(), 24);
}
