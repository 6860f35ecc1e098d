/*
 * Checks stage layouts and moves a stage's parts to the places its layout gives. All of it works
 * on the ground plane, with a Vector2's y standing for world z. CheckValues tests the footprints
 * and then runs each layout through StageCheck, which turns footprints into Placed boxes and
 * floods a WalkGrid to see what the player can reach. CheckAgainst compares the layouts with the
 * master tables; Instance runs it at most once per runtime and empties the layouts when it fails.
 * ApplyStageLayout writes a layout's positions into a StageController.
 */
#include "tarn/game/level/StageLayout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/data/StageMaster.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/level/StageTheme.h"

namespace Tarn {

using Engine::Vector2;

namespace {

constexpr std::int32_t kGoalType = 1;
// The player's half width: how far he keeps from solids and from the plot's edge (its fence).
constexpr float kPlayerRadius = 0.35f;
// The side of a cell of the walking grid.
constexpr float kCell = 0.25f;
// Half the width of the goal's way off the plot.
constexpr float kLaneHalfWidth = 1.2f;
// The widest band across the plot, as a share of the plot's side, that may hold nothing.
constexpr float kEmptyBandShare = 0.3f;

// One placed thing of a stage, turned and moved: what it keeps, what blocks, what must be reached.
struct Placed {
    std::string path;  // JSON path of its placement
    std::string what;  // "the goal", "money installation 1", ...
    LayoutRect area;
    std::vector<LayoutRect> solids;
    std::vector<std::pair<std::string, Vector2>> spots;
    std::vector<float> spotRadii;
    Vector2 at{0, 0};
    // Unit direction, or zero when the footprint has none; LaneClear tests for the zero.
    Vector2 drive{0, 0};
};

std::string Describe(std::int32_t type, std::int32_t id) {
    const GimmickKind* kind = GimmickKinds::Find(type);
    if (kind && kind->isGoal) return "the goal";
    if (kind && !kind->label.empty()) return fmt::format("{} {}", kind->label, id);
    return fmt::format("gimmick type {} id {}", type, id);
}

Placed Place(const LayoutFootprint& f, std::string path, std::string what, Vector2 at, float yaw) {
    Placed p;
    p.path = std::move(path);
    p.what = std::move(what);
    p.at = at;
    p.area = PlaceRect(f.area, at, yaw);
    for (const LayoutRect& s : f.solids) p.solids.push_back(PlaceRect(s, at, yaw));
    for (const LayoutSpot& s : f.spots) {
        p.spots.emplace_back(s.name, PlacePoint(s.at, at, yaw));
        p.spotRadii.push_back(s.radius);
    }
    // A direction is turned about the origin, without adding the position. The length test keeps a
    // zero vector from being normalized, which would give NaN.
    if (glm::length(f.drive) > 1e-4f) p.drive = glm::normalize(PlacePoint(f.drive, {0, 0}, yaw));
    return p;
}

// The ground the player can walk on, in cells, and which of them he reaches from his start.
class WalkGrid {
public:
    WalkGrid(const LayoutRect& plot, const std::vector<Placed>& placed) : plot_(plot) {
        // Rounding up covers a plot whose side is no multiple of a cell: 10.1 units give 41 cells.
        // The last centre then lies at 10.125, past the edge, and the fence test closes it.
        nx_ = std::max(1, static_cast<int>(std::ceil((plot.max.x - plot.min.x) / kCell)));
        nz_ = std::max(1, static_cast<int>(std::ceil((plot.max.y - plot.min.y) / kCell)));
        free_.assign(static_cast<std::size_t>(nx_ * nz_), 0);
        reached_.assign(free_.size(), 0);
        // The fence test of a cell's centre splits into one along x and one along z: each column
        // and row is tested once, and a cell is open where both are.
        std::vector<unsigned char> openX(static_cast<std::size_t>(nx_)), openZ(static_cast<std::size_t>(nz_));
        for (int x = 0; x < nx_; ++x) {
            const float cx = Centre(x, 0).x;
            // With the plot's edge at 0, cell 0 has its centre at 0.125 and stays closed; cell 1
            // at 0.375 clears the radius of 0.35 and opens.
            openX[static_cast<std::size_t>(x)] = cx > plot.min.x + kPlayerRadius && cx < plot.max.x - kPlayerRadius;
        }
        for (int z = 0; z < nz_; ++z) {
            const float cz = Centre(0, z).y;
            openZ[static_cast<std::size_t>(z)] = cz > plot.min.y + kPlayerRadius && cz < plot.max.y - kPlayerRadius;
        }
        for (int z = 0; z < nz_; ++z) {
            if (!openZ[static_cast<std::size_t>(z)]) continue;
            unsigned char* row = free_.data() + Index(0, z);
            for (int x = 0; x < nx_; ++x) row[x] = openX[static_cast<std::size_t>(x)];
        }
        // Each solid closes the cells whose centre it covers (grown by the player's radius): only
        // the cells around it are looked at, a cell more on each side than its span, rather
        // than every solid for every cell (every stage is checked at start).
        for (const Placed& p : placed)
            for (const LayoutRect& s : p.solids) {
                // Both ends are inclusive. A solid from 1 to 2 with the plot starting at 0 grows
                // to 0.65 to 2.35, which is cells 2 to 9, and one more on each side gives 1 to 10.
                const int x0 = Around(s.min.x - kPlayerRadius, plot.min.x, nx_, -1), x1 = Around(s.max.x + kPlayerRadius, plot.min.x, nx_, 1);
                const int z0 = Around(s.min.y - kPlayerRadius, plot.min.y, nz_, -1), z1 = Around(s.max.y + kPlayerRadius, plot.min.y, nz_, 1);
                for (int z = z0; z <= z1; ++z)
                    for (int x = x0; x <= x1; ++x) {
                        const Vector2 c = Centre(x, z);
                        if (c.x > s.min.x - kPlayerRadius && c.x < s.max.x + kPlayerRadius && c.y > s.min.y - kPlayerRadius &&
                            c.y < s.max.y + kPlayerRadius)
                            free_[Index(x, z)] = 0;
                    }
            }
    }

