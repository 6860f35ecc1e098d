/*
 * Ties each platform service component type to the name string under which the content registry is
 * to know it.
 */
#include "game/services/ServicesRegister.h"

#include "engine/content/ComponentRegistry.h"
#include "game/services/ATTManager.h"
#include "game/services/BannerAreaCanvas.h"

namespace Tarn {

void RegisterServiceComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<ATTManager>("ATTManager");
    r.Register<BannerAreaCanvas>("BannerAreaCanvas");
}

}  // namespace Tarn
