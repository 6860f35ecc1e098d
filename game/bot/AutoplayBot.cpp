#include "tarn/game/bot/AutoplayBot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/physics/Collider.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/gimmicks/GoldWorkerController.h"
#include "tarn/game/gimmicks/RunningPersonController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/engine/services/AdNetworkLocal.h"
#include "tarn/game/services/AdsCanvasPresenter.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/SwipeManager.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/ResultUI.h"

namespace Tarn {

using Engine::Bounds;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr std::int32_t Bill = 1;
constexpr std::int32_t Gold = 2;

// A player standing this far inside an area's edge is surely in contact with it (the character's
// own contact capsule is wider), and aims this far inside so as not to stop on the edge.
constexpr float StopInside = 0.05f;
constexpr float AimInside = 0.3f;
// Room kept between the character and a solid obstacle.
constexpr float Clearance = 0.5f;
// Room kept from an obstacle the character is already closer to than that (its own half width
// is larger, so it never stands this close).
constexpr float NearClearance = 0.3f;
// Frames between two looks for solid obstacles.
constexpr long ObstacleFrames = 30;
// Fewer bills than this are not worth a walk while the piles are still filling.
constexpr int SmallLoad = 5;
// A player needs a moment to see an advert and find its close button.
constexpr double AdvertGlance = 0.4;

int Count(const ItemStockModel& stock, std::int32_t type) {
    const auto item = stock.Get(type);
    return item ? item->Quantity() : 0;
}

// Still wanted of one type by an import.
int Wanted(const ItemImportModel& import, std::int32_t type) {
    int n = 0;
    for (const auto& item : import.Items())
        if (item && item->Type() == type) n += std::max(0, item->Max() - item->Quantity());
    return n;
}

// The import point's live contact area, when the point is shown and takes items.
const Engine::Collider* LiveArea(const ItemImportController* point) {
    if (!point || !point->gameObject()->activeInHierarchy() || !point->Model()) return nullptr;
    for (const auto& c : point->Colliders())
        if (c && c->isActiveAndEnabled()) return c.Get();
    return nullptr;
}

Bounds GroundArea(const Engine::Collider& c) {
    Bounds b = c.bounds();
    b.center.y = 0;
    b.extents.y = 0;
    return b;
}

Vector2 Xz(const Vector3& v) { return {v.x, v.z}; }

bool InsideXz(const Bounds& b, const Vector3& p, float inset) {
    return std::abs(p.x - b.center.x) <= b.extents.x - inset && std::abs(p.z - b.center.z) <= b.extents.z - inset;
}

// Whether the segment a-b crosses the rectangle lo-hi (slab test on the ground plane).
bool SegmentHits(Vector2 a, Vector2 b, Vector2 lo, Vector2 hi) {
    float t0 = 0.f, t1 = 1.f;
    const Vector2 d = b - a;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (a[axis] <= lo[axis] || a[axis] >= hi[axis]) return false;
            continue;
        }
        float u0 = (lo[axis] - a[axis]) / d[axis], u1 = (hi[axis] - a[axis]) / d[axis];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 >= t1) return false;
    }
    return true;
}

