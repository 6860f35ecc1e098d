#include "game/level/LevelRegister.h"

#include "engine/content/ComponentRegistry.h"
#include "game/gimmicks/GimmickRegister.h"
#include "game/level/StageController.h"

namespace Tarn {

void RegisterLevelComponents() {
    RegisterGimmickComponents();
    Engine::ComponentRegistry::Instance().Register<StageController>("StageController");
}

}  // namespace Tarn
