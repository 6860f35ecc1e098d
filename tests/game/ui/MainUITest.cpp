/*
 * Runs the main game UI against a small stage parsed from JSON and checks what it builds from the
 * models. LoadUiScene brings in the UI scene and its camera, NewStage starts the game model and
 * binds a stage to it, and MainUI's StartGame then creates the import lists, the pile markers and
 * the player's item row. StartGame returns a Disposable that keeps the row following the player's
 * item kinds until it is disposed. The tests read the result after a Step, and also check that a
 * second stage replaces the first one's widgets and that the UI leaves the models unchanged.
 */
#include <gtest/gtest.h>
#include "tarn/game/ui/ScreenFollow.h"
#include "tarn/game/ui/HudArea.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ItemStockUI.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/PlayerItemListItem.h"
#include "tarn/tests/game/ui/ListsFixture.h"

using namespace Tarn;
using UiTest::ListsFixture;

namespace {

// A stage laid out like the designer's: the goal, the first money gimmick, a gold mine, the stage pile.
constexpr const char* kStage = R"({
  "name": "TestStage",
  "components": [{"type": "StageController", "fields": {
    "gimmickSettings": [{"Type": 1, "Id": 1, "Gimmick": "Goal"}, {"Type": 2, "Id": 1, "Gimmick": "Money1"},
                        {"Type": 3, "Id": 1, "Gimmick": "Gold1"}],
    "playerRoot": "PlayerRoot", "defaultItemStock": "Pile"}}],
  "children": [
    {"template": "Templates/Gimmicks/Goal", "name": "Goal", "position": [0, 0, 8]},
    {"template": "Templates/Gimmicks/Money", "name": "Money1", "position": [-4, 0, 2]},
    {"template": "Templates/Gimmicks/GoldMine", "name": "Gold1", "position": [5, 0, 2]},
    {"name": "Pile", "position": [3, 0, 0], "components": [
      {"type": "ItemStockPositionGeneratorGridYXZ"},
      {"type": "BoxCollider", "fields": {"isTrigger": true}},
      {"type": "ItemStockController", "fields": {"generator": "Pile", "collider": "Pile"}}]},
    {"name": "PlayerRoot"}
  ]
})";

// Writes the levels, conditions, item counts and stock limits of both models into one string, so
// that two calls can be compared to tell whether anything in it changed. A gimmick of type 2 with
// id 1 at level 0 starts as "2:1 L0". Values left out of the string, such as positions, are not
// covered by the comparison.
std::string Fingerprint(const StageModel& stage, const PlayerModel& player) {
    std::string s;
    for (const auto& g : stage.Gimmicks()) {
        s += fmt::format("{}:{} L{} c{} ", static_cast<int>(g->Type()), g->Id(), g->Level(), g->Condition()->IsCompleted());
        for (const auto& item : g->ItemImport()->Items()) s += fmt::format("{}/{} ", item->Quantity(), item->Max());
        s += fmt::format("in{} stock{}/{} | ", g->ItemImport()->IsInPlayer(), g->ItemStock()->Quantity(), g->ItemStock()->Max());
    }
    for (const auto& item : player.ItemStock()->ItemList()) s += fmt::format("p{}:{}/{} ", item->Type(), item->Quantity(), item->Max());
    return s;
}

}  // namespace

class MainUITest : public ListsFixture {
protected:
    // Parsed once and kept, so that a test can instantiate several stages from it. EXPECT is used
    // because the ASSERT macros return from the function, which a constructor does not allow.
    MainUITest() {
        std::string error;
        stageTemplate = Engine::Template::Parse(nlohmann::json::parse(kStage), "TestStage.json", error);
        EXPECT_TRUE(stageTemplate) << error;
    }

    // The UI scene's objects as the scene file lays them out.
    void LoadUiScene() {
        // The load is only requested here; the scene's instance is read after the Step that
        // carries it out.
        rt->RequestLoad("MainGameUi", Engine::LoadSceneMode::Additive);
        Step();
        scene = MainGameUiScene::Instance();
        ASSERT_TRUE(scene);
        ASSERT_TRUE(scene->Main());
        // The world camera is handed over before any StartGame, because the lists are placed by
        // projecting world points through it.
        scene->Initialize(mainCamera);
        ui = scene->Main();
    }

    // A new stage as the main game sets one up.
    StageController* NewStage() {
        // The model is started first, since the controller is then initialized with the stage
        // model it holds. A failed instantiation comes back as null.
        MainGameModel::Instance()->StartGame();
        auto* stage = Engine::Instantiate<StageController>(*stageTemplate);
        if (stage) stage->Initialize(MainGameModel::Instance()->Stage());
        return stage;
    }