// The way to walk from `from` to `to`: straight, or to the corner of the first obstacle in the
// way that makes the shorter detour. A character pressed against an obstacle (closer than the
// clearance, as near as its own width lets it) still goes round it, keeping less room.
Vector2 Heading(Vector2 from, Vector2 to, const std::vector<Bounds>& obstacles) {
    const Bounds* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    float nearestGrow = Clearance;
    auto inside = [](const Bounds& o, float grow, Vector2 p) {
        const Vector2 lo = Xz(o.min()) - Vector2(grow), hi = Xz(o.max()) + Vector2(grow);
        return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
    };
    for (const Bounds& o : obstacles) {
        const float grow = inside(o, Clearance, from) ? NearClearance : Clearance;
        const Vector2 lo = Xz(o.min()) - Vector2(grow), hi = Xz(o.max()) + Vector2(grow);
        // Inside it anyway, or the target lies at it: walking straight is all there is.
        if (inside(o, grow, from) || inside(o, grow, to) || !SegmentHits(from, to, lo, hi)) continue;
        const float d = glm::length(Xz(o.center) - from);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &o;
            nearestGrow = grow;
        }
    }
    if (!nearest) return to - from;
    const float margin = Clearance + 0.1f;
    const Vector2 lo = Xz(nearest->min()) - Vector2(margin), hi = Xz(nearest->max()) + Vector2(margin);
    const std::array<Vector2, 4> corners{Vector2(lo.x, lo.y), Vector2(lo.x, hi.y), Vector2(hi.x, lo.y), Vector2(hi.x, hi.y)};
    const Vector2 inLo = Xz(nearest->min()) - Vector2(nearestGrow), inHi = Xz(nearest->max()) + Vector2(nearestGrow);
    const float none = std::numeric_limits<float>::max();
    auto clear = [&](Vector2 a, Vector2 b) { return !SegmentHits(a, b, inLo, inHi); };
    // The way on from a corner: straight to the target, or round by the next corner.
    auto onward = [&](Vector2 c) {
        if (clear(c, to)) return glm::length(to - c);
        float shortest = none;
        for (const Vector2& next : corners)
            if (next != c && (next.x == c.x || next.y == c.y) && clear(next, to))
                shortest = std::min(shortest, glm::length(next - c) + glm::length(to - next));
        return shortest;
    };
    Vector2 best = to;
    float bestLength = none;
    for (const Vector2& c : corners) {
        if (!clear(from, c)) continue;
        const float rest = onward(c);
        if (rest == none) continue;
        const float length = glm::length(c - from) + rest;
        if (length < bestLength) {
            bestLength = length;
            best = c;
        }
    }
    // No corner in sight without crossing: step straight out first.
    if (bestLength == none) {
        const Vector2 c = Xz(nearest->center);
        const Vector2 half = Xz(nearest->extents) + Vector2(margin);
        const Vector2 d = from - c;
        Vector2 out = from;
        if (half.x - std::abs(d.x) < half.y - std::abs(d.y)) out.x = c.x + (d.x < 0 ? -half.x : half.x);
        else out.y = c.y + (d.y < 0 ? -half.y : half.y);
        return out - from;
    }
    return best - from;
}

const char* StateName(MainGameScene::GameState state) {
    switch (state) {
        case MainGameScene::GameState::StageSetup: return "StageSetup";
        case MainGameScene::GameState::Main: return "Main";
        case MainGameScene::GameState::Result: return "Result";
        case MainGameScene::GameState::Ad: return "Ad";
    }
    return "?";
}

std::uint64_t Mix(std::uint64_t h, std::int64_t v) {
    h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

void MixStock(std::uint64_t& h, const ItemStockModel* stock) {
    if (!stock) return;
    for (const auto& item : stock->ItemList())
        if (item) h = Mix(Mix(h, item->Type()), item->Quantity());
}

void MixImport(std::uint64_t& h, const ItemImportModel* import) {
    if (!import) return;
    h = Mix(h, import->IsStop());
    for (const auto& item : import->Items())
        if (item) h = Mix(Mix(h, item->Type()), item->Quantity());
}

// The result screen's Next button while the screen waits for it.
Engine::UI::Button* ResultNextButton() {
    MainGameUiScene* ui = MainGameUiScene::Instance();
    ResultUI* result = ui ? ui->Result() : nullptr;
    if (!result || !result->gameObject()->activeInHierarchy()) return nullptr;
    Engine::UI::Button* next = result->NextButton();
    return next && next->isActiveAndEnabled() && next->interactable() ? next : nullptr;
}

// Where on the screen a player would press a button: the middle of its rectangle.
std::optional<Vector2> ScreenCentre(const Engine::UI::Button& button) {
    auto* rect = button.GetComponent<Engine::RectTransform>();
    if (!rect) return std::nullopt;
    Engine::Canvas* canvas = button.GetComponentInParent<Engine::Canvas>();
    std::array<Vector3, 4> corners;
    rect->GetWorldCorners(corners);
    const Vector3 middle = (corners[0] + corners[2]) * 0.5f;
    return Engine::RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, middle);
}

}  // namespace

std::string FormatAutoplayStage(const AutoplayStageReport& r) {
    const int tenths = static_cast<int>(std::lround(r.seconds * 10.0));
    return fmt::format("stage {}: {}:{:02}.{} ({:.1f} s), bills {}, gold {}, upgrades {}", r.stage, tenths / 600,
                       tenths / 10 % 60, tenths % 10, r.seconds, r.bills, r.gold, r.upgrades);
}