    // Fills from the cell of `start`; false when the start itself is blocked.
    bool Flood(Vector2 start) {
        const int sx = CellX(start.x), sz = CellZ(start.y);
        if (!Valid(sx, sz) || !free_[Index(sx, sz)]) return false;
        // Row by row: a seed fills its whole open run along x, then leaves one seed for each run
        // of open cells beside it in the rows above and below (the four-way neighbours).
        const int nx = nx_, nz = nz_;
        const unsigned char* open = free_.data();
        unsigned char* reached = reached_.data();
        auto fillable = [&](int cell) { return open[cell] && !reached[cell]; };
        std::vector<int> seeds{static_cast<int>(Index(sx, sz))};
        while (!seeds.empty()) {
            const int cell = seeds.back();
            seeds.pop_back();
            // Two runs may leave seeds in the same stretch, and the first one taken fills it for
            // both.
            if (reached[cell]) continue;
            const int z = cell / nx, row = z * nx;
            int lo = cell - row, hi = lo;
            while (lo > 0 && fillable(row + lo - 1)) --lo;
            while (hi + 1 < nx && fillable(row + hi + 1)) ++hi;
            std::fill(reached + row + lo, reached + row + hi + 1, 1);
            for (const int side : {z - 1, z + 1}) {
                if (side < 0 || side >= nz) continue;
                const int beside = side * nx;
                bool inRun = false;
                for (int x = lo; x <= hi; ++x) {
                    const bool can = fillable(beside + x);
                    // One seed per run is enough since its fill spreads along x by itself: beside
                    // a run over 2 to 7, open cells 3, 4 and 6 leave seeds at 3 and 6.
                    if (can && !inRun) seeds.push_back(beside + x);
                    inRun = can;
                }
            }
        }
        return true;
    }

