#pragma once
#include <memory>
#include <string>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/Log.h"

namespace Engine {

// The built-in resources folder: Load<T>("GameConfig") reads content/Resources/GameConfig.json as
// a configuration asset (T with VisitFields) or a template (T = Engine::Template), once; later
// loads return the cached asset.
class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name, std::string& error) {
        std::string relative;
        if (!PathOf(name, relative, error)) return nullptr;
        return Assets::LoadFile<T>(relative, error);
    }
    // Null when the file is missing or bad, with one error line in the log the first time.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        std::string error;
        auto asset = Load<T>(name, error);
        if (!asset) Assets::ReportLoadError("resource", name, error);
        return asset;
    }

private:
    static bool PathOf(const std::string& name, std::string& relative, std::string& error);
};

}  // namespace Engine
