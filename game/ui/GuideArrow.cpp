/*
 * Chooses where the player should go next and draws a marker over the place or an arrow toward it.
 * Guide stores the inputs and subscribes Update to the tick after the cameras have moved. Each
 * Update takes the fixed target or asks NextTarget, projects it to the screen, lets PlaceWith
 * decide between marker, arrow and neither, and moves the chosen rectangle. Create builds both
 * rectangles switched off, so nothing shows until a tick finds a target. Placement is worked out
 * in screen pixels with y upward and becomes a local position only at the end.
 */
#include "tarn/game/ui/GuideArrow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ItemIcon.h"
#include "tarn/game/ui/ScreenFollow.h"

namespace Tarn {

namespace {

// An import point that takes items now, with what it still wants.
struct OpenImport {
    Engine::Transform* where = nullptr;
    const ItemImportModel* model = nullptr;
    const Engine::Collider* area = nullptr;
};

// The first collider stands for the whole point. Without one the result is null, and the guide
// then keeps showing even when the hero has arrived.
const Engine::Collider* AreaOf(const ItemImportController& point) {
    return point.Colliders().empty() ? nullptr : point.Colliders().front().Get();
}

// An entry holding 3 of 5 still wants its type; one holding 5 of 5 does not.
bool Wants(const ItemImportModel& model, std::int32_t type) {
    for (const auto& item : model.Items())
        if (item && item->Type() == type && item->Quantity() < item->Max()) return true;
    return false;
}

// Into `out` (emptied first), which the guide keeps from frame to frame.
void OpenImports(const std::vector<GimmickControllerBase*>& gimmicks, std::vector<OpenImport>& out) {
    out.clear();
    for (GimmickControllerBase* g : gimmicks) {
        const auto& model = g ? g->Model() : nullptr;
        if (!model || !g->gameObject()->activeInHierarchy()) continue;
        ItemImportController* point = g->ItemImport();
        const auto& import = model->ItemImport();
        if (point && point->gameObject()->activeInHierarchy() && import && !import->IsCompleted() &&
            model->Condition() && model->Condition()->IsCompleted())
            out.push_back({point->transform(), import.get(), AreaOf(*point)});
        // A gold installation can add a second entry. Its energy point is tested on its own, so it
        // may be open while the item import is not, but it needs a level above 0 and must not be
        // stopped.
        if (auto* gold = Engine::ComponentCast<GimmickGoldController>(g)) {
            ItemImportController* energyPoint = gold->EnergyItemImport();
            const auto& energy = model->EnergyItemImport();
            if (energyPoint && energyPoint->gameObject()->activeInHierarchy() && energy && model->Level() > 0 &&
                !energy->IsStop() && !energy->IsCompleted())
                out.push_back({energyPoint->transform(), energy.get(), AreaOf(*energyPoint)});
        }
    }
}

// Height is dropped, so a target on a raised spot counts as no farther than its place on the
// ground.
float Distance(const Engine::Transform* t, const Engine::Vector3& from) {
    Engine::Vector3 d = t->position() - from;
    d.y = 0;
    return glm::length(d);
}

}  // namespace

GuideArrow::Target GuideArrow::NextTarget(const StageController& stage, const ItemStockModel* carried,
                                          const Engine::Vector3& from) {
    // Asked every frame: the lists are kept rather than made anew (nothing here calls back in).
    static thread_local std::vector<OpenImport> open;
    // These lists outlive the call and hold raw pointers or types from the last frame, so open and
    // wanted are emptied before they are filled and read again.
    static thread_local std::vector<std::int32_t> wanted;
    static thread_local std::vector<GimmickControllerBase*> gimmicks;
    stage.Gimmicks(gimmicks);
    OpenImports(gimmicks, open);
    wanted.clear();
    Target best;
    float bestDistance = std::numeric_limits<float>::infinity();
    auto consider = [&](Engine::Transform* where, std::int32_t type, const Engine::Collider* area) {
        const float d = Distance(where, from);
        // The strict comparison keeps the earlier candidate when two are equally far, so the order
        // of the calls settles ties.
        if (d < bestDistance) best = {where, type, area}, bestDistance = d;
    };

    // Paying what is carried comes first.
    if (carried) {
        for (const auto& item : carried->ItemList()) {
            if (!item || item->Quantity() <= 0) continue;
            for (const OpenImport& o : open)
                if (Wants(*o.model, item->Type())) consider(o.where, item->Type(), o.area);
        }
        // When no open import wants what is carried, best is still empty and the search goes on as
        // if the hands were empty.
        if (best.where) return best;
    }

    // Otherwise fetch what is wanted: from a pile that holds it, else from where it is made.
    for (const OpenImport& o : open)
        for (const auto& item : o.model->Items())
            if (item && item->Quantity() < item->Max() &&
                std::find(wanted.begin(), wanted.end(), item->Type()) == wanted.end())
                wanted.push_back(item->Type());
    // An empty Target has a null place, which Update takes as nothing to show.
    if (wanted.empty()) return {};
    // The stage's own pile first, then the installations' in their order.
    auto considerPile = [&](ItemStockController* pile) {
        if (!pile || !pile->gameObject()->activeInHierarchy() || !pile->Model()) return;
        // A pile holding two wanted types offers both at the same distance, so the type that was
        // wanted first is the one reported.
        for (std::int32_t type : wanted)
            if (auto held = pile->Model()->Get(type); held && held->Quantity() > 0)
                consider(pile->transform(), type, pile->Collider());
    };
    considerPile(stage.DefaultItemStock());
    for (GimmickControllerBase* g : gimmicks)
        if (ItemStockController* stock = g->ItemStock()) considerPile(stock);
    if (best.where) return best;
    // Reached only when no pile offered a wanted type. Installations at level 0 are passed over,
    // and the nearest remaining producer of a wanted type wins.
    for (GimmickControllerBase* g : gimmicks) {
        const auto& model = g ? g->Model() : nullptr;
        if (!model || !g->gameObject()->activeInHierarchy() || model->Level() <= 0) continue;
        const std::int32_t type = model->ProduceItemType();
        if (std::find(wanted.begin(), wanted.end(), type) == wanted.end()) continue;
        ItemStockController* pile = g->ItemStock();
        // The pile is preferred to the installation as the place to go, since its collider also
        // tells when the hero has arrived.
        consider(pile ? pile->transform() : g->transform(), type, pile ? pile->Collider() : nullptr);
    }
    return best;
}

namespace {

// The marker's height and the arrow's free rectangle cost a measurement each: they are asked for
// only where the placement needs them.
template <class MarkerPixels, class FreeRect>
GuideArrow::Placement PlaceWith(const Engine::Vector3& screenPoint, const Engine::Vector2& over, float bounce,
                                MarkerPixels&& markerPixels, const Engine::Rect& seen, const std::vector<Engine::Rect>& hud,
                                const std::vector<Engine::Rect>& cards, FreeRect&& freeRect) {
    GuideArrow::Placement p;
    // The depth test comes first because a point behind the camera can still project inside the
    // screen.
    const bool drawn = screenPoint.z > 0 && seen.Contains(screenPoint.x, screenPoint.y) &&
                       std::none_of(hud.begin(), hud.end(), [&](const Engine::Rect& r) { return r.Contains(screenPoint.x, screenPoint.y); });
    if (drawn) {
        // The marker hangs from `over`, lower where the HUD or the screen's top is in the way,
        // down to where it stands on the target (beside a card's edge it may cover the target).
        const float m = markerPixels();
        // Keeps the whole marker inside the sides: with seen from 0 to 1000 and m at 60, an x of
        // 10 becomes 30. The inner max keeps the upper bound from falling under the lower one on a
        // very narrow area, which std::clamp requires.
        const float x = std::clamp(over.x, seen.xMin() + m * 0.5f, std::max(seen.xMin() + m * 0.5f, seen.xMax() - m * 0.5f));
        // The lowest foot allowed leaves the marker's top one pixel under the target: a target at
        // 400 with m at 60 gives 339, unless the bottom of the seen area is higher.
        const float lowest = std::max(screenPoint.y - m - 1, seen.yMin());
        auto across = [&](const Engine::Rect& r) { return r.xMin() < x + m * 0.5f && x - m * 0.5f < r.xMax(); };
        auto lowerUnderHud = [&](float y) {
            // Dropping under one rectangle can run into another, so the passes repeat until
            // nothing moves. With m at 60, a foot at 880 and a HUD rectangle starting at 900, the
            // foot drops to 839.
            for (std::size_t pass = 0; pass <= hud.size() && y >= lowest; ++pass) {
                float below = y;
                for (const Engine::Rect& r : hud)
                    if (across(r) && r.yMin() < y + m && y < r.yMax()) below = std::min(below, r.yMin() - m - 1);
                if (below == y) break;
                y = below;
            }
            return y;
        };
        // Starts from the higher of the two projected points, since from a steep view the lifted
        // one may not be above the target, and caps it so the marker's top stays inside the seen
        // area.
        float y = lowerUnderHud(std::min(std::max(over.y, screenPoint.y) + bounce, seen.yMax() - m));
        // A card in the way (a price over its installation, say) keeps its text readable: the
        // marker bounces on its top instead, else beside it, where the HUD leaves room.
        const Engine::Rect* met = nullptr;
        // Works upward as the HUD passes work downward. A card with its top at 500 and a bounce of
        // 8 puts the foot at 510. The first card met is kept, because the places beside it are
        // measured from that card.
        for (std::size_t pass = 0; pass <= cards.size() && y >= lowest; ++pass) {
            float above = y;
            for (const Engine::Rect& r : cards)
                if (across(r) && r.yMin() < above + m && above < r.yMax()) {
                    if (!met) met = &r;
                    above = r.yMax() + 2 + bounce;
                }
            if (above == y) break;
            y = above;
        }
        if (met) {
            // Tests the marker's full square against the seen area, the HUD and the cards, since
            // the move up may have pushed it back into the HUD. Edges that merely touch do not
            // count as overlap.
            auto clear = [&](float cx, float cy) {
                const Engine::Rect r{cx - m * 0.5f, cy, m, m};
                auto hits = [&](const Engine::Rect& o) {
                    return o.xMin() < r.xMax() && r.xMin() < o.xMax() && o.yMin() < r.yMax() && r.yMin() < o.yMax();
                };
                return r.xMin() >= seen.xMin() && r.xMax() <= seen.xMax() && r.yMin() >= seen.yMin() && r.yMax() <= seen.yMax() &&
                       std::none_of(hud.begin(), hud.end(), hits) && std::none_of(cards.begin(), cards.end(), hits);
            };
            const float side = met->yMin() + (met->height - m) * 0.5f + bounce * 0.5f;
            // Tried in order: on top, to the right, to the left. For a card from x 300 to 500 and
            // m at 60, the side places are centred at 532 and 268.
            const Engine::Vector2 tries[] = {{x, y}, {met->xMax() + 2 + m * 0.5f, side}, {met->xMin() - 2 - m * 0.5f, side}};
            for (const Engine::Vector2& t : tries)
                if (clear(t.x, t.y)) {
                    p.onScreen = true;
                    p.point = t;
                    return p;
                }
            // The target is in view here, so neither graphic is shown; falling through would draw
            // an arrow at the edge instead.
            p.hidden = true;
            return p;
        }
        // A foot below the limit means the HUD left no room near the target, so the arrow is used
        // although the target is on screen.
        if (y >= lowest) {
            p.onScreen = true;
            p.point = {x, y};
            return p;
        }
    }
    const Engine::Rect free = freeRect();
    const Engine::Vector2 centre{free.x + free.width * 0.5f, free.y + free.height * 0.5f};
    // Behind the camera the projection is mirrored through the centre.
    Engine::Vector2 d{screenPoint.x - centre.x, screenPoint.y - centre.y};
    if (!(screenPoint.z > 0)) d = -d;
    // A target right at the centre gives no direction. Without a substitute both factors below
    // would be infinite and the point would not be a number; straight down is used.
    if (glm::length(d) < 1e-3f) d = {0, -1};
    // Where the ray from the centre toward the target leaves the free rectangle.
    const float hx = free.width * 0.5f, hy = free.height * 0.5f;
    const float sx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : std::numeric_limits<float>::infinity();
    const float sy = std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : std::numeric_limits<float>::infinity();
    // The smaller factor belongs to the side the ray meets first. With half sizes 400 and 200 and
    // d at (800, 100), the factors are 0.5 and 2, so the point lies (400, 50) from the centre. A
    // target inside the rectangle gets a factor above 1 and is pushed out to the edge.
    const float s = std::min(sx, sy);
    p.point = centre + d * s;
    p.angle = glm::degrees(std::atan2(d.y, d.x));
    return p;
}

}  // namespace

GuideArrow::Placement GuideArrow::Place(const Engine::Vector3& screenPoint, const Engine::Vector2& over, float bounce,
                                        float markerPixels, const Engine::Rect& seen,
                                        const std::vector<Engine::Rect>& hud, const std::vector<Engine::Rect>& cards,
                                        const Engine::Rect& free) {
    return PlaceWith(screenPoint, over, bounce, [markerPixels] { return markerPixels; }, seen, hud, cards, [&free] { return free; });
}

Engine::Rect GuideArrow::FreeRect(float width, float height, float arrowPixels) {
    const ScreenInsets hud = HudArea::Insets(width, height);
    // Half the arrow turned corner-on, and a gap.
    const float m = arrowPixels * 0.7072f + 6;
    Engine::Rect r{hud.left + m, hud.bottom + m, width - hud.left - hud.right - 2 * m,
                   height - hud.top - hud.bottom - 2 * m};
    // When the insets and margins use up a whole direction, it shrinks to one pixel at the
    // screen's middle, so PlaceWith never gets a negative size.
    if (r.width < 1) r.x = width * 0.5f, r.width = 1;
    if (r.height < 1) r.y = height * 0.5f, r.height = 1;
    return r;
}

bool GuideArrow::StandsIn(const Engine::Collider& area, const Engine::Vector3& at) {
    const Engine::Bounds b = area.bounds();
    // Uses the collider's axis-aligned bounds, so for a turned or round area the corners outside
    // its shape count as inside too.
    return at.x >= b.min().x && at.x <= b.max().x && at.z >= b.min().z && at.z <= b.max().z;
}

GuideArrow* GuideArrow::Create(Engine::RectTransform* parent) {
    Engine::RectTransform* root = Engine::RectTransform::Create("Guide", parent);
    root->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* guide = root->gameObject()->AddComponent<GuideArrow>();
    guide->Build();
    return guide;
}

void GuideArrow::Build() {
    Engine::RectTransform* self = GetComponent<Engine::RectTransform>();
    auto image = [](Engine::RectTransform* r, const char* sprite) {
        auto* img = r->gameObject()->AddComponent<Engine::UI::Image>();
        img->SetSprite(Engine::Assets::Load<Engine::Sprite>(sprite));
        img->SetPreserveAspect(true);
        // Keeps the guide from catching touches meant for the UI beneath it.
        img->SetRaycastTarget(false);
        return img;
    };
    Engine::RectTransform* a = Engine::RectTransform::Create("Arrow", self);
    a->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {ArrowSize, ArrowSize});
    // Body and icon are siblings under the arrow: Update turns only the body, so the icon stays
    // upright whatever the direction.
    Engine::RectTransform* body = Engine::RectTransform::Create("Body", a);
    body->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    image(body, "UI/Guide/Arrow");
    // The arrow's disc is left of its middle: the icon sits in the disc.
    Engine::RectTransform* icon = Engine::RectTransform::Create("Icon", a);
    icon->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {ArrowSize * 0.5f, ArrowSize * 0.5f});
    arrowIcon = image(icon, "UI/Icons/Bill");
    a->gameObject()->SetActive(false);
    arrow = a;
    arrowBody = body;

    Engine::RectTransform* m = Engine::RectTransform::Create("Marker", self);
    // The pivot sits at the bottom middle, because the placement gives the marker's foot; the
    // arrow is placed by its centre.
    m->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.f}, {MarkerSize, MarkerSize});
    image(m, "UI/Guide/Marker");
    m->gameObject()->SetActive(false);
    marker = m;
}