    // Whether the player can stand somewhere within `radius` of `at`.
    bool Reaches(Vector2 at, float radius) const {
        // Only cell centres count. Any point inside the grid has one within about 0.18 (half a
        // cell's diagonal), so a smaller radius may miss them all. Cells beyond the grid are
        // skipped by Valid.
        for (int z = CellZ(at.y - radius); z <= CellZ(at.y + radius); ++z)
            for (int x = CellX(at.x - radius); x <= CellX(at.x + radius); ++x)
                if (Valid(x, z) && reached_[Index(x, z)] && glm::length(Centre(x, z) - at) <= radius) return true;
        return false;
    }

private:
    // The cell index of `at` along an axis of `count` cells from `origin`, one cell further out
    // on `side` (-1: the low end of a range, 1: the high end), kept inside the grid; a range
    // wholly outside the grid (or not a number) comes out empty.
    static int Around(float at, float origin, int count, int side) {
        // Clamping happens in float, before the cast, because converting a float outside int's
        // range is undefined.
        const float cell = std::floor((at - origin) / kCell) + static_cast<float>(side);
        // An empty range means the low end comes out as count or the high end as -1, so the
        // caller's loop from low to high doesn't run.
        if (std::isnan(cell)) return side < 0 ? count : -1;
        if (cell < 0) return side < 0 ? 0 : -1;
        if (cell > static_cast<float>(count - 1)) return side < 0 ? count : count - 1;
        return static_cast<int>(cell);
    }
    // It takes floor, not truncation: 0.1 left of the plot must become cell -1, which Valid
    // refuses, while a plain cast would give cell 0.
    int CellX(float x) const { return static_cast<int>(std::floor((x - plot_.min.x) / kCell)); }
    int CellZ(float z) const { return static_cast<int>(std::floor((z - plot_.min.y) / kCell)); }
    bool Valid(int x, int z) const { return x >= 0 && z >= 0 && x < nx_ && z < nz_; }
    // Rows lie one after another with x running fastest, which the row fills in the constructor
    // and in Flood depend on.
    std::size_t Index(int x, int z) const { return static_cast<std::size_t>(z * nx_ + x); }
    Vector2 Centre(int x, int z) const { return plot_.min + Vector2((x + 0.5f) * kCell, (z + 0.5f) * kCell); }

    LayoutRect plot_;
    int nx_ = 0, nz_ = 0;
    std::vector<unsigned char> free_, reached_;
};

// The widest stretch of [lo, hi] that none of the spans covers.
float WidestGap(float lo, float hi, std::vector<std::pair<float, float>> spans) {
    // Sorting by start lets one sweep find the gaps. For 0 to 10 with spans 1 to 3, 2 to 4 and 7
    // to 8 the gaps are 1, 3 and 2, so the result is 3.
    std::sort(spans.begin(), spans.end());
    float reach = lo, widest = 0;
    for (const auto& [a, b] : spans) {
        widest = std::max(widest, a - reach);
        // A span inside an earlier one must not pull reach back, or covered ground would count as
        // a gap.
        reach = std::max(reach, b);
    }
    return std::max(widest, hi - reach);
}

// The checks of one stage's layout; the first refusal wins.
class StageCheck {
public:
    // Keeps references, so the layouts must outlive the check. placed_ is only added to, which
    // makes an object good for one Run.
    StageCheck(const StageLayouts& all, const StageLayout& layout, std::string path)
        : all_(all), layout_(layout), path_(std::move(path)) {}

    // The order matters: Plot makes sure the grid has a sensible size, Gather fills placed_ for
    // the steps after it, and && stops at the first failure so error keeps that message.
    bool Run(std::string& error) {
        return Plot(error) && Gather(error) && InsidePlot(error) && NoOverlap(error) && Reachable(error) &&
               LaneClear(error) && NoEmptyBand(error);
    }

private:
    bool Fail(std::string& error, const std::string& where, const std::string& why) {
        error = fmt::format("{}{}: {}", path_, where, why);
        return false;
    }

