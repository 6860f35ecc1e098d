/*
 * Ties the names "LogViewer" and "TextHelper" to their component types in the content registry,
 * through one function.
 */
#include "framework/core/Register.h"

#include "engine/content/ComponentRegistry.h"
#include "framework/core/LogViewer.h"
#include "framework/core/TextHelper.h"

namespace QV {

void RegisterCoreComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<LogViewer>("LogViewer");
    r.Register<Text::TextHelper>("TextHelper");
}

}  // namespace QV
