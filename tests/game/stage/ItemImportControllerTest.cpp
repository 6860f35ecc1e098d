#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/stage/ImportFillRing.h"
#include "tarn/tests/game/gimmicks/GimmickFixture.h"

using namespace Tarn;
using namespace GimmickTest;

namespace {

class ItemImportControllerTest : public GimmickFixture {
protected:
    // Counts completions and remembers the frame of each.
    void Watch(ItemImportController* import) {
        import->OnCompletedAsObservable().Subscribe([this](const Engine::Unit&) {
            completions.push_back(Engine::Time::frameCount());
        });
    }
    std::vector<long> completions;
};

TEST_F(ItemImportControllerTest, PaysTheWantedCountOnePerDelayAndCompletesWhenTheLastLands) {
    auto* import = MakeImportPoint({0, 0, 0});
    auto model = Wants({{1, 5}});
    import->Initialize(model, true, 0);
    Watch(import);
    auto* player = MakePlayer({0, 0, 0});
    Carry(player, 1, 8);

    // The game time of each payment, read from the count.
    std::vector<float> paid;
    long lastPaidFrame = 0;
    for (int i = 0; i < 120; ++i) {
        rt.Step(kFrame);
        while (static_cast<int>(paid.size()) < model->Items()[0]->Quantity()) {
            paid.push_back(Engine::Time::time());
            lastPaidFrame = Engine::Time::frameCount();
        }
    }
    ASSERT_EQ(paid.size(), 5u);
    for (std::size_t i = 1; i < paid.size(); ++i) EXPECT_GE(paid[i] - paid[i - 1], 0.1f - 1e-4f) << i;
    EXPECT_TRUE(model->IsCompleted());
    EXPECT_EQ(Carried(player), (std::vector<std::int32_t>(3, 1)));
    EXPECT_EQ(player->Model()->ItemStock()->Quantity(), 3);
    EXPECT_EQ(vibrations, 5);

    // Completion once, when the fifth bill has flown for MoveDuration (0.25 s = 15 frames).
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_GE(completions[0] - lastPaidFrame, 14);
    EXPECT_LE(completions[0] - lastPaidFrame, 16);
    rt.Step(kFrame);
    EXPECT_EQ(import->GetComponentsInChildren<ItemController>().size(), 0u) << "landed items are destroyed";
}

TEST_F(ItemImportControllerTest, PaysNothingWhileThePlayerWalksAndStartsOnceItStops) {
    // A wide point, so that walking keeps the player inside it.
    auto* import = MakeImportPoint({0, 0, 0}, nullptr, {40.f});
    auto model = Wants({{1, 5}});
    import->Initialize(model, true, 0);
    auto* player = MakePlayer({0, 0, 0});
    Carry(player, 1, 5);

    auto script = Engine::ScriptedInput::Create();
    script->Down(1, {600, 300}).Move(2, {630, 300}).Up(60);
    script->Start();
    rt.StepFrames(50, kFrame);
    EXPECT_TRUE(player->IsMove());
    EXPECT_GT(player->transform()->position().x, 1.f) << "the player walked";
    EXPECT_EQ(model->Items()[0]->Quantity(), 0);
    EXPECT_TRUE(model->IsInPlayer());

    rt.StepFrames(30, kFrame);
    EXPECT_FALSE(player->IsMove());
    EXPECT_GT(model->Items()[0]->Quantity(), 0);
}

TEST_F(ItemImportControllerTest, TopmostWantedTypeGoesFirstUntilEveryCountIsFull) {
    auto* import = MakeImportPoint({0, 0, 0});
    auto model = Wants({{1, 2}, {2, 2}});
    import->Initialize(model, true, 0);
    Watch(import);
    auto* player = MakePlayer({0, 0, 0});
    Carry(player, 1, 3);
    Carry(player, 2, 3);

    std::vector<std::int32_t> order;
    int q1 = 0, q2 = 0;
    for (int i = 0; i < 90; ++i) {
        rt.Step(kFrame);
        for (; q1 < model->Items()[0]->Quantity(); ++q1) order.push_back(1);
        for (; q2 < model->Items()[1]->Quantity(); ++q2) order.push_back(2);
    }
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(Carried(player), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(ItemImportControllerTest, InfiniteImportKeepsTakingWantedTypesAndFiresOnEveryLandingAfterCompletion) {
    auto* import = MakeImportPoint({0, 0, 0});
    auto model = Wants({{1, 2}}, true);
    import->Initialize(model, true, 0);
    Watch(import);
    auto* player = MakePlayer({0, 0, 0});
    Carry(player, 1, 4);
    Carry(player, 2, 1);  // not wanted: stays, and the bills below it are still found

    rt.StepFrames(90, kFrame);
    EXPECT_EQ(model->Items()[0]->Quantity(), 2);
    EXPECT_TRUE(model->IsCompleted());
    EXPECT_EQ(Carried(player), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(completions.size(), 3u) << "the filling bill and the two uncounted ones";
    EXPECT_EQ(import->GetComponentsInChildren<ItemController>().size(), 0u);
}

TEST_F(ItemImportControllerTest, OnlyTheLatestBindingTakesItemsAndFlightsReportForTheirOwnModel) {
    auto* import = MakeImportPoint({0, 0, 0}, nullptr, {2.f, 2.f});
    Watch(import);
    auto* player = MakePlayer({0, 0, 0});
    Carry(player, 1, 10);

    // Closed and absent bindings show nothing and take nothing.
    import->Initialize(Wants({{1, 5}}), false, 0);
    EXPECT_FALSE(import->gameObject()->activeSelf());
    rt.StepFrames(20, kFrame);
    import->Initialize(nullptr, true, 0);
    EXPECT_FALSE(import->gameObject()->activeSelf());
    rt.StepFrames(20, kFrame);
    EXPECT_EQ(player->Model()->ItemStock()->Quantity(), 10);

    // Many rebinds in a row: one transfer per contact step, not one per binding ever made.
    std::shared_ptr<ItemImportModel> first, stale;
    for (int i = 0; i < 6; ++i) {
        first = Wants({{1, 1}});
        if (i == 1) stale = first;  // bound on the same collider as the last binding
        import->Initialize(first, true, i % 2);
    }
    EXPECT_TRUE(import->gameObject()->activeSelf());
    EXPECT_TRUE(import->Colliders()[1]->enabled());
    EXPECT_FALSE(import->Colliders()[0]->enabled());
    ASSERT_TRUE(StepUntil([&] { return first->IsCompleted(); }, 30));
    EXPECT_EQ(player->Model()->ItemStock()->Quantity(), 9);
    EXPECT_TRUE(first->IsInPlayer());
    EXPECT_FALSE(stale->IsInPlayer()) << "an earlier binding still hears the contacts";
    EXPECT_EQ(stale->Items()[0]->Quantity(), 0);

    // The bill that completed `first` is in flight when a new model arrives: it still reports.
    auto second = Wants({{1, 5}});
    import->Initialize(second, true, 0);
    rt.StepFrames(5, kFrame);  // the delay keeps going across the rebinding: nothing paid yet
    EXPECT_EQ(second->Items()[0]->Quantity(), 0);
    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }, 30));
    EXPECT_EQ(completions.size(), 1u);

    // A bill in flight for a model it did not complete reports nothing after a rebind.
    const int paid = second->Items()[0]->Quantity();
    ASSERT_LT(paid, 4);
    ASSERT_TRUE(StepUntil([&] { return second->Items()[0]->Quantity() > paid; }, 30));
    import->Initialize(Wants({{1, 9}}), true, 0);
    rt.StepFrames(30, kFrame);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(second->Items()[0]->Quantity(), paid + 1);
}

TEST_F(ItemImportControllerTest, OnlyThePlayerCountsAsInside) {
    auto* import = MakeImportPoint({0, 0, 0});
    auto model = Wants({{1, 5}});
    import->Initialize(model, true, 0);

    auto* other = Engine::GameObject::Create("Worker")->AddComponent<Engine::BoxCollider>();
    other->SetIsTrigger(true);
    rt.StepFrames(5, kFrame);
    EXPECT_FALSE(model->IsInPlayer());

    auto* player = MakePlayer({0, 0, 0});
    rt.StepFrames(5, kFrame);
    EXPECT_TRUE(model->IsInPlayer());

    // A new model while the player stays inside learns it from the contact that goes on.
    auto next = Wants({{1, 5}});
    import->Initialize(next, true, 0);
    rt.StepFrames(5, kFrame);
    EXPECT_TRUE(next->IsInPlayer());

    player->transform()->SetPosition({10, 0, 0});
    rt.StepFrames(5, kFrame);
    EXPECT_FALSE(next->IsInPlayer());
}

}  // namespace