    bool Plot(std::string& error) {
        const LayoutRect& p = layout_.plot;
        if (!(p.max.x - p.min.x > 2.f && p.max.y - p.min.y > 2.f))
            return Fail(error, ".plot", "the plot must be wider and deeper than 2 units (max above min)");
        return true;
    }

    bool Add(std::string& error, const char* kind, std::string where, std::string what, Vector2 at, float yaw) {
        const LayoutFootprint* f = all_.Footprint(kind);
        if (!f) return Fail(error, where, fmt::format("no footprint of kind \"{}\" is listed in footprints", kind));
        // Stores the full path, while Fail prepends path_ itself; later checks therefore cut path_
        // off again with substr.
        placed_.push_back(Place(*f, path_ + where, std::move(what), at, yaw));
        return true;
    }

    bool Gather(std::string& error) {
        if (layout_.goal.type != kGoalType || layout_.goal.id != 1)
            return Fail(error, ".goal", "the goal is type 1, id 1");
        // The goal has to be added first: LaneClear takes placed_.front() for it and checks the
        // rest from index 1.
        if (!Add(error, "Goal", ".goal", "the goal", layout_.goal.at, layout_.goal.yaw)) return false;
        std::set<std::pair<std::int32_t, std::int32_t>> seen;
        for (std::size_t i = 0; i < layout_.gimmicks.size(); ++i) {
            const LayoutPlacement& g = layout_.gimmicks[i];
            const std::string where = fmt::format(".gimmicks[{}]", i);
            const char* kind = LayoutKindOf(g.type);
            if (!*kind || g.type == kGoalType)
                return Fail(error, where + ".type",
                            fmt::format("{} is not an installation (2: money, 3: gold, 4: running machine)", g.type));
            if (!seen.insert({g.type, g.id}).second)
                return Fail(error, where, fmt::format("{} is placed twice", Describe(g.type, g.id)));
            if (!Add(error, kind, where, Describe(g.type, g.id), g.at, g.yaw)) return false;
        }
        // Pile and player carry no yaw in a layout, so their footprints are checked unturned.
        return Add(error, "Pile", ".pile", "the stage pile", layout_.pile, 0) &&
               Add(error, "Player", ".playerRoot", "the player's start", layout_.playerRoot, 0);
    }

    bool InsidePlot(std::string& error) {
        for (const Placed& p : placed_)
            if (!p.area.Inside(layout_.plot))
                return Fail(error, p.path.substr(path_.size()),
                            fmt::format("{} reaches past the plot ({:.1f}, {:.1f} to {:.1f}, {:.1f})", p.what, p.area.min.x,
                                        p.area.min.y, p.area.max.x, p.area.max.y));
        return true;
    }

    bool NoOverlap(std::string& error) {
        // Each pair is compared once, and the message lands on the thing placed later: the goal
        // comes first, then the gimmicks in list order, the pile and the player.
        for (std::size_t i = 0; i < placed_.size(); ++i)
            for (std::size_t k = i + 1; k < placed_.size(); ++k)
                if (placed_[i].area.Overlaps(placed_[k].area))
                    return Fail(error, placed_[k].path.substr(path_.size()),
                                fmt::format("{} overlaps {}", placed_[k].what, placed_[i].what));
        return true;
    }

    bool Reachable(std::string& error) {
        // A spot may lie within a solid and still pass, as long as a reached cell centre lies
        // within its radius.
        WalkGrid grid(layout_.plot, placed_);
        if (!grid.Flood(layout_.playerRoot)) return Fail(error, ".playerRoot", "the player's start is blocked");
        for (const Placed& p : placed_)
            for (std::size_t s = 0; s < p.spots.size(); ++s)
                if (!grid.Reaches(p.spots[s].second, p.spotRadii[s]))
                    return Fail(error, p.path.substr(path_.size()),
                                fmt::format("the player cannot reach {} of {} from his start", p.spots[s].first, p.what));
        return true;
    }

