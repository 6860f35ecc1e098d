// Stage layouts: the shipped ones hold the rules and differ, the game applies them before the stage
// is initialised, the footprints they are checked with match the templates, and broken layouts are
// refused with the file's field named.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/StageMaster.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/level/StageLayout.h"
#include "tarn/game/level/StageScenery.h"
#include "tarn/game/level/StageTheme.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/RiseIntoPlace.h"
#include "tarn/tests/game/flow/GameRun.h"

using namespace Tarn;
using Engine::Vector2;

namespace {

// Reads a record straight from the source tree's content folder. The strict option makes the
// reader refuse fields it does not know. A refusal is a failed expectation and the record is still
// returned as far as it was read; a missing file or broken JSON throws from parse.
template <class T>
T ReadFile(const std::string& relative) {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/content/" + relative);
    const nlohmann::json doc = nlohmann::json::parse(in);
    T out;
    std::string error;
    EXPECT_TRUE(Engine::FromJson(out, doc, error, Engine::JsonReadOptions{true})) << relative << ": " << error;
    return out;
}

// Layouts are flat: their second coordinate is the world's z, and height is left out.
Vector2 Ground(const Engine::Transform* t) { return {t->position().x, t->position().z}; }

}  // namespace

TEST(StageLayouts, ShippedLayoutsHoldTheRulesAndTheTenStagesDiffer) {
    const auto layouts = ReadFile<StageLayouts>("Resources/StageLayouts.json");
    const auto stages = ReadFile<StageMaster>("Resources/MasterData/StageMaster.json");
    const auto gimmicks = ReadFile<GimmickMaster>("Resources/MasterData/GimmickMaster.json");
    const auto themes = ReadFile<StageThemes>("Resources/StageThemes.json");
    std::string error;
    // CheckValues judges the layout file by itself, CheckAgainst compares it with the stage table,
    // the gimmick table and the themes. Both put the reason into the error text.
    EXPECT_TRUE(layouts.CheckValues(error)) << error;
    EXPECT_TRUE(layouts.CheckAgainst(stages, gimmicks, &themes, error)) << error;

    std::vector<nlohmann::json> seen;
    float lastArea = 0;
    for (const StageMaster::Param& row : stages.param) {
        SCOPED_TRACE("stage " + std::to_string(row.id));
        const StageLayout* layout = layouts.ForStage(row.id);
        ASSERT_TRUE(layout) << "every stage row has a layout";
        // Where things stand, not the stage number, must differ.
        nlohmann::json places = Engine::ToJson(*layout);
        // The stage number is different in each layout and would make any two of them unequal. The
        // ground goes as well, so that two equal arrangements on different grounds still count as
        // the same.
        places.erase("stage");
        places.erase("ground");
        // Compared with all earlier stages, not just the one before, so a repeat further back is
        // found too.
        for (const nlohmann::json& other : seen) EXPECT_NE(places, other) << "laid out like an earlier stage";
        seen.push_back(places);
        // The plot grows (or keeps its size) as the stages add installations.
        const float area = (layout->plot.max.x - layout->plot.min.x) * (layout->plot.max.y - layout->plot.min.y);
        // This relies on the table listing its rows in stage order. After a plot of 12 by 14, area
        // 168, the next one needs at least 168, whatever its shape.
        EXPECT_GE(area, lastArea);
        lastArea = area;
        // The ground is the island theme's.
        EXPECT_EQ(layout->ground, themes.ForStage(row.id).ground);
    }
    EXPECT_EQ(themes.ForStage(5).ground, "snow");
    EXPECT_EQ(themes.ForStage(10).ground, "snow");
}

