#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Math.h"

namespace Tarn {

class GimmickMaster;
class StageController;
class StageMaster;
class StageThemes;

// A rectangle on the ground plane (x, z), in the stage's own coordinates or an installation's.
struct LayoutRect {
    Engine::Vector2 min{0, 0}, max{0, 0};

    bool Overlaps(const LayoutRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool Inside(const LayoutRect& o) const {
        return min.x >= o.min.x && max.x <= o.max.x && min.y >= o.min.y && max.y <= o.max.y;
    }

    template <class V>
    void VisitFields(V& v) {
        v("min", min);
        v("max", max);
    }
};

// A place on a footprint that the player must be able to walk to (a pay ring, a pile).
struct LayoutSpot {
    std::string name;
    Engine::Vector2 at{0, 0};
    float radius = 0.5f;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("at", at);
        v("radius", radius);
    }
};

// The ground one kind of placed thing takes, unturned, around its origin: `area` is kept for it
// alone (nothing else may reach into it), `solids` are the parts the player cannot walk through,
// `spots` the places he must reach; the goal also names the way it drives off (`drive`).
struct LayoutFootprint {
    // "Goal", "Money", "Gold", "RunningMachine" (the gimmick kinds), "Pile" or "Player".
    std::string kind;
    LayoutRect area;
    std::vector<LayoutRect> solids;
    std::vector<LayoutSpot> spots;
    Engine::Vector2 drive{0, 0};

    template <class V>
    void VisitFields(V& v) {
        v("kind", kind);
        v("area", area);
        v("solids", solids);
        v("spots", spots);
        v("drive", drive);
    }
};

// Where one placed installation stands on a stage: its (type, id) as in the gimmick table and the
// stage template's settings, its ground position and its turn about the vertical (degrees).
struct LayoutPlacement {
    std::int32_t type = 0;
    std::int32_t id = 0;
    Engine::Vector2 at{0, 0};
    float yaw = 0;

    template <class V>
    void VisitFields(V& v) {
        v("type", type);
        v("id", id);
        v("at", at);
        v("yaw", yaw);
    }
};

// One stage row's arrangement of the stage template: the plot and its ground, the goal, the
// installations, the stage's own pile and the player's start.
struct StageLayout {
    std::int32_t stage = 0;
    LayoutRect plot;
    // A ground of StageThemes' `grounds`; empty: the island theme's own.
    std::string ground;
    LayoutPlacement goal{1, 1, {0, 0}, 0};
    std::vector<LayoutPlacement> gimmicks;
    Engine::Vector2 pile{0, 0};
    Engine::Vector2 playerRoot{0, 0};

    template <class V>
    void VisitFields(V& v) {
        v("stage", stage);
        v("plot", plot);
        v("ground", ground);
        v("goal", goal);
        v("gimmicks", gimmicks);
        v("pile", pile);
        v("playerRoot", playerRoot);
    }
};

// The stage layouts ("StageLayouts" in the built-in resources folder). The main loop keeps one
// stage template; each stage row may have a layout here that moves the template's parts before
// the stage is initialised. A stage row without one keeps the template's positions.
class StageLayouts {
public:
    static constexpr const char* ConfigName = "StageLayouts";
    static constexpr const char* FileName = "Resources/StageLayouts.json";

    // The cached layouts, or the file loaded and checked now against the run's tables. A file that
    // is missing, unreadable or refused by a check is logged once (file and field) and gives no
    // layouts: every stage keeps the template's positions.
    static StageLayouts* Instance();
    static void SetInstance(std::shared_ptr<StageLayouts> layouts);

    // The layout of a stage row (by the row's id), or null.
    const StageLayout* ForStage(std::int32_t stageRowId) const;
    const LayoutFootprint* Footprint(const std::string& kind) const;

    std::vector<LayoutFootprint> footprints;
    std::vector<StageLayout> stages;

    template <class V>
    void VisitFields(V& v) {
        v("footprints", footprints);
        v("stages", stages);
    }

    // What the file alone must hold: known kinds with footprints, one layout per stage row, and on
    // each stage everything inside the plot, nothing overlapping, every spot reachable from the
    // player's start, the goal's way out clear, and no wide band of the plot left empty.
    // Sets `error` to "<json path>: <why>".
    bool CheckValues(std::string& error) const;
    // What it must hold against the other content: every layout is for a stage row, places only
    // gimmicks of the gimmick table, places every gimmick that can open on that stage, and names
    // grounds the themes have.
    bool CheckAgainst(const StageMaster& stages, const GimmickMaster& gimmicks, const StageThemes* themes,
                      std::string& error) const;
};

// The footprint kind of a gimmick type ("Money" for 2, ...), or "" for none.
const char* LayoutKindOf(std::int32_t gimmickType);

// The axis-aligned ground rectangle that `local` covers once turned by `yaw` degrees and moved to `at`.
LayoutRect PlaceRect(const LayoutRect& local, Engine::Vector2 at, float yaw);
Engine::Vector2 PlacePoint(Engine::Vector2 local, Engine::Vector2 at, float yaw);

// Moves the template's parts where `layout` puts them and hands the plot to the stage (and so to
// its scenery). Parts the layout does not name keep the template's positions.
void ApplyStageLayout(StageController& stage, const StageLayout& layout);

}  // namespace Tarn
