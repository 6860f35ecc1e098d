/*
 * Enters two service components in the shared component registry, each under a fixed name equal to
 * its class name.
 */
#include "tarn/game/services/ServicesRegister.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/game/services/ATTManager.h"
#include "tarn/game/services/BannerAreaCanvas.h"

namespace Tarn {

void RegisterServiceComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<ATTManager>("ATTManager");
    r.Register<BannerAreaCanvas>("BannerAreaCanvas");
}

}  // namespace Tarn
