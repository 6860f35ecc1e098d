/*
 * Reads the application's version from the current runtime, checking first that one exists.
 */
#include "tarn/engine/services/VersionName.h"

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

std::string VersionName::Get() { return Runtime::TryCurrent() ? Application::version() : std::string(); }

}  // namespace Engine
