#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/game/level/StageTheme.h"

namespace Tarn {

class StageController;

// Ground that play needs kept clear, on the ground plane (x, z): every point of the segment
// `from`–`to` with `radius` around it (a point when both ends are the same).
struct SceneryZone {
    Engine::Vector2 from{0, 0}, to{0, 0};
    float radius = 0;

    // Distance from `p` to the segment, minus the radius (negative inside).
    float Distance(Engine::Vector2 p) const;
};

// An axis-aligned rectangle on the ground plane.
struct SceneryRect {
    Engine::Vector2 min{0, 0}, max{0, 0};
    SceneryRect Grown(float by) const { return {min - Engine::Vector2(by), max + Engine::Vector2(by)}; }
    bool Contains(Engine::Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // Distance from `p` to the rectangle (0 inside).
    float Distance(Engine::Vector2 p) const;
};

enum class ScenePropKind : std::int32_t { Tree, Bush, Rock, Flower, Fence };

// One prop: where it stands, how it is turned (degrees about Y) and sized, and the ground it
// covers (a circle of `radius`, or for a fence the segment to `end`).
struct SceneProp {
    ScenePropKind kind = ScenePropKind::Rock;
    Engine::Vector2 at{0, 0}, end{0, 0};
    float yaw = 0;
    float scale = 1;
    float radius = 0.5f;
    std::int32_t variant = 0;  // which of the theme's colours
    bool operator==(const SceneProp&) const = default;
};

// Where a stage's ground and props go. The plot holds every play zone; the island reaches past
// it on all sides; props stand on the island but never on the plot, the road or a zone.
struct SceneryLayout {
    SceneryRect plot;
    SceneryRect island;
    SceneryZone road;  // the vehicle's way off the plot (radius 0: none)
    std::vector<SceneProp> props;
    // Small islands out in the water (where each stands and its radius), so that the sea reads as
    // sea at the edges of wide and tall screens alike.
    std::vector<SceneProp> islets;
};

// Decoration of a stage: a raised island with sides, a beach and water to the horizon, a plot
// with a border where the installations stand, and props from the stage's theme. Everything is
// drawn from a handful of merged meshes (one per colour) and has no collider, so it costs a few
// draw calls and never changes play.
class StageScenery : public Engine::Component {
public:
    // Plans the layout for a stage: the same stage and zones give the same layout every time. The
    // plot is `plot` when given (a stage layout's), else the rectangle around the zones.
    static SceneryLayout Plan(std::int32_t stageId, const StageTheme& theme, const std::vector<SceneryZone>& zones,
                              const SceneryZone& road, const std::optional<SceneryRect>& plot = std::nullopt);
    // What the placed installations, piles, import points and the player's start need kept
    // clear, and the vehicle's drive off the island.
    struct PlayArea {
        std::vector<SceneryZone> zones;
        SceneryZone road;
    };
    static PlayArea PlayZones(const StageController& stage);

    // Builds (or builds again) the scenery of `stageId` around `stage`'s play zones.
    void Build(const StageController& stage, std::int32_t stageId);

    const SceneryLayout& Layout() const { return layout; }
    const StageTheme& Theme() const { return theme; }

    template <class V>
    void VisitFields(V&) {}

private:
    SceneryLayout layout;
    StageTheme theme;
};

}  // namespace Tarn