// The ring around the point stands for what is still to pay: it follows each payment down
// (never below what is really left), is gone once all is paid and starts full for a new import.
TEST_F(ItemImportControllerTest, FillRingEmptiesAsThePlayerPaysAndStartsFullForANewImport) {
    auto* import = MakeImportPoint({0, 0, 0});
    auto model = Wants({{1, 4}, {2, 1}});
    import->Initialize(model, true, 0);
    Engine::GameObject* arcObject = Engine::GameObject::Create("FillRing", import->transform());
    auto* arc = arcObject->AddComponent<Engine::MeshRenderer>();
    auto* ring = arcObject->AddComponent<ImportFillRing>();
    ring->SetItemImport(import);
    ring->SetArc(arc);
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(ring->Shown(), 1.f) << "nothing paid yet: a full ring at once";
    ASSERT_TRUE(ring->ArcMesh());
    const int fullTriangles = ring->ArcMesh()->triangleCount();
    EXPECT_GT(fullTriangles, 0);

    auto* player = MakePlayer({0, 0, 0});
    Carry(player, 1, 6);
    Carry(player, 2, 1);
    float last = ring->Shown();
    bool sawBetween = false;
    for (int i = 0; i < 150; ++i) {
        rt.Step(kFrame);
        const int paid = model->Items()[0]->Quantity() + model->Items()[1]->Quantity();
        EXPECT_FLOAT_EQ(ring->Target(), 1.f - paid / 5.f) << "frame " << i;
        EXPECT_GE(ring->Shown() + 1e-6f, ring->Target()) << "frame " << i;
        EXPECT_LE(ring->Shown(), last + 1e-6f) << "frame " << i;
        if (ring->Shown() > ring->Target() + 0.01f) sawBetween = true;
        last = ring->Shown();
    }
    EXPECT_TRUE(sawBetween) << "the ring runs down instead of jumping";
    ASSERT_TRUE(model->IsCompleted());
    EXPECT_FLOAT_EQ(ring->Shown(), 0.f);
    EXPECT_FALSE(arc->enabled()) << "an empty ring draws nothing";

    // The player still stands on the point with bills left, so the new import may take one at once.
    import->Initialize(Wants({{1, 3}}), true, 0);
    rt.Step(kFrame);
    EXPECT_GE(ring->Target(), 2.f / 3.f - 1e-6f);
    EXPECT_FLOAT_EQ(ring->Shown(), ring->Target()) << "the next import starts from its own share, without running up";
    EXPECT_TRUE(arc->enabled());
    EXPECT_GT(ring->ArcMesh()->triangleCount(), fullTriangles / 2);
}

TEST(ImportFillRingShare, CountsWhatIsStillMissingOverEverythingWanted) {
    auto make = [](std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> items) {
        std::vector<std::shared_ptr<ItemModel>> list;
        for (auto [type, have, max] : items) list.push_back(std::make_shared<ItemModel>(type, have, max));
        return ItemImportModel(std::move(list), nullptr, false);
    };
    struct Case { std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> items; float remaining; };
    const Case cases[] = {
        {{{1, 0, 10}}, 1.f},
        {{{1, 5, 10}}, 0.5f},
        {{{1, 10, 10}}, 0.f},
        {{{1, 3, 4}, {2, 0, 4}}, 5.f / 8.f},
        {{}, 0.f},  // nothing wanted: nothing to show
    };
    for (const Case& c : cases) {
        ItemImportModel model = make(c.items);
        EXPECT_FLOAT_EQ(ImportFillRing::RemainingOf(&model), c.remaining) << c.items.size();
    }
    EXPECT_FLOAT_EQ(ImportFillRing::RemainingOf(nullptr), 0.f);
}
