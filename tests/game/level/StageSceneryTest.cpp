/*
 * Builds each of ten stages through a real game run and checks the scenery laid out on it. For
 * every stage the test collects the points where play happens, each with the room it needs, and
 * measures each prop's footprint against them and against the path the vehicle drives at the end.
 * It then plans and builds the same stage again and expects the same props. Theme names and the
 * first stage's props are carried across the loop, so that the last stage can be compared with the
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/physics/Collider.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/level/StageScenery.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/tests/game/flow/GameRun.h"

using namespace Tarn;

namespace {

Engine::Vector2 Ground(const Engine::Component* c) {
    const Engine::Vector3 p = c->transform()->position();
    return {p.x, p.z};
}

// Distance between a prop's footprint and a segment on the ground.
float Gap(const SceneProp& prop, Engine::Vector2 from, Engine::Vector2 to) {
    // Starts above any distance a stage can have, so the first sample always replaces it.
    float best = 1e9f;
    // The segment is tested at 41 evenly spaced points with both ends included: i = 0 gives from
    // and i = 40 gives to. On a 20 unit segment the samples lie 0.5 apart.
    for (int i = 0; i <= 40; ++i) {
        const Engine::Vector2 p = from + (to - from) * (static_cast<float>(i) / 40.f);
        const SceneryZone footprint{prop.at, prop.end, prop.radius};
        best = std::min(best, footprint.Distance(p));
    }
    return best;
}

}  // namespace

// Every stage, as the game sets it up: no prop stands on an installation, its import points or
// piles, the stage pile, the player's start or the vehicle's way out; props are scenery only (no
// collider); and a stage is laid out the same way every time it is built.
TEST(StageSceneryTest, PropsKeepOffPlayOnEveryStageAndRepeat) {
    std::vector<std::string> themes;
    // Copied out of stage 1, because the run that owns the layout ends with its pass of the loop.
    std::vector<SceneProp> firstStageProps;
    // Counts the stages already cleared, so 0 clears plays stage 1 and 9 clears plays stage 10.
    for (int clears = 0; clears < 10; ++clears) {
        SCOPED_TRACE("stage " + std::to_string(clears + 1));
        GameRun run({1280, 720}, clears, "scenery" + std::to_string(clears), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        StageController* stage = scene->Stage();
        ASSERT_EQ(stage->Model()->Id(), clears + 1);
        auto* scenery = stage->GetComponentInChildren<StageScenery>();
        ASSERT_TRUE(scenery);
        const SceneryLayout& layout = scenery->Layout();
        ASSERT_GT(layout.props.size(), 10u);
        themes.push_back(scenery->Theme().name);

        // A point that props must leave free; room is the smallest distance allowed between it and
        // a prop's footprint.
        struct Keep {
            std::string what;
            Engine::Vector2 at;
            float room;
        };
        std::vector<Keep> keep;
        for (GimmickControllerBase* g : stage->Gimmicks()) {
            // One that stays shut for the whole stage is never shown; its layout does not place it.
            if (g->Model()->IsLocked() && g->Model()->Condition()->Type() == GimmickConditionType::Max) continue;
            keep.push_back({g->gameObject()->Name(), Ground(g), 3.f});
            if (auto* import = g->ItemImport()) keep.push_back({g->gameObject()->Name() + " import", Ground(import), 1.f});
            if (auto* pile = g->ItemStock()) keep.push_back({g->gameObject()->Name() + " pile", Ground(pile), 1.f});
            if (auto* gold = dynamic_cast<GimmickGoldController*>(g); gold && gold->EnergyItemImport())
                keep.push_back({"energy import", Ground(gold->EnergyItemImport()), 1.f});
        }
        keep.push_back({"stage pile", Ground(stage->DefaultItemStock()), 1.5f});
        keep.push_back({"player", Ground(scene->Player()), 1.f});

        // The vehicle speeds up from rest for the whole drive.
        const auto& goalConfig = GameConfig::Instance()->Gimmick().Goal();
        // Distance covered from rest under constant acceleration, half of a times t squared: an
        // acceleration of 2 over 3 seconds gives 9 units.
        const float drive = 0.5f * goalConfig.Accel() * goalConfig.TotalTime() * goalConfig.TotalTime();
        GimmickGoalController* goal = stage->Goal();
        ASSERT_TRUE(goal && goal->ResultMoveTarget());
        const Engine::Vector2 from = Ground(goal);
        // Only the direction to the move target is used; how far the vehicle goes comes from
        // drive. The target must not share the goal's ground point, or there would be no direction
        // to normalize.
        const Engine::Vector2 way = glm::normalize(Ground(goal->ResultMoveTarget()) - from);

        for (const SceneProp& prop : layout.props) {
            for (const Keep& k : keep)
                EXPECT_GE((SceneryZone{prop.at, prop.end, prop.radius}.Distance(k.at)), k.room)
                    << "a prop at (" << prop.at.x << ", " << prop.at.y << ") stands on " << k.what;
            EXPECT_GE(Gap(prop, from, from + way * drive), 1.5f)
                << "a prop at (" << prop.at.x << ", " << prop.at.y << ") stands in the vehicle's way";
            EXPECT_TRUE(layout.island.Contains(prop.at) && layout.island.Contains(prop.end)) << "a prop stands in the water";
        }
        EXPECT_TRUE(scenery->gameObject()->GetComponentsInChildren<Engine::Collider>(true).empty())
            << "scenery must not collide with the player";

        const auto zones = StageScenery::PlayZones(*stage);
        // Plan is given the stage number, theme, zones, road and plot again, and must return the
        // props the running stage already has.
        EXPECT_EQ(StageScenery::Plan(clears + 1, scenery->Theme(), zones.zones, zones.road, stage->LayoutPlot()).props,
                  layout.props);
        // Counted before the rebuild and compared one frame after it: parts left over from the
        // first build would show up as a higher number.
        const int parts = scenery->transform()->childCount();
        scenery->Build(*stage, clears + 1);
        run.Step();
        EXPECT_EQ(scenery->Layout().props, layout.props);
        EXPECT_EQ(scenery->transform()->childCount(), parts) << "building again replaces the scenery";
        if (clears == 0) firstStageProps = layout.props;
        if (clears == 9) EXPECT_NE(layout.props, firstStageProps) << "stage 10 is laid out like stage 1";
    }
    EXPECT_NE(themes.front(), themes.back()) << "stage 10 looks like stage 1";
}