    bool LaneClear(std::string& error) {
        const Placed& goal = placed_.front();
        // A goal without a direction has no way off to keep clear. The loop below needs this exit,
        // because with a zero drive the point would stand still and the walk wouldn't end.
        if (glm::length(goal.drive) < 1e-4f) return true;
        for (float s = 0; layout_.plot.min.x <= goal.at.x + goal.drive.x * s && goal.at.x + goal.drive.x * s <= layout_.plot.max.x &&
                          layout_.plot.min.y <= goal.at.y + goal.drive.y * s && goal.at.y + goal.drive.y * s <= layout_.plot.max.y;
             s += kCell) {
            const Vector2 p = goal.at + goal.drive * s;
            for (std::size_t i = 1; i < placed_.size(); ++i) {
                const LayoutRect& a = placed_[i].area;
                // Growing the area by the lane's half width stands in for the lane's own width:
                // for a lane along x 0, an area starting at x 1 reaches back to -0.2 and blocks
                // it, while one starting at 1.5 reaches 0.3 and doesn't.
                if (p.x > a.min.x - kLaneHalfWidth && p.x < a.max.x + kLaneHalfWidth && p.y > a.min.y - kLaneHalfWidth &&
                    p.y < a.max.y + kLaneHalfWidth)
                    return Fail(error, ".goal", fmt::format("{} stands in the goal's way off the plot", placed_[i].what));
            }
        }
        return true;
    }

    bool NoEmptyBand(std::string& error) {
        std::vector<std::pair<float, float>> across, along;
        // Every placed thing counts, the pile and the player's start included, and is flattened
        // onto each axis, so a band is empty only when nothing stands anywhere along it.
        for (const Placed& p : placed_) {
            across.emplace_back(p.area.min.x, p.area.max.x);
            along.emplace_back(p.area.min.y, p.area.max.y);
        }
        const LayoutRect& plot = layout_.plot;
        const float depth = plot.max.y - plot.min.y, width = plot.max.x - plot.min.x;
        const float gapZ = WidestGap(plot.min.y, plot.max.y, along), gapX = WidestGap(plot.min.x, plot.max.x, across);
        // On a plot 20 deep a gap of 5.9 passes and one of 6.1 is refused.
        if (gapZ > kEmptyBandShare * depth)
            return Fail(error, ".plot", fmt::format("a band {:.1f} units deep across the plot holds nothing (at most {:.0f} % of its depth)",
                                                   gapZ, kEmptyBandShare * 100));
        if (gapX > kEmptyBandShare * width)
            return Fail(error, ".plot", fmt::format("a band {:.1f} units wide along the plot holds nothing (at most {:.0f} % of its width)",
                                                   gapX, kEmptyBandShare * 100));
        return true;
    }

