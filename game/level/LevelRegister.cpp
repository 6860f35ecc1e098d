/*
 * Adds the gimmick components, then the stage root and its scenery, to the content registry, the
 * last two under their class names.
 */
#include "tarn/game/level/LevelRegister.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/level/StageScenery.h"

namespace Tarn {

void RegisterLevelComponents() {
    RegisterGimmickComponents();
    Engine::ComponentRegistry::Instance().Register<StageController>("StageController");
    Engine::ComponentRegistry::Instance().Register<StageScenery>("StageScenery");
}

}  // namespace Tarn