AutoplayBot::AutoplayBot(AutoplaySettings settings) : settings_(settings) {}
AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::Poll(long frame, std::vector<Engine::InputEvent>& out) {
    frame_ = frame;
    finger_.NextFrame(out);
    if (outcome_ != Outcome::Playing) {
        finger_.Release(out);
        return;
    }
    const double now = Engine::Time::timeAsDouble();
    if (!scene_) scene_ = Engine::FindObjectOfType<MainGameScene>();
    MainGameScene* scene = scene_.Get();
    if (!printed_) {
        printed_ = true;
        lastChange_ = now;
    }
    if (!scene) {
        // Still starting up (or between scenes): nothing to play yet.
        finger_.Release(out);
        if (now - lastChange_ > settings_.stallSeconds) Stall(nullptr);
        return;
    }

    Track(scene, now);
    if (outcome_ != Outcome::Playing) {
        finger_.Release(out);
        return;
    }
    CheckProgress(scene, now);
    if (outcome_ != Outcome::Playing) {
        finger_.Release(out);
        return;
    }

    if (scene->State() != MainGameScene::GameState::Main) {
        plan_ = Plan{};
        TapAdverts(out);
        return;
    }
    adSeen_ = -1;
    // A touch-down the swipe tracker missed (made before it listened) is measured from somewhere
    // else and steers nowhere the bot wants: lift and press again.
    SwipeManager* swipe = SwipeManager::Instance();
    if (!swipe || !swipe->IsSwipeValid() ||
        (finger_.IsSteering() && glm::length(swipe->TapStartPoint() - finger_.DownPoint()) > 1.f)) {
        finger_.Release(out);
        return;
    }
    // The view is made afresh each frame in lists kept from the last one.
    View& view = view_;
    {
        auto piles = std::move(view.piles);
        auto buys = std::move(view.buys);
        view = View{};
        piles.clear();
        buys.clear();
        view.piles = std::move(piles);
        view.buys = std::move(buys);
    }
    if (!Observe(scene, view)) {
        finger_.Release(out);
        return;
    }
    if (frame_ - obstaclesFrame_ >= ObstacleFrames) RefreshObstacles(scene->Stage());
    if (!StillGood(plan_, view)) plan_ = Choose(view);
    lastView_ = {true, view.bills, view.gold, view.capacity, view.at.x, view.at.z};
    Act(view, out);
}

// ---- bookkeeping ----

void AutoplayBot::Track(MainGameScene* scene, double now) {
    StageController* stage = scene->Stage();
    const bool main = scene->State() == MainGameScene::GameState::Main;
    auto levels = [](StageController& s) {
        int n = 0;
        for (auto* g : s.Gimmicks())
            if (g && g->Model() && !GimmickKinds::Of(g->Model()->Type()).isGoal) n += g->Model()->Level();
        return n;
    };
    PlayerController* player = scene->Player();
    const ItemStockModel* carried = player && player->Model() ? player->Model()->ItemStock().get() : nullptr;

    if (playing_) {
        if (!main || stage != stage_.Get()) {
            EndStage(now);
            return;
        }
        // Items leave the carried stack only when they are paid into an import point.
        if (carried) {
            const int bills = Count(*carried, Bill), gold = Count(*carried, Gold);
            current_.bills += std::max(0, lastBills_ - bills);
            current_.gold += std::max(0, lastGold_ - gold);
            lastBills_ = bills;
            lastGold_ = gold;
        }
        const int bought = levels(*stage);
        current_.upgrades += std::max(0, bought - lastLevels_);
        lastLevels_ = bought;
        return;
    }
    if (!main || !stage || !stage->Model()) return;
    // A new stage is ready to play.
    playing_ = true;
    stage_ = stage;
    stageStart_ = now;
    current_ = AutoplayStageReport{};
    current_.stage = stage->Model()->Id();
    lastBills_ = carried ? Count(*carried, Bill) : 0;
    lastGold_ = carried ? Count(*carried, Gold) : 0;
    lastLevels_ = levels(*stage);
    plan_ = Plan{};
    obstaclesFrame_ = -1000;
}

