#pragma once
#include <string>
#include <string_view>

#include "tarn/engine/platform/PreferenceStore.h"

namespace Engine {

// The preference store of the current runtime: the file "prefs.db" in
// Application::persistentDataPath() (memory only when the runtime has no data folder). Opened on
// first use; unsaved changes are saved when the runtime ends.
class PlayerPrefs {
public:
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();

    static PreferenceStore& Store();
    static constexpr const char* FileName = "prefs.db";
};

}  // namespace Engine