void GuideArrow::Guide(StageController* s, std::shared_ptr<const ItemStockModel> c, Engine::Transform* h,
                       Engine::Camera* main, Engine::Camera* ui) {
    // Ends the earlier subscription first; otherwise a second Guide would run Update twice per
    // tick.
    Stop();
    stage = s;
    carried = std::move(c);
    hero = h;
    mainCamera = main;
    uiCamera = ui;
    ticks = ScreenFollow::AfterCamerasMoved().Subscribe([this] { Update(Engine::Time::unscaledDeltaTime()); });
    AddDisposable(ticks);
}

// Leaves the fixed target as it is, so a later Guide still points there.
void GuideArrow::Stop() {
    ticks.Dispose();
    current = {};
    if (auto* a = arrow.Get()) a->gameObject()->SetActive(false);
    if (auto* m = marker.Get()) m->gameObject()->SetActive(false);
}

void GuideArrow::SetFixedTarget(Engine::Transform* where, std::int32_t itemType) {
    // The flag is kept apart from the reference: if the fixed object goes away, the guide shows
    // nothing until this is called again, rather than choosing a place by itself.
    fixed = where != nullptr;
    fixedWhere = where;
    fixedType = itemType;
}

float GuideArrow::ArrowPixels() const {
    auto* a = arrow.Get();
    const float px = a ? HudArea::ScreenRectOf(a).width : 0.f;
    // A rectangle that measures 0 falls back to the nominal size, so the margins are never worked
    // out for an arrow without width.
    return px > 0 ? px : ArrowSize;
}