void AutoplayBot::EndStage(double now) {
    playing_ = false;
    // The goal's last item landed on the frame before the one this poll prepares.
    current_.seconds = now - stageStart_;
    reports_.push_back(current_);
    stageCleared_.Invoke(reports_.back());
    if (settings_.stages > 0 && static_cast<int>(reports_.size()) >= settings_.stages) End(Outcome::Finished);
}

void AutoplayBot::CheckProgress(MainGameScene* scene, double now) {
    std::uint64_t h = Mix(0, static_cast<int>(scene->State()));
    if (StageController* stage = scene->Stage()) {
        if (stage->Model()) h = Mix(h, stage->Model()->Id());
        if (ItemStockController* pile = stage->DefaultItemStock()) MixStock(h, pile->Model().get());
        for (auto* g : stage->Gimmicks()) {
            if (!g || !g->Model()) continue;
            h = Mix(h, g->Model()->Level());
            MixImport(h, g->Model()->ItemImport().get());
            MixImport(h, g->Model()->EnergyItemImport().get());
            if (g->ItemStock()) MixStock(h, g->ItemStock()->Model().get());
            if (auto* gold = Engine::ComponentCast<GimmickGoldController>(g)) MixStock(h, gold->DropItemStockModel().get());
        }
    }
    if (PlayerController* player = scene->Player(); player && player->Model())
        MixStock(h, player->Model()->ItemStock().get());
    h = Mix(h, AdvertCloseButton() != nullptr);
    h = Mix(h, ResultNextButton() != nullptr);
    if (h != lastPrint_) {
        lastPrint_ = h;
        lastChange_ = now;
        return;
    }
    if (now - lastChange_ > settings_.stallSeconds) Stall(scene);
}

void AutoplayBot::Stall(MainGameScene* scene) {
    std::string where = "the main game scene never started";
    if (scene) {
        const int stage = scene->Stage() && scene->Stage()->Model() ? scene->Stage()->Model()->Id() : 0;
        where = fmt::format("stage {}, main loop in state {}", stage, StateName(scene->State()));
    }
    diagnostic_ = fmt::format("no progress for {:.0f} s of game time: {}; the bot was {}", settings_.stallSeconds,
                              where, Doing());
    End(Outcome::Stalled);
}

void AutoplayBot::End(Outcome outcome) {
    outcome_ = outcome;
    ended_.Invoke(outcome);
}

std::string AutoplayBot::Doing() const {
    std::string what;
    switch (plan_.task) {
        case Task::None: what = "waiting for the stage"; break;
        case Task::Collect: what = "collecting at " + plan_.name; break;
        case Task::Deliver: what = "paying into " + plan_.name; break;
        case Task::Wait: what = "waiting for items at " + plan_.name; break;
    }
    if (lastView_.any)
        what += fmt::format(", carrying {} bills and {} gold of {}, at ({:.1f}, {:.1f})", lastView_.bills, lastView_.gold,
                            lastView_.capacity, lastView_.x, lastView_.z);
    return what;
}

// ---- looking at the stage ----