    const StageLayouts& all_;
    const StageLayout& layout_;
    std::string path_;
    std::vector<Placed> placed_;
};

}  // namespace

// Gives an empty string rather than null for an unknown type, so callers can look at the first
// character. The pointer belongs to the registered kind's name and lasts only as long as it does.
const char* LayoutKindOf(std::int32_t gimmickType) {
    const GimmickKind* kind = GimmickKinds::Find(gimmickType);
    return kind ? kind->name.c_str() : "";
}

Vector2 PlacePoint(Vector2 local, Vector2 at, float yaw) {
    // Turning about Y by `yaw` takes local +z towards world +x.
    const float a = yaw * Engine::Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
    // With a yaw of 90 the local point (0, 2) placed at (5, 1) becomes (7, 1). Passing (0, 0) for
    // at turns a direction without moving it.
    return at + Vector2(local.x * c + local.y * s, -local.x * s + local.y * c);
}

LayoutRect PlaceRect(const LayoutRect& local, Vector2 at, float yaw) {
    LayoutRect out;
    bool first = true;
    // All four corners are turned, since any may end up outermost. The result is the upright box
    // around them: 4 by 2 becomes 2 by 4 at 90 degrees, but about 4.24 square at 45.
    for (const Vector2 corner : {local.min, local.max, Vector2(local.min.x, local.max.y), Vector2(local.max.x, local.min.y)}) {
        const Vector2 p = PlacePoint(corner, at, yaw);
        out.min = first ? p : glm::min(out.min, p);
        out.max = first ? p : glm::max(out.max, p);
        first = false;
    }
    return out;
}

StageLayouts* StageLayouts::Instance() {
    struct Checked {
        bool done = false;
    };
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    if (!rt) return nullptr;
    StageLayouts* layouts = Engine::ConfigAsset<StageLayouts>::Get(ConfigName, Engine::MissingAsset::Defaults);
    // The flag lives in a service of the runtime, so a new runtime starts with the check still to
    // do.
    Checked& checked = rt->Service<Checked>();
    if (layouts && !checked.done) {
        checked.done = true;
        MasterDataManager* master = MasterDataManager::Instance();
        std::string why;
        if (master && master->Stage() && master->Gimmick() &&
            !layouts->CheckAgainst(*master->Stage(), *master->Gimmick(), StageThemes::Instance(), why)) {
            Engine::Log::ErrorF("{}: {}; every stage keeps the stage template's positions", FileName, why);
            layouts->stages.clear();
        }
    }
    return layouts;
}

void StageLayouts::SetInstance(std::shared_ptr<StageLayouts> layouts) {
    Engine::ConfigAsset<StageLayouts>::Set(std::move(layouts));
}

// Null means the stage has no layout. The pointer leads into stages and lasts only while that
// vector stays unchanged.
const StageLayout* StageLayouts::ForStage(std::int32_t stageRowId) const {
    for (const StageLayout& s : stages)
        if (s.stage == stageRowId) return &s;
    return nullptr;
}

const LayoutFootprint* StageLayouts::Footprint(const std::string& kind) const {
    for (const LayoutFootprint& f : footprints)
        if (f.kind == kind) return &f;
    return nullptr;
}

// Tests what can be judged from the layouts and registered kinds alone. Footprints come first
// because StageCheck looks them up for every stage, and the first failure ends the check with its
// JSON path in error.
bool StageLayouts::CheckValues(std::string& error) const {
    // Every gimmick kind has a footprint kind of its name, beside the stage's pile and the player.
    std::set<std::string> kinds{"Pile", "Player"};
    std::string kindList;
    for (const GimmickKind* kind : GimmickKinds::All()) {
        kinds.insert(kind->name);
        kindList += kind->name + ", ";
    }
    kindList += "Pile, Player";
    std::set<std::string> seenKinds;
    for (std::size_t i = 0; i < footprints.size(); ++i) {
        const LayoutFootprint& f = footprints[i];
        if (!kinds.count(f.kind)) {
            error = fmt::format("footprints[{}].kind: \"{}\" is not a kind ({})", i, f.kind, kindList);
            return false;
        }
        if (!seenKinds.insert(f.kind).second) {
            error = fmt::format("footprints[{}].kind: \"{}\" is listed twice", i, f.kind);
            return false;
        }
        if (!(f.area.min.x < f.area.max.x && f.area.min.y < f.area.max.y)) {
            error = fmt::format("footprints[{}].area: max must lie above min on both axes", i);
            return false;
        }
    }
    std::set<std::int32_t> seenStages;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const std::string path = fmt::format("stages[{}]", i);
        if (stages[i].stage < 1) {
            error = path + fmt::format(".stage: {} is not a stage number (1, 2, ...)", stages[i].stage);
            return false;
        }
        if (!seenStages.insert(stages[i].stage).second) {
            error = path + fmt::format(".stage: stage {} has a layout already", stages[i].stage);
            return false;
        }
        if (!StageCheck(*this, stages[i], path).Run(error)) return false;
    }
    return true;
}

