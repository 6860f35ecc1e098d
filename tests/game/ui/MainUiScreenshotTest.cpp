/*
 * Renders the main game UI over a sample stage into an offscreen surface, saves the picture and
 * checks a few of its pixels. The order matters: the surface is opened and the saved progress set
 * before the game model starts, the stage is bound to that model, and the UI scene is given the
 * sample's camera. The models are then filled so that lists, piles and the player's row have
 * something to show. The final checks find the goal's list by its anchor, then test its position
 * and colour and the colour of the corner panel.
 */
#include <gtest/gtest.h>
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/HudArea.h"

#include <string>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/OffscreenSurface.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/tests/game/ui/UiFixture.h"
#include "tarn/tests/engine/render/OffscreenRequired.h"

using namespace Tarn;
using UiTest::UiFixture;

namespace {

// A small stage in daylight: ground, the goal, a money gimmick with its pile, a gold mine, the stage pile.
constexpr const char* kSample = R"({
  "name": "Sample",
  "children": [
    {"name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {
      "ambientSkyColor": "#7c8cae", "ambientGroundColor": "#6e5e54",
      "skyTopColor": "#5fa0f5", "skyHorizonColor": "#d8ecff", "skyBottomColor": "#e8f0f8"}}]},
    {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "fields": {"color": "#fff6e8", "intensity": 0.8}}]},
    {"name": "Ground", "scale": [4, 1, 4], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "Primitive/Plane", "material": "Materials/Gimmicks/Money/Sand"}}]},
    {"name": "Stage", "components": [{"type": "StageController", "fields": {
      "gimmickSettings": [{"Type": 1, "Id": 1, "Gimmick": "Stage/Goal"}, {"Type": 2, "Id": 1, "Gimmick": "Stage/Money1"},
                          {"Type": 3, "Id": 1, "Gimmick": "Stage/Gold1"}],
      "playerRoot": "Stage/PlayerRoot", "defaultItemStock": "Stage/Pile"}}],
     "children": [
      {"template": "Templates/Gimmicks/Goal", "name": "Goal", "position": [5, 0, 3], "rotation": [0, -20, 0]},
      {"template": "Templates/Gimmicks/Money", "name": "Money1", "position": [-5, 0, 2], "rotation": [0, 25, 0]},
      {"template": "Templates/Gimmicks/GoldMine", "name": "Gold1", "position": [-3, 0, 9], "rotation": [0, 10, 0]},
      {"name": "Pile", "position": [2.5, 0, -1], "components": [
        {"type": "ItemStockPositionGeneratorGridYXZ", "fields": {"XCount": 3, "YCount": 4, "ZCount": 3}},
        {"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "ItemStockController", "fields": {"generator": "Stage/Pile", "collider": "Stage/Pile"}}]},
      {"name": "PlayerRoot", "position": [0, 0, -3]}
    ]},
    {"name": "MainCamera", "tag": "MainCamera", "position": [0, 21, -15], "rotation": [52, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 45}}]}
  ]
})";

}  // namespace

class MainUiScreenshotTest : public UiFixture {};

