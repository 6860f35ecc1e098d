/*
 * Checks how a gimmick's display switches between looks, each a set of scene objects and optional
 * renderer materials chosen by level id. One component is driven through a sequence of Change
 * calls, and after each call the active objects and the body's material are compared with a table.
 * The calls share state, so each starts from what the one before left behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/gimmicks/DispChangeContoller.h"

using namespace Tarn;

namespace {

TEST(DispChangeContoller, ShowsTheLookOfTheLevelOrTheLastLookAndSwapsItsMaterials) {
    Engine::Runtime rt;
    Engine::GameObject* root = Engine::GameObject::Create("Gimmick");
    auto* disp = root->AddComponent<DispChangeContoller>();
    auto* body = Engine::GameObject::Create("Body", root->transform())->AddComponent<Engine::MeshRenderer>();
    auto plain = std::make_shared<Engine::Material>("Plain");
    auto gold = std::make_shared<Engine::Material>("Gold");
    body->SetSharedMaterial(plain);
    Engine::GameObject* sign = Engine::GameObject::Create("Sign", root->transform());
    Engine::GameObject* house = Engine::GameObject::Create("House", root->transform());
    Engine::GameObject* tower = Engine::GameObject::Create("Tower", root->transform());

    // Level 0 shows the sign; level 1 the house; level 2 the house again with a tower and gold.
    std::vector<MainSetting> settings(3);
    settings[0].Id = 0;
    settings[0].SceneObjects = {sign};
    // Level 0 names the plain material itself; otherwise going back from gold would keep gold, as
    // the level 1 case shows.
    settings[0].Renderers = {RendererSetting{body, plain}};
    settings[1].Id = 1;
    settings[1].SceneObjects = {house};
    settings[2].Id = 2;
    // The house belongs to two looks, so hiding the objects of the other looks must not hide it
    // when level 1 or 2 is shown.
    settings[2].SceneObjects = {house, tower};
    settings[2].Renderers = {RendererSetting{body, gold}};
    disp->SetSettings(settings);

    struct Case {
        int id;
        bool sign, house, tower;
        std::shared_ptr<Engine::Material> material;
    };
    // The order matters. Level 1 comes after level 2 so that the tower has to go off and the gold
    // material has to stay from the earlier look. Id 7 then falls back to the last entry, level 2,
    // which turns the tower on again.
    const Case cases[] = {
        {0, true, false, false, plain},
        {2, false, true, true, gold},
        {1, false, true, false, gold},  // a look without renderer settings keeps the material
        {7, false, true, true, gold},   // no look of its own: the last one
        {0, true, false, false, plain},
    };
    for (const Case& c : cases) {
        disp->Change(c.id);
        EXPECT_EQ(sign->activeSelf(), c.sign) << c.id;
        EXPECT_EQ(house->activeSelf(), c.house) << c.id;
        EXPECT_EQ(tower->activeSelf(), c.tower) << c.id;
        // Compares pointers: the body must hold the very material object given in the settings,
        // not a copy.
        EXPECT_EQ(body->sharedMaterial(), c.material) << c.id;
    }

    // With no settings there is not even a last look to fall back on.
    auto* empty = Engine::GameObject::Create("Empty")->AddComponent<DispChangeContoller>();
    empty->Change(1);  // nothing to show: nothing happens
    // Still on from the final case, level 0: the empty component has not touched another gimmick's
    // objects.
    EXPECT_TRUE(sign->activeSelf());
}

}  // namespace
