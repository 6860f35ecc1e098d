/*
 * Steps the money gimmick's controller frame by frame and checks when it puts bills into the
 * model's stock and how the pile in the scene follows. Each test makes a model from a table,
 * builds the scene object by hand, joins the two with Initialize() and then advances the runtime.
 * Observed running machines reach the controller only through their models' speed offsets, so no
 * machine object is needed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/anim/AnimatorController.h"
#include "tarn/game/gimmicks/GimmickMoneyController.h"
#include "tarn/game/stage/ItemStockPositionGenerator.h"
#include "tarn/tests/game/gimmicks/GimmickFixture.h"

using namespace Tarn;
using namespace GimmickTest;
using ModelTest::GimmickTable;

namespace {

// Frames of a quarter second: their sums are exact, so "more than 2 seconds" is a frame count.
constexpr float kQuarter = 0.25f;

// Money() has to be called before Machine(), because a machine's model is built on the table that
// Money() added last.
class GimmickMoneyControllerTest : public GimmickFixture {
protected:
    // Level 1 makes a bill every 2 s into a pile of `pileMax`.
    std::shared_ptr<GimmickModel> Money(int level, int pileMax = 20) {
        auto table = GimmickTable({
            {.type = 2, .id = 1, .level = 0, .t1 = 1, .q1 = 10},
            {.type = 2, .id = 1, .level = 1, .produceItemType = 1, .produceItemMax = pileMax, .speed = 2.f},
            {.type = 4, .id = 1, .level = 0},
        });
        tables.push_back(table);
        return std::make_shared<GimmickModel>(table, 1, GimmickType::Money, 1, level);
    }
    // The offset is written straight into the model, standing for what a machine's controller
    // would report.
    std::shared_ptr<GimmickModel> Machine(float offset) {
        auto m = std::make_shared<GimmickModel>(tables.back(), 1, GimmickType::RunningMachine, 1, 0);
        m->SetSpeedOffset(offset);
        return m;
    }

    // Leaves Initialize() to the caller, so a test can still attach parts such as an animator
    // first. The parts hang under the root, so destroying the root takes them along.
    GimmickMoneyController* Build() {
        Engine::GameObject* root = Engine::GameObject::Create("Money");
        auto* money = root->AddComponent<GimmickMoneyController>();
        money->SetItemStock(MakePile(root->transform(), "Pile", {2, 0, 0}));
        Engine::GameObject* pop = Engine::GameObject::Create("Pop", root->transform());
        pop->transform()->SetLocalPosition({0, 1, 0});
        money->SetItemPopPoint(pop->transform());
        money->SetItemImport(MakeImportPoint({0, 0, -3}, root->transform()));
        return money;
    }

    // The frames (counted from 1) on which the pile's count went up, over `frames` frames.
    std::vector<int> ProducedOn(GimmickMoneyController* money, int frames) {
        std::vector<int> out;
        int last = money->Model()->ItemStock()->Quantity();
        for (int i = 1; i <= frames; ++i) {
            rt.Step(kQuarter);
            // Adds one entry per new item, so two items in the same frame would list that frame
            // twice instead of hiding one.
            for (int q = money->Model()->ItemStock()->Quantity(); last < q; ++last) out.push_back(i);
        }
        return out;
    }

    std::vector<std::shared_ptr<GimmickMaster>> tables;
};

TEST_F(GimmickMoneyControllerTest, BuildingStartsTheClockAndItemsComeOncePerInterval) {
    auto model = Money(0);
    GimmickMoneyController* money = Build();
    money->Initialize(model);
    EXPECT_EQ(money->ItemStock(), money->GetComponentInChildren<ItemStockController>());
    // Twenty quarters are 5 s, more than two intervals of level 1, and still nothing may appear at
    // level 0.
    EXPECT_TRUE(ProducedOn(money, 20).empty());
    EXPECT_EQ(money->Time(), 0.f) << "no time gathers before the gimmick is built";

    model->SetLevel(1);
    // More than 2.0 s is first reached on the 9th quarter (2.25 s), then the clock starts over.
    EXPECT_EQ(ProducedOn(money, 27), (std::vector<int>{9, 18, 27}));
    // Each bill drops onto the pile: it lands in its slot, under the pile.
    rt.StepFrames(2, kQuarter);
    ItemStockController* pile = money->ItemStock();
    ASSERT_EQ(pile->StockItemList().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ItemController* item = pile->StockItemList()[i].Get();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->transform()->parent(), pile->Transform());
        EXPECT_EQ(item->transform()->localPosition(), pile->Positions()[i]);
        EXPECT_EQ(item->Model()->Type(), 1);
    }
}

TEST_F(GimmickMoneyControllerTest, IntervalFollowsTheObservedMachinesAndTheDebugRate) {
    struct Case {
        std::vector<float> machineOffsets;
        bool debugOn;
        float rate;
        std::vector<int> frames;
    };
    // The clock must pass the interval, not just reach it. For 1.25 s, five quarters are exactly
    // equal and do not count, so the item comes on frame 6 (1.5 s); for 1.0 s it comes on frame 5
    // (1.25 s).
    const Case cases[] = {
        {{}, false, 0, {9, 18}},               // 2.0 s
        {{0.5f, 0.25f}, false, 0, {6, 12, 18}},  // 2.0 - 0.75 = 1.25 s
        {{}, true, 0.5f, {5, 10, 15}},         // halved: 1.0 s
        {{}, false, 0.5f, {9, 18}},            // the rate waits for the debug switch
    };
    for (const Case& c : cases) {
        debug->SetIsOn(c.debugOn);
        basic->SetIsDebugMode(c.debugOn);
        debug->SetMoneyProductionSpeedRate(c.rate);
        auto model = Money(1);
        GimmickModel::List machines;
        for (float offset : c.machineOffsets) machines.push_back(Machine(offset));
        model->SetObserveGimmick(machines);
        GimmickMoneyController* money = Build();
        money->Initialize(model);
        EXPECT_EQ(ProducedOn(money, 18), c.frames) << c.machineOffsets.size() << " machines, debug " << c.debugOn;
        float sum = 0;
        for (float o : c.machineOffsets) sum += o;
        // The observing model ends up with the sum of the machines' offsets, for instance 0.5 +
        // 0.25 = 0.75.
        EXPECT_FLOAT_EQ(model->SpeedOffset(), sum);
        // Removed at once, so this case's controller does not keep running during the next one.
        Engine::DestroyImmediate(money->gameObject());
    }
}

TEST_F(GimmickMoneyControllerTest, AFullPileMakesNothingAndKeepsResettingTheClock) {
    // Machines worth more than the interval: an item every frame while the pile has room.
    auto model = Money(1, 3);
    model->SetObserveGimmick({Machine(1.5f), Machine(1.f)});
    GimmickMoneyController* money = Build();
    money->Initialize(model);
    // The interval is 2 - 2.5, held at 0. Nothing comes on frame 1, then one bill per frame until
    // the pile holds its 3, and frames 5 and 6 add none.
    EXPECT_EQ(ProducedOn(money, 6), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(model->ProduceInterval(), 0.f);
    EXPECT_TRUE(model->ItemStock()->IsMax());
    // A full pile must not bank time; otherwise the stored seconds would release an item as soon
    // as room appeared.
    for (int i = 0; i < 4; ++i) {
        rt.Step(kQuarter);
        EXPECT_EQ(money->Time(), 0.f);
    }
    EXPECT_EQ(money->ItemStock()->StockItemList().size(), 3u);
}

TEST_F(GimmickMoneyControllerTest, WithoutObservedGimmicksTheOffsetIsLeftAloneAndTheMachineRunsOnceBuilt) {
    auto model = Money(0);
    // SetObserveGimmick() is not called here, so the 0.3 must survive the frames rather than be
    // overwritten by an empty sum of 0.
    model->SetSpeedOffset(0.3f);
    GimmickMoneyController* money = Build();
    auto* animator = money->gameObject()->AddComponent<Engine::Animator>();
    animator->SetController(std::make_shared<Engine::AnimatorController>());
    // Has to be set before Initialize(), which stops the animation of an unbuilt gimmick right
    // away, before any frame runs. The speed goes to 1 on the first frame after the level rises.
    money->SetAnime(animator);
    money->Initialize(model);
    EXPECT_EQ(animator->speed(), 0.f);
    rt.StepFrames(3, kFrame);
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 0.3f);
    model->SetLevel(1);
    rt.Step(kFrame);
    EXPECT_EQ(animator->speed(), 1.f);
}

}  // namespace
