/*
 * Fills the content registry with the component types a stage's player side is built from, each
 * under a fixed text name. The engine's physics, animation and render groups go in through their
 * own functions, and the game's components follow one by one. Nothing is created here; the
 * function only makes the types known to the registry.
 */
#include "game/stage/PlayerRegister.h"

#include "engine/anim/Register.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/physics/Register.h"
#include "engine/render/Register.h"
#include "game/stage/CameraFraming.h"
#include "game/stage/CameraManager.h"
#include "game/stage/CompanionController.h"
#include "game/stage/DragUI.h"
#include "game/stage/ItemController.h"
#include "game/stage/ItemStockController.h"
#include "game/stage/ItemStockPositionGenerator.h"
#include "game/stage/PlayerController.h"
#include "game/stage/StackSway.h"
#include "game/stage/SwipeManager.h"

namespace Tarn {

void RegisterPlayerComponents() {
    Engine::RegisterPhysicsComponents();
    Engine::RegisterAnimComponents();
    Engine::RegisterRenderComponents();
    auto& r = Engine::ComponentRegistry::Instance();
    // The name is a literal of its own, so renaming a class leaves the registered name as it was.
    // A template that refers to the old name then depends on this string staying put.
    r.Register<SwipeManager>("SwipeManager");
    r.Register<PlayerController>("PlayerController");
    r.Register<CompanionController>("CompanionController");
    r.Register<ItemController>("ItemController");
    r.Register<ItemStockController>("ItemStockController");
    r.Register<ItemStockPositionGeneratorGridYXZ>("ItemStockPositionGeneratorGridYXZ");
    r.Register<ItemStockPositionGeneratorMounten>("ItemStockPositionGeneratorMounten");
    r.Register<ItemStockPositionGeneratorMountenFixed5>("ItemStockPositionGeneratorMountenFixed5");
    r.Register<CameraManager>("CameraManager");
    r.Register<CameraFraming>("CameraFraming");
    r.Register<DragUI>("DragUI");
    r.Register<StackSway>("StackSway");
}

}  // namespace Tarn
