/*
 * Asks for the application's version only after finding a current runtime.
 */
#include "engine/services/VersionName.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Engine {

std::string VersionName::Get() { return Runtime::TryCurrent() ? Application::version() : std::string(); }

}  // namespace Engine
