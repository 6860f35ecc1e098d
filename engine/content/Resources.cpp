/*
 * Turns a resource name into its content path, refusing bad names first; for example "UI//Main"
 * becomes "Resources/UI/Main.json".
 */
#include "tarn/engine/content/Resources.h"

#include "tarn/engine/content/Paths.h"

namespace Engine {

bool Resources::PathOf(const std::string& name, std::string& relative, std::string& error) {
    std::string clean;
    if (!CleanRelativePath(name, clean, error)) {
        error = "bad resource name: " + error;
        return false;
    }
    relative = "Resources/" + clean + ".json";
    return true;
}

}  // namespace Engine
