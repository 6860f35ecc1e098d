/*
 * Runs a bare gimmick controller against real models and checks what it shows and plays as the
 * model's level changes. The path under test goes from a player delivering carried items at the
 * import point, through the model's level-up, to the look, the effect, the sound and the next
 * import. Initialize binds the controller to a model, after its display, effects and import point
 * have been set. Most effects are checked after stepping the runtime some frames.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/tests/game/gimmicks/GimmickFixture.h"

using namespace Tarn;
using namespace GimmickTest;
using ModelTest::GimmickTable;

namespace {

// The base alone: a gimmick without behaviour of its own.
class PlainGimmick : public GimmickControllerBase {};

// Supplies the gimmick table, models made from it and a fully wired gimmick, so that the tests
// differ only in which models they bind and how they drive them.
class GimmickControllerBaseTest : public GimmickFixture {
protected:
    // Money asks for 3 of item 1 at level 0 and 2 at levels 1 and 2, so two level-ups cost 5. Its
    // level 3 row has a condition that never opens. The gold row starts locked and opens once the
    // money gimmick is at level 1.
    std::shared_ptr<GimmickMaster> table = GimmickTable({
        {.type = 2, .id = 1, .level = 0, .t1 = 1, .q1 = 3},
        {.type = 2, .id = 1, .level = 1, .produceItemType = 1, .produceItemMax = 20, .speed = 1, .t1 = 1, .q1 = 2},
        {.type = 2, .id = 1, .level = 2, .produceItemType = 1, .produceItemMax = 20, .speed = 1, .t1 = 1, .q1 = 2},
        {.type = 2, .id = 1, .level = 3, .conditionType = 99},
        {.type = 3, .id = 1, .level = 0, .conditionType = 1, .p1 = 2, .p2 = 1, .p3 = 1, .t1 = 1, .q1 = 2},
    });

    std::shared_ptr<GimmickModel> Model(GimmickType type, int level = 0) {
        return std::make_shared<GimmickModel>(table, 1, type, 1, level);
    }

    // A gimmick at the origin with a look per level 0..2, a level-1 effect, an import point with
    // two colliders that sits on "Spot1" from level 1 on.
    struct Built {
        PlainGimmick* gimmick;
        // Indexed by level: looks[1] is the object shown at level 1.
        std::vector<Engine::GameObject*> looks;
        Engine::GameObject* effect;
        Engine::Transform* spot1;
        ItemImportController* import;
    };
    Built Build() {
        Built b{};
        Engine::GameObject* root = Engine::GameObject::Create("Gimmick");
        b.gimmick = root->AddComponent<PlainGimmick>();
        auto* disp = root->AddComponent<DispChangeContoller>();
        std::vector<MainSetting> looks;
        for (int level = 0; level < 3; ++level) {
            Engine::GameObject* look = Engine::GameObject::Create("Look" + std::to_string(level), root->transform());
            b.looks.push_back(look);
            MainSetting s;
            s.Id = level;
            s.SceneObjects.emplace_back(look);
            looks.push_back(std::move(s));
        }
        disp->SetSettings(std::move(looks));
        b.gimmick->SetDispChange(disp);
        b.effect = Engine::GameObject::Create("Effect1", root->transform());
        // Starts off, so finding it active later proves that the level-up turned it on.
        b.effect->SetActive(false);
        // Level 1 only, for half a second.
        b.gimmick->SetLevelEffects({LevelEffectSetting{1, b.effect, 0.5f}});
        b.spot1 = Engine::GameObject::Create("Spot1", root->transform())->transform();
        b.spot1->SetLocalPosition({5, 0, 0});
        b.import = MakeImportPoint({0, 0, 0}, root->transform(), {2.f, 2.f});
        b.gimmick->SetItemImport(b.import);
        // At level 1 the point goes to Spot1 and uses collider index 1. Levels 0 and 2 have no
        // entry, which the tests use to check the default collider.
        b.gimmick->SetItemImportSettings({ItemImportSetting{1, b.spot1, 1}});
        return b;
    }

    // Lists in level order which looks are active, so {false, true, false} means that only level
    // 1's look is shown. Comparing the whole list also catches an old look left on.
    static std::vector<bool> Shown(const Built& b) {
        std::vector<bool> out;
        for (auto* look : b.looks) out.push_back(look->activeSelf());
        return out;
    }
};

TEST_F(GimmickControllerBaseTest, ALockedGimmickStaysHiddenUntilItsConditionIsMet) {
    Built b = Build();
    auto money = Model(GimmickType::Money);
    auto gold = Model(GimmickType::Gold);
    GimmickModel::List stage = {money, gold};
    // Binding alone must hide both the gimmick and its import point, as gold's condition is not
    // met yet.
    b.gimmick->Initialize(gold);
    EXPECT_FALSE(b.gimmick->gameObject()->activeSelf());
    EXPECT_FALSE(b.import->gameObject()->activeSelf());

    money->SetLevel(1);
    // The test calls CheckUnlock itself, with the list holding both models; no stage does it here.
    gold->CheckUnlock(stage);
    rt.Step(kFrame);
    EXPECT_TRUE(b.gimmick->gameObject()->activeSelf());
    EXPECT_TRUE(b.import->gameObject()->activeSelf());
    EXPECT_EQ(b.import->Model(), gold->ItemImport());
    EXPECT_EQ(Shown(b), (std::vector<bool>{true, false, false}));
}

TEST_F(GimmickControllerBaseTest, CompletedImportsLevelUpWithTheirSoundLookEffectAndAFreshImport) {
    Built b = Build();
    auto money = Model(GimmickType::Money);
    std::vector<std::pair<GimmickType, int>> levelups;  // type, and the model's level when told
    // Reading the level inside the callback pins down the order: the model must already be at the
    // new level when subscribers are told.
    b.gimmick->OnLevelupAsObservable().Subscribe(
        [&](const GimmickType& type) { levelups.emplace_back(type, money->Level()); });
    b.gimmick->Initialize(money);
    // An Always condition at level 0: shown and open at once.
    EXPECT_TRUE(b.gimmick->gameObject()->activeSelf());
    EXPECT_TRUE(b.import->gameObject()->activeSelf());
    EXPECT_EQ(b.import->Model(), money->ItemImport());
    EXPECT_EQ(Shown(b), (std::vector<bool>{true, false, false}));

    auto* player = MakePlayer({0, 0, 0});
    // Ten items cover both payments, 3 and then 2, and leave the 5 checked further down.
    Carry(player, 1, 10);
    ASSERT_TRUE(StepUntil([&] { return !levelups.empty(); }, 120));
    EXPECT_EQ(levelups[0], std::make_pair(GimmickType::Money, 1));
    rt.StepFrames(2, kFrame);
    // The step from level 0 to 1 plays the build sound; the next one plays the level-up sound
    // instead.
    EXPECT_EQ(Playing(SEName::Build), 1);
    EXPECT_EQ(Playing(SEName::Levelup), 0);
    EXPECT_EQ(Shown(b), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(b.effect->activeSelf());
    // Level 1's import: new, empty, on Spot1 with its second collider.
    EXPECT_EQ(b.import->Model(), money->ItemImport());
    // The player still carries items but stands at the origin, while the point is now 5 units
    // away, so the new import stays empty.
    EXPECT_EQ(money->ItemImport()->Items()[0]->Quantity(), 0);
    EXPECT_EQ(b.import->transform()->parent(), b.spot1);
    EXPECT_TRUE(b.import->Colliders()[1]->enabled());
    EXPECT_FALSE(b.import->Colliders()[0]->enabled());

    // Together with the two frames stepped above, this goes past the effect's 0.5 seconds.
    rt.StepSeconds(0.5f, kFrame);
    EXPECT_FALSE(b.effect->activeSelf()) << "the effect goes off after its duration";

    // The player moves to the point's new place and pays the level-1 wants.
    player->transform()->SetPosition(b.spot1->position());
    ASSERT_TRUE(StepUntil([&] { return levelups.size() == 2; }, 120));
    EXPECT_EQ(levelups[1], std::make_pair(GimmickType::Money, 2));
    rt.StepFrames(2, kFrame);
    EXPECT_EQ(Playing(SEName::Levelup), 1);
    EXPECT_EQ(Shown(b), (std::vector<bool>{false, false, true}));
    // No place for level 2: the point stays where it was, on its first collider.
    EXPECT_EQ(b.import->transform()->parent(), b.spot1);
    EXPECT_TRUE(b.import->Colliders()[0]->enabled());
    EXPECT_EQ(Carried(player).size(), 5u);

    // Level 3 has a look of its own nowhere: the last look stays; its condition never opens.
    money->SetLevel(3);
    rt.Step(kFrame);
    EXPECT_EQ(Shown(b), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(b.import->gameObject()->activeSelf());
    // A closed condition hides the whole gimmick only before it is built, as in the locked test
    // above; at level 3 just the import point goes away.
    EXPECT_TRUE(b.gimmick->gameObject()->activeSelf());
}

TEST_F(GimmickControllerBaseTest, BindingAgainReplacesTheWatchesOfTheEarlierModel) {
    Built b = Build();
    auto first = Model(GimmickType::Money);
    auto second = Model(GimmickType::Money);
    int levelups = 0;
    // Subscribed before both bindings, so the subscription has to survive the second Initialize
    // while the watches on the first model are dropped.
    b.gimmick->OnLevelupAsObservable().Subscribe([&](const GimmickType&) { ++levelups; });
    b.gimmick->Initialize(first);
    b.gimmick->Initialize(second);

    first->SetLevel(2);  // the earlier model no longer drives the look
    rt.Step(kFrame);
    EXPECT_EQ(Shown(b), (std::vector<bool>{true, false, false}));

    auto* player = MakePlayer({0, 0, 0});
    // More than the 3 items that level 0 asks for, so a shortage cannot be what holds back a
    // second level-up.
    Carry(player, 1, 10);
    ASSERT_TRUE(StepUntil([&] { return levelups > 0; }, 120));
    // Time for a duplicate notification to show up. A real second level-up is not due: the point
    // has moved to Spot1, away from the player.
    rt.StepFrames(30, kFrame);
    EXPECT_EQ(levelups, 1) << "one level-up per completion, not one per binding";
    EXPECT_EQ(second->Level(), 1);
    // Still the level set by hand above: the delivered items counted for the second model only.
    EXPECT_EQ(first->Level(), 2);
}

}  // namespace
