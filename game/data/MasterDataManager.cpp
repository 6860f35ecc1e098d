/*
 * Finds or makes the component that holds the stage and gimmick tables. Instance() returns the
 * registered one or instantiates the template, while Awake and OnDestroy tie the registration to
 * the component's life, so a manager created by other means is found too.
 */
#include "tarn/game/data/MasterDataManager.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Resources.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"

namespace Tarn {

namespace {
Engine::Ref<MasterDataManager>& Registered() {
    static Engine::Ref<MasterDataManager> instance;
    return instance;
}
}  // namespace

void RegisterMasterDataComponents() {
    Engine::ComponentRegistry::Instance().Register<MasterDataManager>("MasterDataManager");
}

MasterDataManager* MasterDataManager::Instance() {
    if (MasterDataManager* existing = Registered().Get()) return existing;
    // The template names this component; make sure it can be read even before start-up
    // registered the game's components.
    RegisterMasterDataComponents();
    auto t = Engine::Resources::Load<Engine::Template>(TemplateName);
    if (!t) return nullptr;
    auto* manager = Engine::Instantiate<MasterDataManager>(*t);
    if (!manager) return nullptr;
    Engine::DontDestroyOnLoad(manager->gameObject());
    // Awake may already have filled the slot; this covers the case where it has not.
    if (!Registered().Get()) Registered() = manager;
    return Registered().Get();
}

void MasterDataManager::Awake() {
    if (!Registered().Get()) Registered() = this;
    if (!stage_) Engine::Log::Error("MasterDataManager: no stage table (Stage) is set");
    if (!gimmick_) Engine::Log::Error("MasterDataManager: no gimmick table (Gimmick) is set");
}

void MasterDataManager::OnDestroy() {
    // Destroying a second copy must leave the registered one in place, so only the registered
    // manager empties the slot.
    if (Registered().Get() == this) Registered() = nullptr;
}

}  // namespace Tarn
