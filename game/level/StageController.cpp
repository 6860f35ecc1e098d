/*
 * Binds a stage model to the gimmicks placed in a stage template and answers questions about the
 * stage's parts. Initialize pairs models with gimmickSettings by type and id, merges the level-ups
 * into one subject, fills the stage pile, finds the goal and builds the scenery last. The
 * subscriptions live in bindingDisposable, which a new Initialize empties and OnDestroy disposes.
 * PlotBounds has an answer only after that scenery is built.
 */
#include "tarn/game/level/StageController.h"

#include <algorithm>
#include <limits>

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/level/StageScenery.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

StageController::GimmickSetting::GimmickSetting(GimmickControllerBase* g) : gimmick(g) {}

void StageController::Initialize(std::shared_ptr<StageModel> newModel) {
    // Without this a second Initialize would leave the old subscriptions reporting beside the new
    // ones.
    bindingDisposable.Clear();
    model = std::move(newModel);
    goal = nullptr;
    if (!model) {
        Engine::Log::ErrorF("StageController \"{}\": Initialize without a stage model", gameObject()->Name());
        return;
    }

    // The callbacks hold the stage and gimmick models weakly, so a subscription doesn't keep
    // either alive.
    std::weak_ptr<StageModel> weakStage = model;
    for (const std::shared_ptr<GimmickModel>& gimmickModel : model->Gimmicks()) {
        if (!gimmickModel) continue;
        const GimmickSetting* setting = nullptr;
        for (const GimmickSetting& s : gimmickSettings) {
            if (s.Type() == gimmickModel->Type() && s.Id() == gimmickModel->Id()) {
                setting = &s;
                break;
            }
        }
        // A model with no setting is passed over without a log; only a setting that lacks its
        // gimmick is reported.
        if (!setting) continue;
        GimmickControllerBase* gimmick = setting->Gimmick();
        if (!gimmick) {
            Engine::Log::ErrorF("StageController \"{}\": the setting for gimmick type {} id {} names no gimmick",
                                gameObject()->Name(), static_cast<int>(setting->Type()), setting->Id());
            continue;
        }
        gimmick->Initialize(gimmickModel);
        Engine::Ref<StageController> self(this);
        std::weak_ptr<GimmickModel> weakGimmick = gimmickModel;
        gimmick->OnLevelupAsObservable()
            .Subscribe([self, weakStage, weakGimmick](const GimmickType&) {
                StageController* c = self.Get();
                auto g = weakGimmick.lock();
                if (!c || !g) return;
                // Listeners hear of the level-up before CheckUnlock runs, so anything it opens
                // comes after the level-up that caused it.
                c->gimmickLevelupSubject.OnNext(g);
                if (auto stage = weakStage.lock()) stage->CheckUnlock();
            })
            .AddTo(bindingDisposable);
    }

    if (ItemStockController* pile = defaultItemStock.Get()) {
        pile->Initialize(model->DefaultItemStock(), true);
        const GameConfig* config = GameConfig::Instance();
        const std::int32_t count = config ? config->Item().DefaultItemCount() : 0;
        // Without a GameConfig the count is 0 and nothing is added.
        if (count > 0)
            pile->Add(ItemModel(1, count, std::numeric_limits<std::int32_t>::max()), true);
    } else {
        Engine::Log::ErrorF("StageController \"{}\": no defaultItemStock; the stage has no pile", gameObject()->Name());
    }

    // Searches the placed gimmicks rather than the bound ones, so the goal is found even when no
    // model matched it.
    for (GimmickControllerBase* g : Gimmicks()) {
        if (auto* found = dynamic_cast<GimmickGoalController*>(g)) {
            goal = found;
            break;
        }
    }

    if (auto* scenery = GetComponentInChildren<StageScenery>()) scenery->Build(*this, model->Id());
}

std::vector<GimmickControllerBase*> StageController::Gimmicks() const {
    std::vector<GimmickControllerBase*> out;
    out.reserve(gimmickSettings.size());
    Gimmicks(out);
    return out;
}

void StageController::Gimmicks(std::vector<GimmickControllerBase*>& out) const {
    // Clearing keeps the vector's capacity, so a list reused each frame soon stops allocating.
    out.clear();
    for (const GimmickSetting& s : gimmickSettings)
        if (GimmickControllerBase* g = s.Gimmick()) out.push_back(g);
}

std::vector<ItemStockController*> StageController::GetItemStocks() const {
    std::vector<ItemStockController*> out;
    for (GimmickControllerBase* g : Gimmicks())
        if (ItemStockController* stock = g->ItemStock()) out.push_back(stock);
    return out;
}

bool StageController::PlotBounds(Engine::Vector2& min, Engine::Vector2& max) const {
    const StageScenery* scenery = GetComponentInChildren<StageScenery>();
    if (!scenery) return false;
    const SceneryRect& plot = scenery->Layout().plot;
    // Written as a negated test so that a NaN edge is refused too.
    if (!(plot.max.x > plot.min.x && plot.max.y > plot.min.y)) return false;
    bool any = false;
    // Bit 0 of i picks the x edge and bit 1 the z edge: 1 gives (max.x, min.y), 2 gives (min.x,
    // max.y). All four corners are needed because a turned scenery can have any of them outermost.
    for (int i = 0; i < 4; ++i) {
        const Engine::Vector3 local{i & 1 ? plot.max.x : plot.min.x, 0.f, i & 2 ? plot.max.y : plot.min.y};
        const Engine::Vector3 w = scenery->transform()->TransformPoint(local);
        const Engine::Vector2 p{w.x, w.z};
        min = any ? glm::min(min, p) : p;
        max = any ? glm::max(max, p) : p;
        any = true;
    }
    return true;
}

std::vector<GroundBody*> StageController::SolidBodies() const {
    // The bodies under the stage in the order a walk of its tree meets them (GetComponentsInChildren
    // with the inactive ones): depth first, an object's own components (in order) before its
    // children, children in order. Each is placed by its path from the stage: one more than the
    // sibling index at each level, then 0 and its index among its object's components.
    const Engine::Transform* top = transform();
    std::vector<std::pair<std::vector<int>, GroundBody*>> found;
    for (GroundBody* body : GroundBody::Existing()) {
        if (body->IsBeingDestroyed() || !body->gameObject()) continue;
        const Engine::GameObject* go = body->gameObject();
        int component = 0;
        for (const auto& c : go->Components()) {
            if (c.get() == body) break;
            ++component;
        }
        // The second component on the stage's third child starts as {1, 0}, gains 3 and reverses
        // to {3, 0, 1}. Child numbers start at 1, so the 0 sorts an object's own components ahead
        // of its children.
        std::vector<int> path{component, 0};  // reversed while walking up
        const Engine::Transform* t = body->transform();
        for (; t && t != top; t = t->parent()) path.push_back(t->GetSiblingIndex() + 1);
        // The climb ran out of parents without meeting the stage.
        if (t != top) continue;  // not under this stage
        std::reverse(path.begin(), path.end());
        found.emplace_back(std::move(path), body);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GroundBody*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

void StageController::OnDestroy() { bindingDisposable.Dispose(); }

}  // namespace Tarn
