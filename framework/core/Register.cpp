#include "tarn/framework/core/Register.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/framework/core/LogViewer.h"
#include "tarn/framework/core/TextHelper.h"

namespace QV {

void RegisterCoreComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<LogViewer>("LogViewer");
    r.Register<Text::TextHelper>("TextHelper");
}

}  // namespace QV