float GuideArrow::MarkerPixels() const {
    auto* m = marker.Get();
    const float px = m ? HudArea::ScreenRectOf(m).height : 0.f;
    return px > 0 ? px : MarkerSize;
}

bool GuideArrow::IsArrowShown() const {
    auto* a = arrow.Get();
    return a && a->gameObject()->activeInHierarchy();
}

bool GuideArrow::IsMarkerShown() const {
    auto* m = marker.Get();
    return m && m->gameObject()->activeInHierarchy();
}

void GuideArrow::SetIcon(std::int32_t itemType) {
    // Update calls this each frame the arrow shows, so the sprite is looked up only when the type
    // changes.
    if (itemType == iconType) return;
    iconType = itemType;
    if (auto* icon = arrowIcon.Get()) {
        icon->SetSprite(ItemIcon01(itemType));
        // A type without a sprite hides the icon alone; the arrow still shows.
        icon->gameObject()->SetActive(icon->sprite() != nullptr);
    }
}

void GuideArrow::Update(float seconds) {
    elapsed += seconds;
    Engine::Camera* camera = mainCamera.Get();
    StageController* s = stage.Get();
    Engine::RectTransform* self = GetComponent<Engine::RectTransform>();
    // A fixed target carries no area, so the guide does not hide when the hero reaches it.
    if (fixed) current = {fixedWhere.Get(), fixedType};
    else if (s) current = NextTarget(*s, carried.get(), hero ? hero->position() : Engine::Vector3(0, 0, 0));
    else current = {};
    // Once the hero stands where it points, the guide has said its piece and would only hide him.
    const bool there = current.area && hero && StandsIn(*current.area, hero->position());
    bool any = camera && self && current.where && !there;
    Placement p;
    if (any) {
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const Engine::Vector3 where = current.where->position();
        // The target itself decides whether it is in view and where the arrow points; the lifted
        // point is where the marker hangs.
        const Engine::Vector3 points[2] = {where, where + Engine::Vector3(0, MarkerLift, 0)};
        Engine::Vector3 seen[2];
        camera->WorldToScreenPoints(points, seen, 2);
        const Engine::Vector3& over = seen[1];
        // The absolute value keeps the bounce between 0 and BounceHeight, so the marker only rises
        // from its resting place, about once every 0.87 seconds.
        const float bounce = BounceHeight * std::abs(std::sin(elapsed * 3.6f));
        // The HUD's own rectangles, not its edge bands: a place beside a HUD card is in view.
        // The labels of this frame are placed before the guide (it subscribes after them).
        p = PlaceWith(seen[0], {over.x, over.y}, bounce, [this] { return MarkerPixels(); },
                      Engine::Screen::safeArea(), HudArea::ScreenRects(), ScreenFollow::PlacedLabels(),
                      [this, w, h] { return FreeRect(w, h, ArrowPixels()); });
        any = !p.hidden;
    }
    auto show = [](Engine::RectTransform* r, bool on) {
        // Switches only on a real change, so a steady state does not toggle the object every
        // frame.
        if (r && r->gameObject()->activeSelf() != on) r->gameObject()->SetActive(on);
    };
    // Both calls come before the early return, so losing the target also clears what the last
    // frame showed.
    show(arrow.Get(), any && !p.onScreen);
    show(marker.Get(), any && p.onScreen);
    if (!any) return;
    Engine::RectTransform* shown = p.onScreen ? marker.Get() : arrow.Get();
    Engine::Vector2 local;
    if (shown && Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(self, p.point, uiCamera.Get(), local))
        shown->SetLocalPosition({local.x, local.y, 0});
    // The angle is stored only while the arrow is in use, so ArrowAngle keeps its last value when
    // the marker takes over.
    if (!p.onScreen) {
        arrowAngle = p.angle;
        if (auto* body = arrowBody.Get()) body->transform()->SetLocalRotation(Engine::Euler(0, 0, p.angle));
        SetIcon(current.itemType);
    }
}

// The subscription holds a bare this pointer and must end with the component.
void GuideArrow::OnDestroy() { ticks.Dispose(); }

}  // namespace Tarn
