/*
 * Fills the engine's shared component registry with the stage's gameplay classes, pairing a class
 * with a string name. The engine's own physics, animation and render sets go in first through
 * their helpers, then the stage classes follow on the same registry instance. The names are
 * written out by hand, so renaming a class leaves the name it is registered under unchanged.
 */
#include "tarn/game/stage/PlayerRegister.h"

#include "tarn/engine/anim/Register.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/physics/Register.h"
#include "tarn/engine/render/Register.h"
#include "tarn/game/stage/CameraFraming.h"
#include "tarn/game/stage/GroundBody.h"
#include "tarn/game/stage/CameraManager.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/DragUI.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/ItemStockPositionGenerator.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/StackSway.h"
#include "tarn/game/stage/SwipeManager.h"

namespace Tarn {

void RegisterPlayerComponents() {
    Engine::RegisterPhysicsComponents();
    Engine::RegisterAnimComponents();
    Engine::RegisterRenderComponents();
    // Bound by reference, so the registrations below land in the shared instance.
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<SwipeManager>("SwipeManager");
    r.Register<PlayerController>("PlayerController");
    r.Register<CompanionController>("CompanionController");
    r.Register<ItemController>("ItemController");
    r.Register<ItemStockController>("ItemStockController");
    // The layout generators are separate types; each needs a line and a name of its own.
    r.Register<ItemStockPositionGeneratorGridYXZ>("ItemStockPositionGeneratorGridYXZ");
    r.Register<ItemStockPositionGeneratorMounten>("ItemStockPositionGeneratorMounten");
    r.Register<ItemStockPositionGeneratorMountenFixed5>("ItemStockPositionGeneratorMountenFixed5");
    r.Register<CameraManager>("CameraManager");
    r.Register<CameraFraming>("CameraFraming");
    r.Register<GroundBody>("GroundBody");
    r.Register<DragUI>("DragUI");
    r.Register<StackSway>("StackSway");
}

}  // namespace Tarn
