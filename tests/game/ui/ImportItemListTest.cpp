/*
 * Drives ImportItemList against gimmick models built from a small table and checks its counts,
 * visibility, scale and place on screen. The usual path is to change the model, step a frame and
 * read the widget, because the list picks up changes while frames run, not inside the model's
 * setters. The fixture supplies cameras, canvas and table, and `MakeList` also records where the
 * entries hang, which `ShownCounts` then reads. The last test turns this round and checks that the
 * lists leave the models alone.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ImportItemListItem.h"
#include "tarn/tests/game/ui/ListsFixture.h"

using namespace Tarn;
using UiTest::ListsFixture;

namespace {

constexpr int Bill = 1, Gold = 2;

// Everything a gimmick model shows, to tell whether anything changed it.
std::string Fingerprint(const GimmickModel& m) {
    // A missing import gives "none", so a model without one still has a comparable text, and an
    // import that appears or vanishes changes the result.
    auto import = [](const std::shared_ptr<ItemImportModel>& i) {
        if (!i) return std::string("none");
        std::string s = fmt::format("{}{}{}[", i->IsCompleted(), i->IsInPlayer(), i->IsStop());
        for (const auto& item : i->Items()) s += fmt::format("{}:{}/{} ", item->Type(), item->Quantity(), item->Max());
        return s + "]";
    };
    // Both imports go in, since the lists for items and for energy read different ones and either
    // could be disturbed.
    return fmt::format("L{} c{} {} e{}", m.Level(), m.Condition()->IsCompleted(), import(m.ItemImport()),
                       import(m.EnergyItemImport()));
}

// Delivers one unit per Add, as separate items of quantity 1, so a payment passes through each
// count on the way. Paying 2 bills against a want of 5 makes two Adds and leaves 3 to show.
void Pay(const std::shared_ptr<ItemImportModel>& import, int type, int count) {
    for (int i = 0; i < count; ++i) import->Add(ItemModel(type, 1, 1));
}

}  // namespace

// Holds the table that the models of a test share, the anchor that the lists follow, and the entry
// parent of the list made last.
class ImportItemListTest : public ListsFixture {
protected:
    ImportItemListTest() {
        // Money 1 opens when money 2 is built; its first level wants 5 bills and 3 gold bars.
        auto money1 = Row(GimmickType::Money, 1, 0, Bill, 5, Gold, 3);
        // The condition points at money 2 by type and id. The first test meets it with a single
        // Levelup of money 2, which needs no payment.
        money1.conditionType = static_cast<int>(GimmickConditionType::GimmickClear);
        money1.conditionParam1 = static_cast<int>(GimmickType::Money);
        money1.conditionParam2 = 2;
        money1.conditionParam3 = 1;
        // The last level of a gimmick holds the never-met condition, as the shipped table does.
        auto money1Last = Row(GimmickType::Money, 1, 3);
        money1Last.conditionType = static_cast<int>(GimmickConditionType::Max);
        // Rows run by gimmick and level. Money 1 wants 5 bills and 3 gold, then 4 bills, then 6,
        // and its last row wants nothing; the counts expected in the tests come from these
        // numbers.
        table->param = {money1, Row(GimmickType::Money, 1, 1, Bill, 4), Row(GimmickType::Money, 1, 2, Bill, 6), money1Last,
                        Row(GimmickType::Money, 2, 0, Bill, 1), Row(GimmickType::Money, 2, 1),
                        Row(GimmickType::Gold, 1, 0, Bill, 2), Row(GimmickType::Gold, 1, 1, Bill, 3),
                        Row(GimmickType::Gold, 1, 2)};
        anchor = Engine::GameObject::Create("ImportPoint")->transform();
    }

    // Each call returns a new model, so two models of the same gimmick share the table but not
    // their progress.
    std::shared_ptr<GimmickModel> Model(GimmickType type, int id) {
        return std::make_shared<GimmickModel>(table, 1, type, id, 0);
    }
    ImportItemList* MakeList(const char* address = "Templates/UI/ImportItemListLevelup") {
        auto* list = Make<ImportItemList>(address, root->transform());
        // Overwritten by each call, so after making two lists it refers to the second. It becomes
        // null when the template can't be made, which the caller has to check before reading
        // counts.
        listRoot = list ? list->transform()->Find("Frame/List") : nullptr;
        return list;
    }

    std::shared_ptr<GimmickMaster> table = std::make_shared<GimmickMaster>();
    Engine::Transform* anchor = nullptr;
    Engine::Transform* listRoot = nullptr;
};

TEST_F(ImportItemListTest, ShowsTheRemainingWantsFromOpeningToCompletionAndAgainAfterTheLevelUp) {
    auto money1 = Model(GimmickType::Money, 1);
    auto money2 = Model(GimmickType::Money, 2);
    ImportItemList* list = MakeList();
    ASSERT_TRUE(list && listRoot);
    list->Initialize(money1, mainCamera, uiCamera, anchor);
    Step();
    EXPECT_FALSE(list->gameObject()->activeSelf()) << "condition not met: no list";

    money2->Levelup();
    // Money 1 learns of the other gimmick's level only through this call, which gets all the
    // models the condition may refer to.
    money1->CheckUnlock(std::vector<std::shared_ptr<GimmickModel>>{money1, money2});
    Step();
    ASSERT_TRUE(list->gameObject()->activeSelf());
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"5", "3"}));
    // Entry 0 is the bill entry, following the order of the wants in the row.
    auto* firstIcon = listRoot->GetChild(0)->Find("Icon")->gameObject()->GetComponent<Engine::UI::Image>();
    EXPECT_EQ(firstIcon->sprite(), GameConfig::Instance()->Item().GetAsset(Bill)->Icon01());

    Pay(money1->ItemImport(), Bill, 2);
    Step();
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"3", "3"}));
    // Gold goes from 3 to 0 while 3 bills are still wanted, so just the gold entry goes and the
    // list itself stays.
    Pay(money1->ItemImport(), Gold, 3);
    Step();
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"3"})) << "a kind fully delivered leaves the list";

    Pay(money1->ItemImport(), Bill, 3);
    Step();
    EXPECT_FALSE(list->gameObject()->activeSelf()) << "hidden the moment the last wanted item is counted";

    money1->Levelup();
    Step();
    EXPECT_TRUE(list->gameObject()->activeSelf());
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"4"}));

    // Completed and levelled up between two frames: the next level's wants still show.
    Pay(money1->ItemImport(), Bill, 4);
    // No Step between the last payment and this line, so the list never gets a frame in which the
    // old import is merely complete. It must take up the new import even so.
    money1->Levelup();
    Step();
    EXPECT_TRUE(list->gameObject()->activeSelf());
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"6"}));

    money1->Levelup();  // the last level: its condition is never met
    Step();
    EXPECT_FALSE(list->gameObject()->activeSelf());
}

TEST_F(ImportItemListTest, ScalesUpWhileThePlayerStandsInThePointAndBackFromWhereverItIs) {
    auto money2 = Model(GimmickType::Money, 2);
    ImportItemList* list = MakeList();
    list->Initialize(money2, mainCamera, uiCamera, anchor);
    Step(20);
    auto scale = [&] { return list->transform()->localScale().x; };
    EXPECT_FLOAT_EQ(scale(), 0.8f);

    money2->ItemImport()->SetIsInPlayer(true);
    // One frame for the list to notice the flag, then six at 60 a second, 0.1 s of a 0.2 s run:
    // 0.8 + 0.2 * 0.5 = 0.9.
    Step(1 + 6);
    EXPECT_NEAR(scale(), 0.9f, 1e-4f) << "half way after 0.1 s";
    Step(6);
    EXPECT_EQ(scale(), 1.0f) << "exactly the end scale after 0.2 s";

    money2->ItemImport()->SetIsInPlayer(false);
    Step(1 + 6);
    EXPECT_NEAR(scale(), 0.9f, 1e-4f);
    money2->ItemImport()->SetIsInPlayer(true);  // back in mid-way: from 0.9 towards 1.0
    // The new run takes the full 0.2 s from the current scale, not the time left for the distance:
    // half of the way from 0.9 to 1.0 is 0.95.
    Step(1 + 6);
    EXPECT_NEAR(scale(), 0.95f, 1e-4f);
    Step(6);
    EXPECT_EQ(scale(), 1.0f);

    // A new import (the level-up) is watched from then on.
    money2->Levelup();
    // The new import starts with nobody in the point, so the scale falls from 1.0 back to 0.8
    // without a call to SetIsInPlayer.
    Step(1 + 12);
    EXPECT_EQ(scale(), 0.8f);
    money2->ItemImport()->SetIsInPlayer(true);
    Step(1 + 12);
    EXPECT_EQ(scale(), 1.0f);
}

TEST_F(ImportItemListTest, FollowsItsAnchorAfterTheCameraMovedAndStaysWhileTheAnchorIsBehind) {
    auto money2 = Model(GimmickType::Money, 2);
    ImportItemList* list = MakeList();
    list->Initialize(money2, mainCamera, uiCamera, anchor);
    auto* rect = list->GetComponent<Engine::RectTransform>();
    anchor->SetPosition({2, 0, 1});

    // The camera moves in the late update, as the camera rig moves it.
    float x = 0;
    rt->AddSystem(Engine::FramePhase::LateUpdate, -100, [&] {
        x += 0.25f;
        mainCamera->transform()->SetPosition({x, 10, -10});
    });
    for (int i = 0; i < 5; ++i) {
        // The expected point is computed after the step, with the camera already moved. A list
        // that placed itself before the camera's move would lag by a frame and miss the half-pixel
        // tolerance.
        Step();
        Engine::Vector2 expected = Projected(anchor->position()), shown = OnScreen(rect);
        EXPECT_NEAR(shown.x, expected.x, 0.5f) << "frame " << i;
        EXPECT_NEAR(shown.y, expected.y, 0.5f) << "frame " << i;
    }
    Engine::Vector3 last = rect->localPosition();
    anchor->SetPosition({x, 10, -30});  // behind the camera
    // The system above keeps moving the camera in these frames, so an unchanged position means the
    // list really holds still and not that nothing moved.
    Step(3);
    EXPECT_EQ(rect->localPosition(), last);
}

TEST_F(ImportItemListTest, EnergyListShowsFromLevelOneExceptDuringAHelicopterRun) {
    auto gold = Model(GimmickType::Gold, 1);
    ImportItemList* list = MakeList("Templates/UI/ImportItemList");
    list->InitializeForEnergy(gold, mainCamera, uiCamera, anchor);
    Step();
    EXPECT_FALSE(list->gameObject()->activeSelf()) << "not at level 0";

    gold->Levelup();
    Step();
    EXPECT_TRUE(list->gameObject()->activeSelf());
    // This is the energy import's own quantity, not the 3 bills that the level 1 row asks for.
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"10"}));
    Pay(gold->EnergyItemImport(), Bill, 4);
    Step();
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"6"}));

    // With the 4 already paid this makes 10, so the import is complete as well as stopped.
    Pay(gold->EnergyItemImport(), Bill, 6);
    gold->EnergyItemImport()->SetStop(true);
    Step();
    EXPECT_FALSE(list->gameObject()->activeSelf()) << "hidden while the helicopter runs";
    gold->EnergyItemImport()->SetStop(false);
    // Lifting the stop alone would leave the 10 delivered; Clear takes them out, so the full 10
    // are wanted again.
    gold->EnergyItemImport()->Clear();
    Step();
    EXPECT_TRUE(list->gameObject()->activeSelf());
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"10"})) << "back with emptied counts";

    gold->EnergyItemImport()->SetStop(true);
    gold->Levelup();  // the stop flag carries over to the next level's energy import
    Step();
    EXPECT_FALSE(list->gameObject()->activeSelf());
    // The entry now shows 6, the energy want of level 2, which proves that the list moved to the
    // new import while it was hidden.
    gold->EnergyItemImport()->SetStop(false);
    Step();
    EXPECT_EQ(ShownCounts(listRoot), (std::vector<std::string>{"6"}));
}

TEST_F(ImportItemListTest, ListsOnlyReadTheirModels) {
    auto money1 = Model(GimmickType::Money, 1);
    auto gold = Model(GimmickType::Gold, 1);
    gold->Levelup();
    money1->ItemImport()->SetIsInPlayer(true);
    Pay(money1->ItemImport(), Gold, 1);
    Pay(gold->EnergyItemImport(), Bill, 3);
    // Taken before any list exists, so a write made by Initialize would show up as well as one
    // made in a later frame.
    const std::string before = Fingerprint(*money1) + Fingerprint(*gold);

    MakeList()->Initialize(money1, mainCamera, uiCamera, anchor);
    MakeList("Templates/UI/ImportItemList")->InitializeForEnergy(gold, mainCamera, uiCamera, anchor);
    auto* fraction = Make<ImportItemListItem>("Templates/UI/ImportItemListItem", root->transform());
    // Index 1 is the gold want, with 1 of 3 delivered above, hence "1/3" below.
    fraction->Initialize(money1->ItemImport()->Items()[1], ImportItemUIType::Fraction);
    Step(60);
    EXPECT_EQ(Fingerprint(*money1) + Fingerprint(*gold), before);
    // The single entry was made last under the root, so it is the last child and `back()` picks it
    // and not one of the lists.
    EXPECT_EQ(ShownCounts(root->transform()).back(), "1/3");
}
