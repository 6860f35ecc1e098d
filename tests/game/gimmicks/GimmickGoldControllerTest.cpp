/*
 * Drives the gold mine through its whole cycle: bills fill the energy import, a helicopter brings
 * that much gold, workers carry it piece by piece to the pile, and the import opens again.
 * GoldTest sets the configuration and builds the mine; Configure must come before Build, and
 * Levelup after it, since a mine at level 0 has neither workers nor an open energy point. The
 * tests then probe the points where these parts meet, such as hiring during a drop, a full pile,
 * or a flight that outlasts its gold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/gimmicks/GoldWorkerController.h"
#include "tarn/game/gimmicks/HelicopterController.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/tests/game/gimmicks/ProducerFixture.h"
#include "tarn/tests/game/ui/SoundTestClips.h"

using namespace Tarn;
using namespace ProducerTest;
using Engine::Vector3;

namespace {

using State = GoldWorkerState;

class GoldTest : public ProducerFixture {
protected:
    GoldTest() { RegisterGimmickComponents(); }

    // Energy per level; drop heaps of 3 or 4 rows.
    void Configure(int need1, int need2, int need3) {
        // The arguments are the bills needed at levels 1, 2 and 3; the stock counts of 4, 3 and 3
        // are fixed. A test that pays at level 3 is therefore governed by the third argument.
        SetGimmickConfig(R"({"GoldConfigs": [
            {"Level": 1, "NeedEnergy": )" + std::to_string(need1) + R"(, "DropStockCount": 4},
            {"Level": 2, "NeedEnergy": )" + std::to_string(need2) + R"(, "DropStockCount": 3},
            {"Level": 3, "NeedEnergy": )" + std::to_string(need3) + R"(, "DropStockCount": 3}]})");
    }

    // A gold gimmick open from the start; before it is built it produces nothing, like the game's own
    // table; from level 1 it makes gold for a pile of `pileMax`.
    void Build(int pileMax = 40) {
        using ModelTest::Row;
        // One row per level, 0 to 3, with the level in the third place. Level 0 has zeros where
        // the later rows carry the product and pileMax.
        auto table = ModelTest::GimmickTable({
            Row{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2},
            Row{3, 1, 1, 0, 0, 0, 0, 0, 2, pileMax, 0, 1, 2},
            Row{3, 1, 2, 0, 0, 0, 0, 0, 2, pileMax, 0, 1, 2},
            Row{3, 1, 3, 0, 0, 0, 0, 0, 2, pileMax, 0, 0, 0},
        });
        // The model starts at level 0, so a test has to call Levelup before the mine has a worker
        // or takes energy.
        model = std::make_shared<GimmickModel>(table, 1, GimmickType::Gold, 1, 0);
        mine = Place<GimmickGoldController>("Test/Gold/Mine");
        ASSERT_NE(mine, nullptr);
        mine->Initialize(model);
        // These shortcuts are read after Initialize and belong to the mine just placed. A second
        // Build in the same test points them at the new one.
        drop = mine->DropItemStock();
        pile = mine->ItemStock();
        heli = mine->Helicopter();
    }

    void Levelup(int times = 1) {
        // One level a frame, as imports complete: a watch sees only the last of two changes in a frame.
        for (int i = 0; i < times; ++i) {
            model->Levelup();
            rt.Step(kFrame);
        }
    }

    // Bills counted by the energy import, as its import point does.
    void PayEnergy(int bills) {
        // Bills go in one at a time and each must be accepted, so ask for no more than the import
        // still lacks.
        for (int i = 0; i < bills; ++i) ASSERT_TRUE(model->EnergyItemImport()->Add(ItemModel(1, 1, 1)));
    }

    GoldWorkerController* Worker(std::size_t i) const {
        // The list is fetched on each call, because hiring lengthens it; an index past its end
        // gives null.
        auto list = mine->WorkerList();
        return i < list.size() ? list[i] : nullptr;
    }

    // The gimmick is back in Idle: the energy import is empty and open again.
    bool EnergyReset() const {
        const auto& e = model->EnergyItemImport();
        // False as well while no energy import exists. The stop flag and the count are both
        // checked, since an import that is open but partly paid has not just been reset.
        return e && !e->IsStop() && e->Items()[0]->Quantity() == 0;
    }

    int ItemsUnder(Engine::Transform* t) const {
        // Inactive objects are counted too. Set against the model's Quantity, this reveals pieces
        // that exist in the scene without being counted, or the reverse.
        return static_cast<int>(t->gameObject()->GetComponentsInChildren<ItemController>(true).size());
    }

    std::shared_ptr<GimmickModel> model;
    GimmickGoldController* mine = nullptr;
    ItemStockController* drop = nullptr;
    ItemStockController* pile = nullptr;
    HelicopterController* heli = nullptr;
};

// Follows the mine from level 0 to 3 without paying anything. Each level adds one worker, who
// stays at the wait point with his own index, and the energy point shows from level 1.
TEST_F(GoldTest, BuildingHiresAWorkerPerLevelAndOpensTheEnergyPoint) {
    Configure(12, 4, 4);
    Build();
    ItemImportController* energy = mine->EnergyItemImport();
    EXPECT_TRUE(mine->gameObject()->activeSelf()) << "open from the start";
    EXPECT_FALSE(energy->gameObject()->activeSelf());
    EXPECT_FALSE(heli->gameObject()->activeSelf());
    EXPECT_TRUE(mine->WorkerList().empty());

    Levelup();
    ASSERT_EQ(mine->WorkerList().size(), 1u);
    EXPECT_TRUE(energy->gameObject()->activeSelf());
    // The scene's import point and the gimmick must share one model, or bills paid at the point
    // would not count. It is checked again after two more levels, because a level-up rebuilds the
    // import.
    EXPECT_EQ(energy->Model(), model->EnergyItemImport());
    // Two seconds without a drop: time alone must not set a worker walking.
    rt.StepSeconds(2.f, kFrame);
    EXPECT_EQ(Worker(0)->State(), State::Wait) << "a worker waits for the first drop";
    EXPECT_FALSE(Worker(0)->IsActive());
    EXPECT_EQ(Worker(0)->transform()->position(), mine->transform()->Find("Wait0")->position());
    EXPECT_EQ(Worker(0)->Anime()->GetCurrentAnimatorStateInfo(0).name, "Wait");

    Levelup(2);
    ASSERT_EQ(mine->WorkerList().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Worker(i)->State(), State::Wait);
        EXPECT_EQ(Worker(i)->transform()->position(),
                  mine->transform()->Find("Wait" + std::to_string(i))->position()) << i;
    }
    EXPECT_EQ(energy->Model(), model->EnergyItemImport()) << "the point follows the rebuilt energy import";
    EXPECT_TRUE(errors.empty());
}

// Twelve pieces are more than a pile counts for a type it has no entry for: every one of them must
// still be carried before the gimmick opens its energy import again.
TEST_F(GoldTest, PaidEnergyBringsAsMuchGoldAndEveryPieceReachesThePile) {
    SoundTest::ClipShelf shelf;
    // The shelf has to hold the helicopter's clip before the manager is created and the flight
    // asks for it.
    shelf.Add("Sound/SE/" + SEName::Helicopter, 0.01f, 10.f);
    auto* sound = Engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    auto heriPlaying = [&] {
        for (auto& s : sound->SeSourceList())
            if (s->isPlaying() && s->clip() && s->clip()->Name() == SEName::Helicopter) return true;
        return false;
    };
    Configure(12, 4, 4);
    Build();
    Levelup();
    GoldWorkerController* worker = Worker(0);
    int drops = 0;
    // Subscribed before any bill is paid, so the count covers the first flight from its start.
    heli->OnDropAsObservable().Subscribe([&] { ++drops; });

    // One bill short, and then the last one, to show that the flight hangs on the full amount and
    // not on the first payment.
    PayEnergy(11);
    rt.StepSeconds(1.f, kFrame);
    EXPECT_FALSE(heli->gameObject()->activeSelf()) << "eleven of twelve bills send nothing";
    PayEnergy(1);
    rt.Step(kFrame);
    EXPECT_TRUE(heli->gameObject()->activeSelf());
    EXPECT_TRUE(model->EnergyItemImport()->IsStop());
    // The whole load of 12 is counted as soon as the flight begins, one piece for each bill, while
    // the heap still hangs from the helicopter.
    EXPECT_EQ(drop->Model()->Quantity(), 12);
    EXPECT_EQ(drop->transform()->parent(), heli->ItemStockPosition());
    rt.StepFrames(2, kFrame);
    EXPECT_TRUE(heriPlaying());
    EXPECT_EQ(worker->State(), State::Wait) << "gold under the helicopter is not called for";

    ASSERT_TRUE(StepUntil([&] { return drops == 1; }, 3.f));
    // The drop moves the same stock object from the helicopter to the drop point; it is this
    // change of parent that makes the gold available to workers.
    EXPECT_EQ(drop->transform()->parent(), mine->DropPoint());
    EXPECT_TRUE(worker->IsActive());

    ASSERT_TRUE(StepUntil([&] { return heli->IsIdle(); }, 3.f));
    EXPECT_FALSE(heriPlaying());
    // The flight is over, but that is one of two conditions: the import stays closed until the
    // drop stock is empty as well.
    EXPECT_FALSE(EnergyReset()) << "gold still lies at the drop point";

    ASSERT_TRUE(StepUntil([&] { return drop->IsEmpty(); }, 60.f));
    // The model says empty, so no item object may remain either.
    EXPECT_EQ(ItemsUnder(drop->Transform()), 0) << "no piece is left behind uncounted";
    EXPECT_FALSE(EnergyReset());
    // The reset is seen one frame after the last piece is picked up, not in the same frame.
    rt.Step(kFrame);
    EXPECT_TRUE(EnergyReset()) << "the last piece picked up and the flight over: open again";
    EXPECT_FALSE(model->EnergyItemImport()->IsCompleted());

    ASSERT_TRUE(StepUntil([&] { return worker->State() == State::Wait; }, 10.f));
    EXPECT_FALSE(worker->IsActive());
    EXPECT_EQ(worker->transform()->position(), mine->transform()->Find("Wait0")->position());
    // All 12 fit under the pile's default maximum of 40, so nobody had to queue, and count and
    // objects must agree.
    EXPECT_EQ(pile->Model()->Quantity(), 12);
    EXPECT_EQ(ItemsUnder(pile->Transform()), 12);
    // A worker holds a ticket while carrying; 0 means he has none.
    EXPECT_EQ(worker->CarryOrder(), 0);

    PayEnergy(12);
    rt.Step(kFrame);
    EXPECT_TRUE(heli->gameObject()->activeSelf()) << "and the next flight comes when paid again";
    EXPECT_TRUE(errors.empty());
}

// The reverse of the usual order: here the gold is gone first and the flight ends later. The
// import must wait for both, whichever comes last.
TEST_F(GoldTest, TheGimmickWaitsForTheFlightToEndEvenWhenTheGoldIsGone) {
    // One bill brings one piece, so a single pickup empties the drop point.
    Configure(1, 4, 4);
    Build();
    Levelup();
    // A quick worker empties the drop point before the flight is over.
    std::string error;
    ASSERT_TRUE(Engine::ComponentRegistry::Instance().ApplyFields(*Worker(0), {{"speed", 60}}, error)) << error;
    PayEnergy(1);
    rt.Step(kFrame);
    ASSERT_EQ(drop->transform()->parent(), heli->ItemStockPosition());
    // The parent is part of the condition so that the stock is known to have been emptied at the
    // drop point and not under the helicopter.
    ASSERT_TRUE(StepUntil([&] { return drop->IsEmpty() && drop->transform()->parent() == mine->DropPoint(); }, 3.f));
    // Without this the test would prove nothing: the flight has to be still going when the gold
    // runs out.
    ASSERT_FALSE(heli->IsIdle());
    rt.Step(kFrame);
    EXPECT_FALSE(EnergyReset()) << "the gold is gone but the helicopter still flies";
    ASSERT_TRUE(StepUntil([&] { return heli->IsIdle(); }, 1.f));
    rt.Step(kFrame);
    EXPECT_TRUE(EnergyReset());
}

TEST_F(GoldTest, IdleWorkersAreCalledOneAndAHalfSecondsApartAfterADrop) {
    Configure(12, 4, 4);
    Build();
    Levelup(3);
    ASSERT_EQ(mine->WorkerList().size(), 3u);
    int drops = 0;
    heli->OnDropAsObservable().Subscribe([&] { ++drops; });
    PayEnergy(4);
    ASSERT_TRUE(StepUntil([&] { return drops == 1; }, 3.f));

    struct Check {
        float after;  // seconds after the drop
        bool active[3];
    };
    // Samples lie 0.1 seconds on either side of the calls at 1.5 and 3, so a shift of more than
    // that in either direction fails.
    const Check checks[] = {
        {0.f, {true, false, false}},
        {1.4f, {true, false, false}},
        {1.6f, {true, true, false}},
        {2.9f, {true, true, false}},
        {3.1f, {true, true, true}},
    };
    float now = 0;
    for (const Check& c : checks) {
        // The times are counted from the drop, so each round steps just the difference, for
        // example 0.2 seconds from 1.4 to 1.6.
        rt.StepSeconds(c.after - now, kFrame);
        now = c.after;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Worker(i)->IsActive(), c.active[i]) << c.after << " s, worker " << i;
    }
}

// A newcomer has not heard the drop announced, so hiring itself must look whether gold is lying
// there.
TEST_F(GoldTest, AWorkerHiredWhileGoldLiesThereStartsAtOnce) {
    Configure(4, 4, 4);
    Build();
    Levelup();
    int drops = 0;
    heli->OnDropAsObservable().Subscribe([&] { ++drops; });
    PayEnergy(4);
    ASSERT_TRUE(StepUntil([&] { return drops == 1; }, 3.f));
    // Makes sure the first worker has not already cleared the drop point before the second is
    // hired.
    ASSERT_FALSE(drop->IsEmpty());

    Levelup();
    GoldWorkerController* hired = Worker(1);
    ASSERT_NE(hired, nullptr);
    EXPECT_TRUE(hired->IsActive());
    EXPECT_EQ(hired->State(), State::MoveToGetPoint);
    rt.Step(kFrame);
    EXPECT_EQ(hired->Anime()->GetCurrentAnimatorStateInfo(0).name, "Move");
    // All four pieces arrive with two workers sharing the load, so none is lost or fetched twice.
    ASSERT_TRUE(StepUntil([&] { return pile->Model()->Quantity() == 4; }, 30.f));
}

// With a full gold pile the carriers line up behind the one with the earliest ticket, and all walk
// on once the player has taken gold.
TEST_F(GoldTest, CarriersQueueBehindEarlierTicketsWhileThePileIsFull) {
    // Six pieces for a pile that holds two: once it is full, three carriers can each be left
    // holding a piece, with more still at the drop point.
    Configure(12, 4, 6);
    Build(2);
    Levelup(3);
    PayEnergy(6);

    GoldWorkerController* waiting = nullptr;
    GoldWorkerController* queued = nullptr;
    // Tries each ordered pair until one worker stands at the pile wanting to put gold down and
    // another, with a later ticket, has stopped on the way. Which workers these are is left open.
    ASSERT_TRUE(StepUntil([&] {
        for (auto* a : mine->WorkerList())
            for (auto* b : mine->WorkerList())
                if (a->State() == State::PutGold && b->State() == State::Carry && !b->IsMove() &&
                    a->CarryOrder() < b->CarryOrder()) {
                    waiting = a;
                    queued = b;
                    return true;
                }
        return false;
    }, 30.f));
    EXPECT_TRUE(pile->IsMax());
    const Vector3 stoppedAt = queued->transform()->position();
    rt.StepSeconds(1.f, kFrame);
    // Compared exactly, so even a slow creep towards the pile would fail.
    EXPECT_EQ(queued->transform()->position(), stoppedAt) << "a queued carrier stands still";
    EXPECT_EQ(queued->Anime()->GetCurrentAnimatorStateInfo(0).name, "CarryWait");
    EXPECT_EQ(waiting->State(), State::PutGold);

    // The player takes one bar.
    ItemController* taken = pile->Remove();
    ASSERT_NE(taken, nullptr);
    Engine::Destroy(taken->gameObject());
    rt.StepFrames(2, kFrame);
    EXPECT_TRUE(queued->IsMove());
    // One free place lets exactly the earliest ticket finish. His ticket returns to 0, and the
    // queued worker may move up.
    EXPECT_EQ(waiting->State(), State::Back) << "the earliest ticket puts its bar down";
    EXPECT_EQ(waiting->CarryOrder(), 0);

    // Taking the rest as it arrives lets every bar through.
    int taken_total = 1;
    // The condition has an effect of its own: each time it is tested it empties the pile, which
    // keeps making room for the next carrier.
    ASSERT_TRUE(StepUntil([&] {
        while (ItemController* item = pile->Remove()) {
            Engine::Destroy(item->gameObject());
            ++taken_total;
        }
        return taken_total == 6 && drop->IsEmpty();
    }, 60.f));
    EXPECT_TRUE(errors.empty());
}

// A worker walking home when the next gold is set down is on duty and is not called; at home it
// would wait for a drop that can only come after this gold has gone.
TEST_F(GoldTest, AWorkerThatMissedTheDropOnItsWayHomeStillFetchesTheGold) {
    Configure(2, 4, 4);
    Build();
    // Moved far away, before the worker is hired, so that his walk home lasts longer than the next
    // payment and flight together.
    mine->transform()->Find("Wait0")->SetPosition(Vector3(-20, 1, 3));
    Levelup();
    GoldWorkerController* worker = Worker(0);
    PayEnergy(2);
    ASSERT_TRUE(StepUntil([&] { return worker->State() == State::ToWait; }, 30.f));
    // The first load is fully dealt with, so the second payment starts a new flight.
    ASSERT_TRUE(EnergyReset());

    int drops = 0;
    heli->OnDropAsObservable().Subscribe([&] { ++drops; });
    PayEnergy(2);
    ASSERT_TRUE(StepUntil([&] { return drops == 1; }, 3.f));
    // This is the situation under test: the drop happens while he is on duty and cannot be called.
    EXPECT_EQ(worker->State(), State::ToWait) << "still on its way home";
    // Two pieces from each flight. The second pair arrives only if he checks for gold himself
    // instead of waiting for another drop.
    ASSERT_TRUE(StepUntil([&] { return pile->Model()->Quantity() == 4; }, 30.f));
    ASSERT_TRUE(StepUntil([&] { return EnergyReset(); }, 5.f));
}

// From Wait0 the get point lies 3 units along +X.
TEST_F(GoldTest, WorkersWalkAtTheirSpeedTimesTheDebugRateAndTurnGradually) {
    struct Case {
        bool debugOn;
        float rate;
        float walked;  // after 0.5 s at speed 2
    };
    // At speed 2 for half a second a worker covers 1 unit. With the switch off the rate of 3 is
    // ignored; with it on, the rate of 2 doubles the distance to 2.
    for (const Case c : {Case{false, 3.f, 1.f}, Case{true, 2.f, 2.f}}) {
        SCOPED_TRACE(c.debugOn);
        Configure(4, 4, 4);
        // Debug mode is on in both cases, so the debug configuration's own switch is the one thing
        // that decides whether the rate applies.
        basic->SetIsDebugMode(true);
        debug->SetIsOn(c.debugOn);
        debug->SetGoldCarrySpeedRate(c.rate);
        Build();
        Levelup();
        GoldWorkerController* worker = Worker(0);
        std::string error;
        ASSERT_TRUE(Engine::ComponentRegistry::Instance().ApplyFields(*worker, {{"speed", 2}}, error)) << error;
        const Vector3 start = worker->transform()->position();
        // No gold has been delivered, so he is sent off by hand; this keeps flight and drop out of
        // the measurement.
        worker->SetActive(true);
        rt.Step(kFrame);
        ASSERT_EQ(worker->State(), State::MoveToGetPoint);
        rt.Step(kFrame);
        // He starts facing +Z and must head for +X. A fifth of the way from (0, 0, 1) to (1, 0, 0)
        // is (0.2, 0, 0.8), compared here as a direction.
        EXPECT_NEAR(glm::dot(worker->transform()->forward(), glm::normalize(Vector3(0.2f, 0, 0.8f))), 1.f, 1e-4f)
            << "a fifth of the way round to the walking direction in one frame";
        // With the frame above this makes 30 walking frames, the half second that the expected
        // distances are based on.
        rt.StepFrames(29, kFrame);
        EXPECT_NEAR(worker->transform()->position().x - start.x, c.walked, 0.05f);
        EXPECT_GT(worker->transform()->forward().x, 0.99f);
        Engine::Destroy(mine->gameObject());
        // A frame passes after Destroy, so the old mine is out of the way before the next case
        // builds its own.
        rt.Step(kFrame);
    }
}

// A level-up keeps the bills paid so far. When the next level needs fewer, the import is full at
// once and can take no bill to complete it; it sends the helicopter all the same.
TEST_F(GoldTest, BillsCarriedOverThatFillASmallerNeedSendTheHelicopter) {
    // Level 1 needs four bills and level 2 needs two, so three paid bills are too few before the
    // level-up and more than enough after it.
    Configure(4, 2, 2);
    Build();
    Levelup();
    PayEnergy(3);
    rt.StepSeconds(0.5f, kFrame);
    EXPECT_FALSE(heli->gameObject()->activeSelf());
    Levelup();
    // The three bills are cut to the new need of two, and the load below follows that number and
    // not the amount paid.
    EXPECT_EQ(model->EnergyItemImport()->Items()[0]->Quantity(), 2);
    EXPECT_TRUE(heli->gameObject()->activeSelf());
    EXPECT_EQ(drop->Model()->Quantity(), 2);
}

}  // namespace
