#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/GroundBody.h"
#include "tarn/tests/game/flow/GameRun.h"

using namespace Tarn;

namespace {

// What walking the whole stage finds, switched-off parts included: the order SolidBodies keeps.
std::vector<GroundBody*> Walked(const StageController& stage) { return stage.GetComponentsInChildren<GroundBody>(true); }

}  // namespace

// Bodies on the stage's own object, nested, two on one object, switched off, reordered, moved
// away, destroyed, and one under another stage: found as a walk of the stage finds them.
TEST(SolidBodies, InTheOrderAWalkOfTheStageFindsThem) {
    Engine::Runtime rt;
    ASSERT_TRUE(rt.StartFirstScene("Empty"));
    Engine::Runtime::CurrentScope current(rt);
    auto* stageGo = Engine::GameObject::Create("Stage");
    auto* stage = stageGo->AddComponent<StageController>();
    auto* other = Engine::GameObject::Create("OtherStage")->AddComponent<StageController>();
    other->gameObject()->AddComponent<GroundBody>();

    auto child = [](Engine::GameObject* parent, const char* name) { return Engine::GameObject::Create(name, parent->transform()); };
    Engine::GameObject* a = child(stageGo, "A");
    Engine::GameObject* b = child(stageGo, "B");
    Engine::GameObject* a1 = child(a, "A1");
    Engine::GameObject* a2 = child(a, "A2");
    b->AddComponent<GroundBody>();
    a2->AddComponent<GroundBody>();
    a->AddComponent<GroundBody>();
    a1->AddComponent<GroundBody>();
    a1->AddComponent<GroundBody>();
    stageGo->AddComponent<GroundBody>();
    child(b, "B1")->AddComponent<GroundBody>();
    a2->SetActive(false);
    ASSERT_EQ(Walked(*stage).size(), 7u);
    EXPECT_EQ(stage->SolidBodies(), Walked(*stage));

    a->transform()->SetAsLastSibling();
    EXPECT_EQ(stage->SolidBodies(), Walked(*stage)) << "after reordering";
    a1->transform()->SetParent(b->transform());
    EXPECT_EQ(stage->SolidBodies(), Walked(*stage)) << "after moving a part";
    Engine::DestroyImmediate(a->GetComponent<GroundBody>());
    EXPECT_EQ(stage->SolidBodies(), Walked(*stage)) << "after destroying one";
    EXPECT_EQ(other->SolidBodies(), Walked(*other));
}

// On the stages a player plays: the same bodies, in the same order, as a walk of the stage finds.
TEST(SolidBodies, OnThePlayedStagesAsAWalkFindsThem) {
    for (int clears : {0, 2}) {
        SCOPED_TRACE("stage " + std::to_string(clears + 1));
        GameRun run({1280, 720}, clears, "solid" + std::to_string(clears), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        const StageController* stage = scene->Stage();
        ASSERT_FALSE(Walked(*stage).empty());
        EXPECT_EQ(stage->SolidBodies(), Walked(*stage));
    }
}
