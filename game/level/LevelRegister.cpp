/*
 * Registers the level's components in one call: the gimmicks through their own function first,
 * then the stage root and its scenery by name.
 */
#include "game/level/LevelRegister.h"

#include "engine/content/ComponentRegistry.h"
#include "game/gimmicks/GimmickRegister.h"
#include "game/level/StageController.h"
#include "game/level/StageScenery.h"

namespace Tarn {

void RegisterLevelComponents() {
    RegisterGimmickComponents();
    Engine::ComponentRegistry::Instance().Register<StageController>("StageController");
    Engine::ComponentRegistry::Instance().Register<StageScenery>("StageScenery");
}

}  // namespace Tarn