    // The live import lists in child order, which the tests index by gimmick. Objects already
    // marked for destruction are skipped, because they can still hang under the root when a new
    // stage has just replaced them.
    std::vector<ImportItemList*> Lists() const {
        std::vector<ImportItemList*> out;
        auto* root = ui->ImportItemListRoot();
        for (int i = 0; i < root->childCount(); ++i) {
            auto* go = root->GetChild(i)->gameObject();
            if (!go->IsPendingDestroy()) out.push_back(go->GetComponent<ImportItemList>());
        }
        return out;
    }
    // The counts as the player's row displays them, one string for each entry, so the checks
    // compare what is on screen and not the model.
    std::vector<std::string> Row() const { return ShownCounts(ui->PlayerItemRoot()); }

    // Shared by every NewStage call in a test; each call makes a separate stage from it.
    std::shared_ptr<Engine::Template> stageTemplate;
    MainGameUiScene* scene = nullptr;
    MainUI* ui = nullptr;
};

TEST_F(MainUITest, StartGameBuildsAListPerGimmickAMarkerPerPileAndThePlayersRow) {
    LoadUiScene();
    EXPECT_EQ(ui->MainCamera(), mainCamera);
    EXPECT_EQ(ui->UiCamera(), scene->UiCamera());
    ASSERT_TRUE(ui->UiCamera());

    StageController* stage = NewStage();
    ASSERT_TRUE(stage);
    // Held in a local on purpose: disposing it is what stops the row, as the end of this test
    // checks.
    Engine::Disposable row = ui->StartGame(stage, MainGameModel::Instance()->Player());
    Step();

    auto lists = Lists();
    // Three gimmicks give four lists, because the gold mine has one for building and one for
    // energy.
    ASSERT_EQ(lists.size(), 4u) << "goal, money, gold, and the gold mine's energy";
    EXPECT_EQ(lists[0]->gameObject()->Name(), "ImportItemList") << "the goal's list is the plain one";
    EXPECT_EQ(lists[1]->gameObject()->Name(), "ImportItemListLevelup");
    EXPECT_FALSE(lists[0]->gameObject()->activeSelf()) << "the goal opens once money 1 is built";
    ASSERT_TRUE(lists[1]->gameObject()->activeSelf());
    EXPECT_EQ(ShownCounts(lists[1]->transform()->Find("Frame/List")), (std::vector<std::string>{"10"}));
    ASSERT_EQ(stage->GetItemStocks().size(), 2u) << "the money gimmick's pile and the gold pile";
    EXPECT_EQ(ui->ItemStockUIRoot()->childCount(), 2);
    EXPECT_EQ(Row(), (std::vector<std::string>{"0"}));

    // The money gimmick's list hangs over its import point's label.
    GimmickControllerBase* money = stage->Gimmicks()[1];
    auto* rect = lists[1]->GetComponent<Engine::RectTransform>();
    // Both points are in screen pixels: the import point projected from the world, and the place
    // where the list was really drawn. They may differ by half a pixel.
    Engine::Vector2 expected = Projected(money->ItemImport()->UIPosition()->position()), shown = OnScreen(rect);
    EXPECT_NEAR(shown.x, expected.x, 0.5f);
    EXPECT_NEAR(shown.y, expected.y, 0.5f);

    // The player picks up bills: the entry follows; a new kind rebuilds the row.
    auto player = MainGameModel::Instance()->Player();
    // The Ref turns false once its object is destroyed, so it can tell an entry that was updated
    // from one that was rebuilt with the same text.
    Engine::Ref<Engine::GameObject> billEntry(ui->PlayerItemRoot()->GetChild(0)->gameObject());
    player->ItemStock()->Add(1);
    player->ItemStock()->Add(1);
    Step();
    EXPECT_EQ(Row(), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(billEntry) << "a count change is followed by the entry, not by a rebuild";
    // Kind 2 with quantity 0 and limit 20: the row gains a "0" beside the "2" already shown.
    player->ItemStock()->SetNewItem(std::make_shared<ItemModel>(2, 0, 20));
    Step();
    EXPECT_EQ(Row(), (std::vector<std::string>{"2", "0"}));
    // The last child is taken because a rebuild may leave older entries in front of the new ones.
    auto* goldIcon = ui->PlayerItemRoot()->GetChild(ui->PlayerItemRoot()->childCount() - 1)->Find("Icon");
    EXPECT_EQ(goldIcon->gameObject()->GetComponent<Engine::UI::Image>()->sprite(),
              GameConfig::Instance()->Item().GetAsset(2)->Icon02());

    // The main state ends: the row stops following the player's kinds.
    row.Dispose();
    // A third kind arrives after the Dispose, so the row has to stay at two entries.
    player->ItemStock()->SetNewItem(std::make_shared<ItemModel>(3, 0, 20));
    Step();
    EXPECT_EQ(Row().size(), 2u);
}

TEST_F(MainUITest, TheNextStageReplacesTheListsAndMarkersAndTheUiWritesNothing) {
    LoadUiScene();
    StageController* first = NewStage();
    Engine::Disposable row = ui->StartGame(first, MainGameModel::Instance()->Player());
    Step();
    // Refs and not plain pointers, so the lists can still be asked whether they exist after the
    // stage change.
    std::vector<Engine::Ref<ImportItemList>> old;
    for (auto* l : Lists()) old.emplace_back(l);
    int markers = ui->ItemStockUIRoot()->childCount();

    // The old row is disposed and the old stage destroyed before the next one starts. The Step
    // after StartGame lets the destruction finish before the Refs are checked.
    row.Dispose();
    Engine::Destroy(first->gameObject());
    StageController* second = NewStage();
    row = ui->StartGame(second, MainGameModel::Instance()->Player());
    Step();
    for (auto& l : old) EXPECT_FALSE(l) << "the previous stage's lists are gone";
    EXPECT_EQ(Lists().size(), 4u);
    EXPECT_EQ(ui->ItemStockUIRoot()->childCount(), markers);

    const auto& stage = *MainGameModel::Instance()->Stage();
    const auto& player = *MainGameModel::Instance()->Player();
    // The player is put at the money gimmick's import point before the fingerprint is taken, so
    // the 90 frames run with the UI reacting to it and the flag itself does not count as a change.
    stage.Gimmicks()[1]->ItemImport()->SetIsInPlayer(true);
    const std::string before = Fingerprint(stage, player);
    Step(90);
    EXPECT_EQ(Fingerprint(stage, player), before);
}

TEST_F(MainUITest, TheGoldMinesEnergyListHangsOverItsEnergyPointFromLevelOne) {
    // Set before NewStage, because StartGame picks the stage from the saved progress.
    GameManager::Instance()->GetUserSaveData()->SetClearCount(4);  // stage 5 has the gold mine
    LoadUiScene();
    StageController* stage = NewStage();
    Engine::Disposable row = ui->StartGame(stage, MainGameModel::Instance()->Player());
    Step();
    // The energy list is the last one built, after the gold mine's own list, and is hidden while
    // the mine is at level 0.
    ImportItemList* energy = Lists().back();
    EXPECT_FALSE(energy->gameObject()->activeSelf());

    auto& gimmicks = MainGameModel::Instance()->Stage()->Gimmicks();
    std::shared_ptr<GimmickModel> gold;
    for (const auto& g : gimmicks)
        if (g->Type() == GimmickType::Gold) gold = g;
    ASSERT_TRUE(gold);
    gold->Levelup();
    Step(2);
    ASSERT_TRUE(energy->gameObject()->activeSelf());
    EXPECT_EQ(ShownCounts(energy->transform()->Find("Frame/List")), (std::vector<std::string>{"10"}));
    // Index 2 follows the order of gimmickSettings: goal, money, gold.
    auto* goldController = dynamic_cast<GimmickGoldController*>(stage->Gimmicks()[2]);
    ASSERT_TRUE(goldController);
    Engine::Vector2 expected = Projected(goldController->EnergyItemImport()->UIPosition()->position());
    Engine::Vector2 shown = OnScreen(energy->GetComponent<Engine::RectTransform>());
    // Over its point, unless there it would cover the mine: then moved off the mine.
    const GroundBody* body = ScreenFollow::BodyOf(goldController->EnergyItemImport()->UIPosition());
    ASSERT_TRUE(body && body->isActiveAndEnabled()) << "the built mine stands in the way";
    // A list within half a pixel of its point passes at once. A moved one must be clear of the
    // mine on at least one side; the rectangles may touch, as a list ending at x = 300 beside a
    // mine starting at 300 does.
    if (glm::distance(shown, expected) > 0.5f) {
        const Engine::Rect mine = ScreenFollow::ScreenRectOfBody(*mainCamera, *body);
        const Engine::Rect list = HudArea::DrawnScreenRect(energy->GetComponent<Engine::RectTransform>());
        EXPECT_TRUE(list.xMax() <= mine.xMin() || list.xMin() >= mine.xMax() || list.yMax() <= mine.yMin() ||
                    list.yMin() >= mine.yMax())
            << "the list moved from its point and still covers the mine";
    }
}