bool AutoplayBot::Observe(MainGameScene* scene, View& v) {
    StageController* stage = scene->Stage();
    PlayerController* player = scene->Player();
    if (!stage || !player || !player->Model() || !player->Model()->ItemStock()) return false;
    const ItemStockModel& carried = *player->Model()->ItemStock();
    v.player = player;
    v.at = player->transform()->position();
    v.bills = Count(carried, Bill);
    v.gold = Count(carried, Gold);
    v.carried = carried.Quantity();
    v.capacity = carried.Max();

    auto addPile = [&](ItemStockController* pile, Naming name, float rate, bool goldPile) {
        if (!pile || !pile->Model() || !pile->Collider() || !pile->gameObject()->activeInHierarchy()) return;
        PileInfo p;
        p.pile = pile;
        p.name = name;
        p.bills = Count(*pile->Model(), Bill);
        p.gold = Count(*pile->Model(), Gold);
        p.rate = rate;
        p.goldPile = goldPile;
        v.piles.push_back(std::move(p));
    };
    addPile(stage->DefaultItemStock(), {"the stage pile"}, 0.f, false);

    auto importOf = [](ItemImportController* point, ImportKind kind, Naming name) -> std::optional<ImportInfo> {
        if (!LiveArea(point)) return std::nullopt;
        const ItemImportModel& m = *point->Model();
        if (m.IsStop() || (m.IsCompleted() && !m.IsInfinite())) return std::nullopt;
        ImportInfo info;
        info.point = point;
        info.kind = kind;
        info.name = name;
        info.wantBills = Wanted(m, Bill);
        info.wantGold = Wanted(m, Gold);
        return info;
    };

    std::vector<std::pair<int, ImportInfo>>& buys = rankedBuys_;
    buys.clear();
    for (GimmickControllerBase* g : stage->Gimmicks()) {
        if (!g || !g->Model()) continue;
        const GimmickModel& m = *g->Model();
        const std::string& name = g->gameObject()->Name();
        const GimmickKind& kind = GimmickKinds::Of(m.Type());
        if (kind.isGoal) continue;
        if (m.Level() > 0 && g->ItemStock()) {
            const float interval = m.ProduceInterval();
            const float rate = kind.pileItem == Bill ? (interval > 0 ? 1.f / interval : 60.f) : 0.f;
            addPile(g->ItemStock(), {"the pile of ", &name}, rate, kind.pileItem == Gold);
        }
        if (auto* gold = Engine::ComponentCast<GimmickGoldController>(g)) {
            if (gold->ItemStock() && gold->ItemStock()->Model()) v.goldComing += Count(*gold->ItemStock()->Model(), Gold);
            if (gold->DropItemStockModel()) v.goldComing += gold->DropItemStockModel()->Quantity();
            for (GoldWorkerController* w : gold->WorkerList())
                if (w->HoldItem()) ++v.goldComing;
            if (auto energy = importOf(gold->EnergyItemImport(), ImportKind::Energy, {"the energy point of ", &name}))
                v.energy = energy;
        }
        auto buy = importOf(g->ItemImport(), ImportKind::Buy, {"", &name});
        if (!buy || buy->wantBills + buy->wantGold == 0) continue;
        const AutoplayRank rank =
            RankPurchase(settings_.policy, static_cast<std::int32_t>(m.Type()), m.Id(), m.Level(), current_.stage, settings_.seed);
        buy->rank = rank.rank;
        buy->beforeEnergy = rank.beforeEnergy;
        buys.emplace_back(rank.rank, std::move(*buy));
    }
    // Stable, by rank: a few purchases, sorted in place without a buffer.
    for (std::size_t i = 1; i < buys.size(); ++i)
        for (std::size_t j = i; j > 0 && buys[j].first < buys[j - 1].first; --j) std::swap(buys[j], buys[j - 1]);

    if (GimmickGoalController* goal = stage->Goal()) {
        if (goal->Model() && goal->Model()->ItemImport()) v.goalGold = Wanted(*goal->Model()->ItemImport(), Gold);
        v.goal = importOf(goal->ItemImport(), ImportKind::Goal, {"the goal"});
    }
    const bool goldWanted = v.goalGold > 0;
    for (auto& [rank, info] : buys) {
        const GimmickControllerBase* g = nullptr;
        for (GimmickControllerBase* c : stage->Gimmicks())
            if (c && c->ItemImport() == info.point) g = c;
        if (!g) continue;
        const GimmickModel& m = *g->Model();
        const GimmickKind& kind = GimmickKinds::Of(m.Type());
        bool buy = true;
        if (settings_.policy == AutoplayPolicy::BuyNone) {
            const bool firstMoney = kind.pileItem == Bill && m.Id() == 1 && m.Level() == 0;
            const bool goldMine = kind.pileItem == Gold && m.Level() == 0 && goldWanted;
            buy = firstMoney || goldMine;
        } else if (kind.pileItem == Gold && !goldWanted && m.Level() > 0) {
            // More workers are no use once the goal has all its gold.
            buy = false;
        }
        if (buy) v.buys.push_back(std::move(info));
    }
    // Bills that would only bring gold nobody needs stay with the player.
    if (v.energy && v.goalGold <= v.gold + v.goldComing) v.energy.reset();
    return true;
}