// The game arranges the one template by the stage's layout before the stage starts: the placed
// parts stand where the layout says, the scenery's plot is the layout's (so everything that takes
// the plot from the scenery follows it), and the plot is drawn in the layout's ground.
TEST(StageLayouts, TheGameArrangesTheTemplateByTheStagesLayout) {
    const auto layouts = ReadFile<StageLayouts>("Resources/StageLayouts.json");
    const auto themes = ReadFile<StageThemes>("Resources/StageThemes.json");
    // A run with this many cleared stages plays the next one, so these are stages 1, 5 and 10.
    for (int clears : {0, 4, 9}) {
        SCOPED_TRACE("stage " + std::to_string(clears + 1));
        GameRun run({720, 1280}, clears, "layout" + std::to_string(clears), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        StageController* stage = scene->Stage();
        const StageLayout* layout = layouts.ForStage(clears + 1);
        ASSERT_TRUE(layout);
        // World positions come through the parents' transforms and may carry rounding, so a
        // distance under 0.001 units passes as equal.
        auto near = [](Vector2 a, Vector2 b) { return glm::length(a - b) < 1e-3f; };
        EXPECT_TRUE(near(Ground(stage->Goal()->transform()), layout->goal.at));
        for (const LayoutPlacement& p : layout->gimmicks) {
            bool found = false;
            // The layout leads the search: a placement is matched by type and id together, since
            // ids repeat between types, and one without a counterpart on the stage leaves found
            // false.
            for (const auto& s : stage->GimmickSettings())
                if (static_cast<int>(s.Type()) == p.type && s.Id() == p.id) {
                    found = true;
                    EXPECT_TRUE(near(Ground(s.Gimmick()->transform()), p.at)) << LayoutKindOf(p.type) << " " << p.id;
                    // The angle is read back between 0 and 360, so the layout's yaw is brought
                    // into that range first: -90 becomes 270, 90 becomes 450 and then 90 again.
                    EXPECT_NEAR(s.Gimmick()->transform()->localEulerAngles().y, std::fmod(p.yaw + 360.f, 360.f), 0.01f);
                }
            EXPECT_TRUE(found);
        }
        EXPECT_TRUE(near(Ground(stage->DefaultItemStock()->transform()), layout->pile));
        EXPECT_TRUE(near(Ground(stage->PlayerRoot()), layout->playerRoot));
        auto* scenery = stage->GetComponentInChildren<StageScenery>();
        ASSERT_TRUE(scenery);
        // Compared exactly, without the tolerance above, because the scenery should hold the
        // layout's own numbers and not positions worked out from transforms.
        EXPECT_EQ(scenery->Layout().plot.min, layout->plot.min);
        EXPECT_EQ(scenery->Layout().plot.max, layout->plot.max);
        EXPECT_EQ(scenery->Theme().plot, themes.Ground(layout->ground)->plot);
    }
}

// The footprints the layouts are checked with are the templates' own: every part of an
// installation lies in its footprint's area, and its pay rings and piles are where the spots are.
TEST(StageLayouts, FootprintsMatchTheInstallationsTemplates) {
    const auto layouts = ReadFile<StageLayouts>("Resources/StageLayouts.json");
    Engine::RuntimeOptions o;
    o.contentPath = TARN_BUILD_CONTENT_DIR;
    Engine::Runtime rt(o);
    // No scene is played here. The game is installed on a bare runtime so that the templates below
    // can be instantiated one at a time.
    InstallGame(rt);
    // Pairs the kind a footprint is filed under with the template it describes; the two names can
    // differ, as Gold and GoldMine do.
    const std::vector<std::pair<std::string, std::string>> kinds{{"Goal", "Templates/Gimmicks/Goal"},
                                                                 {"Money", "Templates/Gimmicks/Money"},
                                                                 {"Gold", "Templates/Gimmicks/GoldMine"},
                                                                 {"RunningMachine", "Templates/Gimmicks/RunningMachine"}};
    for (const auto& [kind, address] : kinds) {
        SCOPED_TRACE(kind);
        const LayoutFootprint* f = layouts.Footprint(kind);
        ASSERT_TRUE(f);
        auto t = Engine::Assets::Load<Engine::Template>(address);
        ASSERT_TRUE(t);
        auto* g = Engine::Instantiate<GimmickControllerBase>(*t, nullptr);
        ASSERT_TRUE(g);
        const Engine::Transform* root = g->transform();
        // Footprints are given relative to the installation's root, so positions are brought into
        // the root's space before the comparison, again keeping x and z.
        auto local = [root](const Engine::Transform* x) {
            const Engine::Vector3 p = root->InverseTransformPoint(x->position());
            return Vector2(p.x, p.z);
        };
        // Switched-off parts are included, since looks that are hidden now can be shown later and
        // must stay within the same area. A part is judged by the position of its transform.
        for (const Engine::MeshRenderer* r : g->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
            const Vector2 p = local(r->transform());
            EXPECT_TRUE(p.x >= f->area.min.x && p.x <= f->area.max.x && p.y >= f->area.min.y && p.y <= f->area.max.y)
                << r->gameObject()->Name() << " at (" << p.x << ", " << p.y << ") lies outside the footprint";
        }
        std::vector<Vector2> places;
        // Import and stock are both optional, so an installation adds just the places it has. The
        // mine's second import, for energy, is known only to its own class, hence the cast.
        if (g->ItemImport()) places.push_back(local(g->ItemImport()->transform()));
        if (g->ItemStock()) places.push_back(local(g->ItemStock()->transform()));
        if (auto* gold = dynamic_cast<GimmickGoldController*>(g); gold && gold->EnergyItemImport())
            places.push_back(local(gold->EnergyItemImport()->transform()));
        for (const Vector2& p : places) {
            bool spot = false;
            // A spot matches within 0.15 units, a looser limit than for placements, so a spot may
            // be written with rounded numbers.
            for (const LayoutSpot& s : f->spots) spot = spot || glm::length(s.at - p) < 0.15f;
            EXPECT_TRUE(spot) << "no spot of the footprint at (" << p.x << ", " << p.y << ")";
        }
        // The loop finds a place that no spot covers; the equal count finds a spot left over for
        // which the template has no place.
        EXPECT_EQ(places.size(), f->spots.size());
        // Removed before the next kind is instantiated.
        Engine::Destroy(g->gameObject());
    }
}

namespace {

// A small valid file: stage 1 with the goal, money installation 1, the pile and the start.
nlohmann::json ValidFile() {
    // The base that each broken case changes in one value, so it has to pass all checks by itself.
    // Areas are relative to the placement: the money installation at (-3, 0) covers x -4.4 to 0.4
    // and z -3 to 1.3, the goal at (-0.5, 5.8) covers z 1.8 to 6.8, the pile x 1.7 to 4.3, the
    // start x -0.8 to 0.8. None of them overlap and all lie within the plot. Moving one number
    // here can upset the figures that the cases expect.
    return nlohmann::json::parse(R"({
      "footprints": [
        {"kind": "Goal", "area": {"min": [-2, -4], "max": [2, 1]}, "solids": [{"min": [-1.8, -1], "max": [1.8, 1]}],
         "spots": [{"name": "the pay ring", "at": [0, -3.3], "radius": 0.7}], "drive": [1, 0]},
        {"kind": "Money", "area": {"min": [-1.4, -3], "max": [3.4, 1.3]}, "solids": [{"min": [-1.2, -1.1], "max": [1.2, 1.1]}],
         "spots": [{"name": "the pay ring", "at": [0, -2.1], "radius": 0.7}]},
        {"kind": "Pile", "area": {"min": [-1.3, -1], "max": [1.3, 1]}, "spots": [{"name": "the pile", "at": [0, 0], "radius": 0.6}]},
        {"kind": "Player", "area": {"min": [-0.8, -0.8], "max": [0.8, 0.8]}}
      ],
      "stages": [
        {"stage": 1, "plot": {"min": [-6, -6], "max": [6, 8]}, "ground": "sand",
         "goal": {"type": 1, "id": 1, "at": [-0.5, 5.8], "yaw": 0},
         "gimmicks": [{"type": 2, "id": 1, "at": [-3, 0], "yaw": 0}],
         "pile": [3, -4.2], "playerRoot": [0, -4.5]}
      ]
    })");
}

// Just the row for stage 1, so a layout for another stage has no row to match.
StageMaster OneStage() {
    StageMaster m;
    m.param.resize(1);
    m.param[0].id = 1;
    return m;
}

GimmickMaster Gimmicks(bool withSecondMoney) {
    GimmickMaster m;
    GimmickMaster::Param money;
    money.type = 2;
    money.id = 1;
    // Both money rows open on stage 1, which obliges a layout of stage 1 to place them.
    money.unlockStage = 1;
    m.param.push_back(money);
    if (withSecondMoney) {
        // push_back copies the row, so the same variable serves again and the second row differs
        // only in its id.
        money.id = 2;
        m.param.push_back(money);
    }
    return m;
}

}  // namespace

