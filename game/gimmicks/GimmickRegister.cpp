/*
 * Enters the gimmick component types in the shared ComponentRegistry, two groups through their own
 * helpers and three types directly.
 */
#include "tarn/game/gimmicks/GimmickRegister.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/game/gimmicks/DispChangeContoller.h"
#include "tarn/game/gimmicks/GimmickKinds.h"
#include "tarn/game/gimmicks/GimmickProduceController.h"
#include "tarn/game/stage/ImportFillRing.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"

namespace Tarn {

void RegisterGimmickComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    detail::RegisterDispChangeContoller();
    GimmickKinds::RegisterComponents();
    // In these direct entries the string equals the class name; keep both in step when adding one.
    r.Register<GimmickProduceController>("GimmickProduceController");
    r.Register<ItemImportController>("ItemImportController");
    r.Register<ImportFillRing>("ImportFillRing");
}

}  // namespace Tarn