const AutoplayBot::ImportInfo* AutoplayBot::BillTarget(const View& v, int& need) const {
    // The gold mine's energy once what the policy buys before it is bought: gold is the slowest to
    // come, and what only speeds things up can wait for it.
    for (const ImportInfo& buy : v.buys) {
        if (buy.beforeEnergy && buy.wantBills > 0) {
            need = buy.wantBills;
            return &buy;
        }
    }
    if (v.energy && v.energy->wantBills > 0) {
        need = v.energy->wantBills;
        return &*v.energy;
    }
    for (const ImportInfo& buy : v.buys) {
        if (!buy.beforeEnergy && buy.wantBills > 0) {
            need = buy.wantBills;
            return &buy;
        }
    }
    if (v.goal && v.goal->wantBills > 0) {
        need = v.goal->wantBills;
        return &*v.goal;
    }
    need = 0;
    return nullptr;
}

// ---- choosing what to do ----

AutoplayBot::Plan AutoplayBot::Choose(const View& v) const {
    int need = 0;
    const ImportInfo* target = BillTarget(v, need);
    const bool lastPhase = !target || target->kind == ImportKind::Goal;
    const int goldShort = std::max(0, v.goalGold - v.gold);
    auto deliver = [](const ImportInfo& to) {
        Plan p;
        p.task = Task::Deliver;
        p.import = to.point;
        p.name = to.name.Text();
        return p;
    };
    const bool goalTakesGold = v.goal && v.gold > 0 && v.goalGold > 0;

    // A full stack goes where it can be paid; gold only to the goal.
    if (v.carried >= v.capacity) {
        if (target && v.bills > 0) return deliver(*target);
        if (v.goal) return deliver(*v.goal);
    }
    if (target && v.bills > 0 && v.bills >= std::min(need, v.capacity - v.gold)) return deliver(*target);
    if (lastPhase && goalTakesGold && goldShort == 0 && (!target || v.bills >= need)) return deliver(*v.goal);

    // Collect from the fullest pile of something still needed.
    const bool billsUseful = target && v.bills < need;
    const bool goldUseful = lastPhase && goldShort > 0;
    const PileInfo* best = nullptr;
    int bestCount = 0;
    float bestDistance = 0;
    for (const PileInfo& p : v.piles) {
        const int count = (billsUseful ? p.bills : 0) + (goldUseful ? p.gold : 0);
        if (count <= 0) continue;
        const float distance = glm::length(Xz(p.pile->transform()->position() - v.at));
        if (!best || count > bestCount || (count == bestCount && distance < bestDistance)) {
            best = &p;
            bestCount = count;
            bestDistance = distance;
        }
    }
    const bool loaded = (target && v.bills >= SmallLoad) || goalTakesGold;
    if (best && !(loaded && bestCount < SmallLoad)) {
        Plan p;
        p.task = Task::Collect;
        p.pile = best->pile;
        p.name = best->name.Text();
        return p;
    }
    // Nothing worth collecting: pay what is carried while the piles fill.
    if (target && v.bills > 0 && (v.bills >= SmallLoad || !best)) return deliver(*target);
    if (goalTakesGold) return deliver(*v.goal);

    // Wait where the most comes: the busiest money pile, or the gold pile for the last gold.
    const PileInfo* wait = nullptr;
    if (goldUseful && v.goldComing > 0) {
        for (const PileInfo& p : v.piles)
            if (p.goldPile) wait = &p;
    }
    if (!wait) {
        for (const PileInfo& p : v.piles)
            if (p.rate > 0 && (!wait || p.rate > wait->rate)) wait = &p;
    }
    if (!wait) return Plan{};
    Plan p;
    p.task = Task::Wait;
    p.pile = wait->pile;
    p.name = wait->name.Text();
    return p;
}

bool AutoplayBot::StillGood(const Plan& plan, const View& v) const {
    switch (plan.task) {
        case Task::None:
        case Task::Wait: return false;  // chosen afresh on every frame
        case Task::Collect: {
            ItemStockController* pile = plan.pile.Get();
            if (!pile || !pile->Model() || v.carried >= v.capacity) return false;
            int need = 0;
            const ImportInfo* target = BillTarget(v, need);
            const bool lastPhase = !target || target->kind == ImportKind::Goal;
            const bool bills = target && v.bills < need && Count(*pile->Model(), Bill) > 0;
            const bool gold = lastPhase && v.goalGold > v.gold && Count(*pile->Model(), Gold) > 0;
            return bills || gold;
        }
        case Task::Deliver: {
            ItemImportController* point = plan.import.Get();
            auto same = [&](const std::optional<ImportInfo>& i) { return i && i->point == point; };
            const ImportInfo* info = same(v.goal) ? &*v.goal : same(v.energy) ? &*v.energy : nullptr;
            for (const ImportInfo& b : v.buys)
                if (b.point == point) info = &b;
            if (!info) return false;
            if (info->kind == ImportKind::Goal) return v.bills + v.gold > 0;
            return (info->wantBills > 0 && v.bills > 0) || (info->wantGold > 0 && v.gold > 0);
        }
    }
    return false;
}