TEST_F(MainUiScreenshotTest, MainGameUiOverASampleStage) {
    std::string error;
    // The size is the one that the pixel positions below are written for. Without a surface there
    // is nothing to draw on, so the rest of the test depends on this succeeding.
    auto surface = Engine::Graphics::OpenOffscreen(*rt, {1334, 750, 4}, error);
    if (!surface) TARN_SKIP_WITHOUT_OFFSCREEN(error);

    GameManager::Instance()->GetUserSaveData()->SetClearCount(4);  // stage 5: money 1 levels on, the gold mine opens
    MainGameModel::Instance()->StartGame();
    auto sample = Engine::Template::Parse(nlohmann::json::parse(kSample), "Sample.json", error);
    ASSERT_TRUE(sample) << error;
    Engine::GameObject* world = Engine::Instantiate(*sample);
    ASSERT_TRUE(world);
    // The stage is a child of the sample here, so the paths in its fields start with "Stage/".
    auto* stage = world->transform()->Find("Stage")->gameObject()->GetComponent<StageController>();
    auto* camera = world->transform()->Find("MainCamera")->gameObject()->GetComponent<Engine::Camera>();
    stage->Initialize(MainGameModel::Instance()->Stage());

    rt->RequestLoad("MainGameUi", Engine::LoadSceneMode::Additive);
    Step();
    ASSERT_TRUE(MainGameUiScene::Instance());
    // The sample's own camera is used, so the lists are projected with the same view that draws
    // the stage.
    MainGameUiScene::Instance()->Initialize(camera);

    // Money 1 built (the goal opens), its pile full, the player carrying bills and gold.
    GimmickControllerBase* money = stage->Gimmicks()[1];
    // Levelup only changes the money gimmick. CheckUnlock comes after it, so that the goal's
    // condition is looked at with money 1 already built.
    money->Model()->Levelup();
    MainGameModel::Instance()->Stage()->CheckUnlock();
    GimmickControllerBase* gold = stage->Gimmicks()[2];
    gold->Model()->Levelup();
    // Four single units of kind 1 go in as energy, which leaves that list partly filled.
    for (int i = 0; i < 4; ++i) gold->Model()->EnergyItemImport()->Add(ItemModel(1, 1, 1));
    ItemStockController* pile = money->ItemStock();
    ASSERT_TRUE(pile);
    // The limit is read from the model, so the pile is full whatever size the level's settings
    // give it.
    const int max = pile->Model()->Max();
    pile->Add(ItemModel(1, max, max), true);
    auto player = MainGameModel::Instance()->Player();
    // The player needs a slot for each kind before units are added: the gimmick's product first,
    // then kind 2 with room for 20.
    player->SetStockItem(money->Model()->ProduceItemType());
    player->ItemStock()->SetNewItem(std::make_shared<ItemModel>(2, 0, 20));
    // Twelve of kind 1 and three of kind 2 are carried, so the row shows two different counts.
    for (int i = 0; i < 12; ++i) player->ItemStock()->Add(1);
    for (int i = 0; i < 3; ++i) player->ItemStock()->Add(2);
    for (int i = 0; i < 6; ++i) stage->Model()->Gimmicks()[0]->ItemImport()->Add(ItemModel(1, 1, 1));

    Engine::Disposable row = MainGameUiScene::Instance()->Main()->StartGame(stage, MainGameModel::Instance()->Player());
    // A second and a half of frames lets the UI reach its resting layout before the picture is
    // taken.
    Step(90);
    const std::string path = std::string(TARN_BINARY_DIR) + "/main-game-ui.png";
    // The capture is requested before the Step that draws the frame, and ReadPixels follows that
    // Step, so the checks look at a finished frame.
    rt->Service<Engine::RenderSystem>().CaptureScreenshot(path);
    Step();
    Engine::Image img = rt->Service<Engine::RenderSystem>().ReadPixels();
    ASSERT_EQ(img.width, 1334);

    // The goal's list is a cream bubble near its label anchor (beside the vehicle where above the
    // anchor it would cover it).
    Engine::Transform* goalLabel = stage->Gimmicks()[0]->ItemImport()->UIPosition();
    // Looked up by anchor and not by position among the children, so the order in which the lists
    // are built does not matter.
    ImportItemList* goalList = nullptr;
    for (auto* list : MainGameUiScene::Instance()->Main()->ImportItemListRoot()->gameObject()->GetComponentsInChildren<ImportItemList>())
        if (list->Anchor() == goalLabel) goalList = list;
    ASSERT_TRUE(goalList);
    const Engine::Rect drawn = HudArea::DrawnScreenRect(goalList->GetComponent<Engine::RectTransform>());
    // The middle of the drawn bubble, moved 20 pixels down; y grows upwards here.
    const Engine::Vector2 at{drawn.x + drawn.width * 0.5f, drawn.y + drawn.height * 0.5f - 20.f};
    const Engine::Vector3 anchor = camera->WorldToScreenPoint(goalLabel->position());
    // A quarter of the width is 333.5 pixels, enough room for a list that was moved aside to keep
    // its gimmick visible.
    EXPECT_LT(glm::distance(at, Engine::Vector2(anchor.x, anchor.y)), 0.25f * img.width) << "the list strays from its goal";
    // The window is 100 by 40 pixels, 4000 in all. More than 1000 must be cream, which leaves room
    // for the icon and text drawn over the bubble.
    int cream = 0;
    for (int y = static_cast<int>(at.y) - 20; y < static_cast<int>(at.y) + 20; ++y)
        for (int x = static_cast<int>(at.x) - 50; x < static_cast<int>(at.x) + 50; ++x) {
            Engine::Color32 c = img.At(x, y);
            cream += c.r > 235 && c.g > 225 && c.b > 200;
        }
    EXPECT_GT(cream, 1000);
    // The player's row sits in the top-left corner: dark panels.
    Engine::Color32 corner = img.At(214, 750 - 34);
    EXPECT_LT(corner.r, 90);
    EXPECT_LT(corner.g, 90);
}