// themes may be null; a layout that names a ground then fails, and one that names none passes that
// test.
bool StageLayouts::CheckAgainst(const StageMaster& stageTable, const GimmickMaster& gimmickTable, const StageThemes* themes,
                                std::string& error) const {
    const auto initial = GimmickMasterExtension::GetInitializeParams(gimmickTable);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageLayout& s = stages[i];
        const std::string path = fmt::format("stages[{}]", i);
        const bool isRow = std::any_of(stageTable.param.begin(), stageTable.param.end(),
                                       [&](const StageMaster::Param& r) { return r.id == s.stage; });
        if (!isRow) {
            error = path + fmt::format(".stage: the stage table has no row {}", s.stage);
            return false;
        }
        for (std::size_t g = 0; g < s.gimmicks.size(); ++g) {
            const LayoutPlacement& p = s.gimmicks[g];
            const bool inTable = std::any_of(initial.begin(), initial.end(),
                                             [&](const GimmickMaster::Param* r) { return r->type == p.type && r->id == p.id; });
            if (!inTable) {
                error = path + fmt::format(".gimmicks[{}]: the gimmick table has no {}", g, Describe(p.type, p.id));
                return false;
            }
        }
        // Everything that can open on this stage must stand somewhere.
        for (const GimmickMaster::Param* r : initial) {
            // A gimmick with unlockStage 3 may be missing from the layout of stage 2 but not from
            // that of stage 3 or a later one.
            if (r->unlockStage > s.stage) continue;
            const bool placed = std::any_of(s.gimmicks.begin(), s.gimmicks.end(),
                                            [&](const LayoutPlacement& p) { return p.type == r->type && p.id == r->id; });
            if (!placed) {
                error = path + fmt::format(".gimmicks: {} opens on stage {} but is not placed", Describe(r->type, r->id), s.stage);
                return false;
            }
        }
        if (!s.ground.empty() && (!themes || !themes->Ground(s.ground))) {
            error = path + fmt::format(".ground: \"{}\" is not one of the grounds of {}", s.ground, StageThemes::FileName);
            return false;
        }
    }
    return true;
}

void ApplyStageLayout(StageController& stage, const StageLayout& layout) {
    // Heights stay as the template has them; a layout gives x and z only. The rotation is replaced
    // whole, so a tilt about x or z is lost.
    auto put = [](Engine::Transform* t, Vector2 at, float yaw) {
        if (!t) return;
        t->SetLocalPosition({at.x, t->localPosition().y, at.y});
        t->SetLocalRotation(Engine::Euler(0, yaw, 0));
    };
    auto place = [&](const LayoutPlacement& p) {
        // The first setting that matches and has a gimmick is moved. With no match the placement
        // is passed over without a message.
        for (const StageController::GimmickSetting& s : stage.GimmickSettings())
            if (static_cast<std::int32_t>(s.Type()) == p.type && s.Id() == p.id && s.Gimmick()) {
                put(s.Gimmick()->transform(), p.at, p.yaw);
                return;
            }
    };
    place(layout.goal);
    for (const LayoutPlacement& p : layout.gimmicks) place(p);
    // A layout has no yaw for the pile and the player's root, so each keeps the one it has.
    if (ItemStockController* pile = stage.DefaultItemStock()) put(pile->transform(), layout.pile, pile->transform()->localEulerAngles().y);
    if (Engine::Transform* root = stage.PlayerRoot()) put(root, layout.playerRoot, root->localEulerAngles().y);
    // Only stores the plot and ground on the stage. StageController::Initialize builds the
    // scenery, so the layout has to be applied before it for them to count.
    stage.SetLayoutPlot(SceneryRect{layout.plot.min, layout.plot.max}, layout.ground);
}

}  // namespace Tarn