// ---- acting ----

void AutoplayBot::Act(const View& v, std::vector<Engine::InputEvent>& out) {
    const Engine::Collider* area = nullptr;
    switch (plan_.task) {
        case Task::None: break;
        case Task::Collect:
        case Task::Wait:
            if (ItemStockController* pile = plan_.pile.Get()) area = pile->Collider();
            break;
        case Task::Deliver: area = LiveArea(plan_.import.Get()); break;
    }
    if (!area) {
        finger_.Release(out);
        return;
    }
    WalkTo(v, GroundArea(*area), out);
}

void AutoplayBot::WalkTo(const View& v, const Bounds& area, std::vector<Engine::InputEvent>& out) {
    if (InsideXz(area, v.at, StopInside)) {
        // Standing still is what pays and what collects the fastest.
        finger_.Release(out);
        return;
    }
    // The nearest point well inside the area.
    Vector2 aim = Xz(area.center);
    for (int axis = 0; axis < 2; ++axis) {
        const float half = axis == 0 ? area.extents.x : area.extents.z;
        const float inset = std::min(AimInside, half);
        aim[axis] = std::clamp(Xz(v.at)[axis], aim[axis] - half + inset, aim[axis] + half - inset);
    }
    const Vector2 heading = Heading(Xz(v.at), aim, obstacles_);
    // The player walks along screen x as world x and screen y as world z. The finger goes down
    // where a right thumb rests, so that its stick does not cover the player in the middle.
    const Vector2 anchor = AutoplayFinger::ThumbPlace(static_cast<float>(Engine::Screen::width()),
                                                      static_cast<float>(Engine::Screen::height()));
    // The drag is read from the tracker's anchor: held near it, the finger points the way wanted
    // wherever the tracker took the touch up.
    if (const SwipeManager* swipe = SwipeManager::Instance(); swipe && swipe->IsSwipeValid() && finger_.IsDown())
        finger_.Reanchor(swipe->PrevTapPoint());
    finger_.Steer(heading, anchor, out);
}

Engine::UI::Button* AutoplayBot::AdvertCloseButton() {
    auto presenter = adsPresenter_.lock();
    if (!presenter) {
        auto* local = dynamic_cast<Engine::AdNetworkLocal*>(Engine::AdNetwork::Shared().get());
        presenter = local ? std::dynamic_pointer_cast<AdsCanvasPresenter>(local->presenter()) : nullptr;
        if (!presenter) return nullptr;
        adsPresenter_ = presenter;
    }
    Engine::UI::Button* close = presenter->CloseButton();
    return close && close->isActiveAndEnabled() && close->interactable() ? close : nullptr;
}

void AutoplayBot::TapAdverts(std::vector<Engine::InputEvent>& out) {
    // An advert first; otherwise the result screen waiting for Next.
    Engine::UI::Button* close = AdvertCloseButton();
    if (!close) close = ResultNextButton();
    if (!close) {
        adSeen_ = -1;
        finger_.Release(out);
        return;
    }
    const double now = Engine::Time::timeAsDouble();
    if (adSeen_ < 0) adSeen_ = now;
    if (now - adSeen_ < AdvertGlance || finger_.IsDown()) {
        finger_.Release(out);
        return;
    }
    if (auto point = ScreenCentre(*close)) finger_.Tap(*point, out);
}

void AutoplayBot::RefreshObstacles(StageController* stage) {
    obstaclesFrame_ = frame_;
    obstacles_.clear();
    if (!stage) return;
    for (const GroundBody* body : stage->SolidBodies()) {
        if (!body->isActiveAndEnabled()) continue;
        Bounds b = body->bounds();
        b.center.y = 0;
        b.extents.y = 0;
        obstacles_.push_back(b);
    }
}

}  // namespace Tarn
