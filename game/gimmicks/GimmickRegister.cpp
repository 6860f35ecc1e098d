/*
 * Ties component names to their C++ types in the content registry, in one call that has to run
 * before content naming these components is loaded.
 */
#include "game/gimmicks/GimmickRegister.h"

#include "engine/content/ComponentRegistry.h"
#include "game/gimmicks/DispChangeContoller.h"
#include "game/gimmicks/GimmickGoalController.h"
#include "game/gimmicks/GimmickMoneyController.h"
#include "game/gimmicks/GimmickProduceController.h"
#include "game/stage/ImportFillRing.h"
#include "game/stage/ItemImportController.h"
#include "game/stage/ItemStockController.h"

namespace Tarn {

void RegisterGimmickComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    // This type brings its own registration function; the others are registered directly, each
    // under a string equal to its class name.
    detail::RegisterDispChangeContoller();
    r.Register<GimmickGoalController>("GimmickGoalController");
    r.Register<GimmickMoneyController>("GimmickMoneyController");
    r.Register<GimmickProduceController>("GimmickProduceController");
    r.Register<ItemImportController>("ItemImportController");
    r.Register<ImportFillRing>("ImportFillRing");
}

}  // namespace Tarn
