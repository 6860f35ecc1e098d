// Plays the real game headless with a simple bot steering the one finger, and checks that the first
// stage can be cleared from a fresh save: pile -> money gimmick -> goal, then the result and the
// next stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "game/GameSetup.h"
#include "game/flow/GameManager.h"
#include "game/flow/MainGameScene.h"
#include "game/data/UserSaveData.h"
#include "game/gimmicks/GimmickControllerBase.h"
#include "game/gimmicks/GimmickGoalController.h"
#include "game/stage/ItemImportController.h"
#include "game/stage/ItemStockController.h"
#include "game/stage/PlayerController.h"
#include "game/level/StageController.h"

using namespace Tarn;

namespace {

constexpr float kStep = 1.f / 60.f;

class Bot {
public:
    explicit Bot(Engine::Runtime& rt) : rt_(rt) {}

    // Steers toward `target` on the ground, or stands still when near it (or when target is null).
    void Drive(Engine::Transform* player, const Engine::Vector3* target) {
        Engine::Vector2 anchor{640, 360};
        bool move = false;
        Engine::Vector2 dir{0, 0};
        if (target && player) {
            Engine::Vector3 d = *target - player->position();
            d.y = 0;
            float dist = glm::length(d);
            if (dist > 0.9f) {  // import points and piles take anyone standing within about a unit
                move = true;
                // The camera looks along +Z from behind: screen right is +X, screen up is +Z.
                dir = Engine::Vector2(d.x, d.z) / dist;
            }
        }
        if (move) {
            Engine::Vector2 at = anchor + dir * 120.f;
            if (!down_) {
                Engine::Input::Submit(Engine::InputEvents::TouchDown(1, anchor));
                down_ = true;
            } else {
                Engine::Input::Submit(Engine::InputEvents::TouchMove(1, at));
            }
            last_ = at;
        } else if (down_) {
            Engine::Input::Submit(Engine::InputEvents::TouchUp(1, last_));
            down_ = false;
        }
        rt_.Step(kStep);
    }

private:
    Engine::Runtime& rt_;
    bool down_ = false;
    Engine::Vector2 last_{640, 360};
};

int Carried(PlayerController* player) {
    return player && player->Model() ? player->Model()->ItemStock()->Quantity() : 0;
}

bool Wants(ItemImportController* import) {
    return import && import->Model() && !import->Model()->IsCompleted() && !import->Model()->Items().empty();
}

}  // namespace

TEST(AutoplayTest, AFreshPlayerClearsTheFirstStageAndMovesOnToTheSecond) {
    auto dataDir = std::filesystem::temp_directory_path() / ("tarn-autoplay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    {
        Engine::RuntimeOptions o;
        o.contentPath = std::string(TARN_SOURCE_DIR) + "/content";
        o.dataPath = dataDir.string();
        Engine::Runtime rt(o);
        InstallGame(rt);
        ASSERT_TRUE(rt.StartFirstScene("Boot"));
        Bot bot(rt);

        MainGameScene* scene = nullptr;
        for (int i = 0; i < 600 && !(scene && scene->State() == MainGameScene::GameState::Main); ++i) {
            rt.Step(kStep);
            scene = Engine::FindObjectOfType<MainGameScene>();
        }
        ASSERT_TRUE(scene) << "the main game scene never ran";
        ASSERT_EQ(scene->State(), MainGameScene::GameState::Main);
        StageController* stage = scene->Stage();
        ASSERT_TRUE(stage);
        ASSERT_EQ(stage->Model()->Id(), 1);

        GimmickGoalController* goal = stage->Goal();
        ASSERT_TRUE(goal);
        GimmickControllerBase* money = nullptr;
        for (auto* g : stage->Gimmicks())
            if (g->Model() && g->Model()->Type() == GimmickType::Money && g->Model()->Id() == 1) money = g;
        ASSERT_TRUE(money);

        // Up to ten minutes of play at 60 frames a second.
        bool collecting = true;
        for (int frame = 0; frame < 60 * 600 && scene->State() == MainGameScene::GameState::Main; ++frame) {
            PlayerController* player = scene->Player();
            ASSERT_TRUE(player);
            // Build the money gimmick once, then carry everything to the goal.
            bool moneyBuilt = money->Model()->Level() >= 1;
            ItemImportController* target = !moneyBuilt ? money->ItemImport()
                                                        : (Wants(goal->ItemImport()) ? goal->ItemImport() : nullptr);
            int carried = Carried(player);
            if (carried == 0) collecting = true;
            if (collecting && (player->Model()->ItemStock()->IsMax() || (carried > 0 && target == money->ItemImport() && carried >= 10)))
                collecting = false;

            Engine::Vector3 where;
            if (collecting) {
                // The stage pile while it lasts, then the money gimmick's own pile.
                ItemStockController* pile = stage->DefaultItemStock();
                if (pile && pile->IsEmpty()) pile = money->ItemStock();
                if (!pile) break;
                where = pile->transform()->position();
                if (pile->IsEmpty() && carried > 0) collecting = false;
            } else if (target) {
                where = target->transform()->position();
            } else {
                where = player->transform()->position();
            }
            bot.Drive(player->transform(), &where);
        }
        EXPECT_NE(scene->State(), MainGameScene::GameState::Main) << "the goal never levelled up";
        EXPECT_EQ(UserSaveData::Load().ClearCount(), 1) << "the clear is saved when the result starts";

        // The result plays, the first stage shows no advert, and stage 2 is set up.
        for (int i = 0; i < 60 * 60 && !(scene->State() == MainGameScene::GameState::Main && scene->Stage() &&
                                          scene->Stage()->Model()->Id() == 2);
             ++i)
            rt.Step(kStep);
        ASSERT_TRUE(scene->Stage());
        EXPECT_EQ(scene->Stage()->Model()->Id(), 2) << "still in state " << static_cast<int>(scene->State());
        EXPECT_EQ(scene->State(), MainGameScene::GameState::Main);
    }
    std::filesystem::remove_all(dataDir);
}