TEST(StageLayouts, BrokenLayoutsAreRefusedNamingTheField) {
    StageThemes themes;
    // Sand is the one ground known here: the valid file uses it, and another name has to be
    // refused.
    themes.grounds.push_back({"sand", {}, {}});
    struct Case {
        const char* what;
        std::string pointer;  // JSON pointer of the value to change
        nlohmann::json value;
        std::string error;    // what the refusal says (a part of it)
        // Set for faults that show only beside the tables; such a file must first pass
        // CheckValues.
        bool againstTables = false;
        // Adds the money row that the valid file does not place. That case writes the ground it
        // already has, so its fault comes from the table alone.
        bool secondMoney = false;
    };
    // The numbers follow from the valid file. At (0, 4) the installation covers z 1 to 5.3 and
    // runs into the goal, which begins at 1.8. At x -5.5 it reaches to -6.9, past the plot's edge
    // at -6. With the plot drawn out to 14 and the goal ending at 6.8, 7.2 units stay empty. With
    // its maximum x at -7 the plot is -1 wide. Driving towards negative z, the goal's solid, x
    // -2.3 to 1.3, meets the money installation's, x -4.2 to -1.8.
    const std::vector<Case> cases{
        {"an installation on the goal", "/stages/0/gimmicks/0/at", {0, 4}, "stages[0].gimmicks[0]: money installation 1 overlaps the goal"},
        {"the pile under the start", "/stages/0/pile", {0, -5}, "stages[0].playerRoot: the player's start overlaps the stage pile"},
        {"an installation past the plot", "/stages/0/gimmicks/0/at", {-5.5, 0}, "stages[0].gimmicks[0]: money installation 1 reaches past the plot"},
        {"a pay ring walled in", "/footprints/1/solids",
         nlohmann::json::parse(R"([{"min": [-1.4, -3], "max": [3.4, -2.9]}, {"min": [-1.4, -3], "max": [-1.3, 1.3]},
                                   {"min": [3.3, -3], "max": [3.4, 1.3]}, {"min": [-1.4, -1.3], "max": [3.4, 1.3]}])"),
         "stages[0].gimmicks[0]: the player cannot reach the pay ring of money installation 1 from his start"},
        {"the start in a solid", "/footprints/3/solids", nlohmann::json::parse(R"([{"min": [-0.5, -0.5], "max": [0.5, 0.5]}])"),
         "stages[0].playerRoot: the player's start is blocked"},
        {"an installation in the goal's way", "/footprints/0/drive", {0, -1}, "stages[0].goal: money installation 1 stands in the goal's way off the plot"},
        {"a plot with an empty far third", "/stages/0/plot/max", {6, 14}, "stages[0].plot: a band 7.2 units deep across the plot holds nothing"},
        {"a plot turned inside out", "/stages/0/plot/max", {-7, 8}, "stages[0].plot: the plot must be wider and deeper than 2 units"},
        {"an unknown footprint kind", "/footprints/2/kind", "Crate", "footprints[2].kind: \"Crate\" is not a kind"},
        {"a kind without a footprint", "/footprints/2/kind", "Gold", "stages[0].pile: no footprint of kind \"Pile\""},
        {"a goal that is not the goal", "/stages/0/goal/id", 2, "stages[0].goal: the goal is type 1, id 1"},
        {"a placement of no installation", "/stages/0/gimmicks/0/type", 7, "stages[0].gimmicks[0].type: 7 is not an installation"},
        {"the same installation twice", "/stages/0/gimmicks/1", nlohmann::json::parse(R"({"type": 2, "id": 1, "at": [3, 3]})"),
         "stages[0].gimmicks[1]: money installation 1 is placed twice"},
        {"a second layout for a stage", "/stages/1", ValidFile()["stages"][0], "stages[1].stage: stage 1 has a layout already"},
        {"a stage the table lacks", "/stages/0/stage", 4, "stages[0].stage: the stage table has no row 4", true},
        {"a gimmick the table lacks", "/stages/0/gimmicks/0/id", 3, "stages[0].gimmicks[0]: the gimmick table has no money installation 3", true},
        {"a gimmick of the stage left out", "/stages/0/ground", "sand",
         "stages[0].gimmicks: money installation 2 opens on stage 1 but is not placed", true, true},
        {"a ground no theme has", "/stages/0/ground", "lava", "stages[0].ground: \"lava\" is not one of the grounds", true},
    };
    {
        // The unchanged file is checked first. If it were refused, the refusals below would prove
        // nothing about the single value each case changes.
        const StageLayouts valid = [] {
            StageLayouts l;
            std::string e;
            EXPECT_TRUE(Engine::FromJson(l, ValidFile(), e, Engine::JsonReadOptions{true})) << e;
            return l;
        }();
        std::string error;
        EXPECT_TRUE(valid.CheckValues(error)) << error;
        EXPECT_TRUE(valid.CheckAgainst(OneStage(), Gimmicks(false), &themes, error)) << error;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so no change carries over into the next.
        nlohmann::json file = ValidFile();
        // Assigning through the pointer also creates what is not there yet: the player footprint
        // gains its solids, and index 1 of a list with one entry appends a second.
        file[nlohmann::json::json_pointer(c.pointer)] = c.value;
        StageLayouts layouts;
        std::string error;
        // Reading must succeed even for a broken case: the faults lie in the values, not in the
        // form of the file, so it is the checks that have to find them.
        ASSERT_TRUE(Engine::FromJson(layouts, file, error, Engine::JsonReadOptions{true})) << error;
        bool ok = layouts.CheckValues(error);
        if (c.againstTables) {
            // Shows that the first check lets this file through, so the refusal that follows comes
            // from the tables.
            ASSERT_TRUE(ok) << error;
            ok = layouts.CheckAgainst(OneStage(), Gimmicks(c.secondMoney), &themes, error);
        }
        EXPECT_FALSE(ok);
        // Only a part of the message has to match, so it may say more, but the field's path and
        // the reason must be in it.
        EXPECT_NE(error.find(c.error), std::string::npos) << "the error says: " << error;
    }
    // A misspelt field is refused by the reader, with its path.
    nlohmann::json file = ValidFile();
    // Differs from the real field in one capital letter. The real field is still there, so the
    // refusal comes from the unknown name and not from a missing value.
    file["stages"][0]["playerroot"] = {0, 0};
    StageLayouts layouts;
    std::string error;
    EXPECT_FALSE(Engine::FromJson(layouts, file, error, Engine::JsonReadOptions{true}));
    EXPECT_NE(error.find("playerroot"), std::string::npos) << error;
}

// A newly opened installation comes up out of the ground to its place and stops there.
TEST(RiseIntoPlaceTest, RisesFromBelowPastItsPlaceAndSettlesThere) {
    // Below gives the share of the depth still to rise: 1 at the start, 0 in place, and a negative
    // value while the object stands above its place.
    EXPECT_FLOAT_EQ(RiseIntoPlace::Below(0.f), 1.f);
    EXPECT_FLOAT_EQ(RiseIntoPlace::Below(1.f), 0.f);
    float lowest = 1.f;
    // Samples the curve in steps of a hundredth. The limit of -0.2 allows an overshoot of less
    // than a fifth of the depth, which is 0.32 units for the depth of 1.6 used below.
    for (int i = 0; i <= 100; ++i) lowest = std::min(lowest, RiseIntoPlace::Below(i / 100.f));
    EXPECT_LT(lowest, 0.f) << "it goes a little past its place";
    EXPECT_GT(lowest, -0.2f) << "but only a little";

    Engine::Runtime rt;
    Engine::GameObject* go = Engine::GameObject::Create("Installation");
    const Engine::Vector3 rest(2, 0, 3);
    auto rise = RiseIntoPlace::Play(go->transform(), rest, 1.6f, 0.5f);
    // No frame has run yet: Play itself puts the object at its lowest point, so it is not seen at
    // its place for a frame before it rises.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, -1.6f);
    float previous = -1.6f;
    // 15 frames are 0.25 s, half of the 0.5 s. The strict comparison is limited to this half
    // because the curve comes back down after its overshoot.
    for (int frame = 0; frame < 15; ++frame) {
        rt.Step(1.f / 60.f);
        const float y = go->transform()->localPosition().y;
        EXPECT_GT(y, previous) << "it keeps rising through the first half";
        previous = y;
    }
    // With these 30 frames 0.75 s have passed, well beyond the end. The exact comparison asks that
    // the rest position itself is set at the end and that later frames leave it alone.
    for (int frame = 0; frame < 30; ++frame) rt.Step(1.f / 60.f);
    EXPECT_EQ(go->transform()->localPosition(), rest);
}
