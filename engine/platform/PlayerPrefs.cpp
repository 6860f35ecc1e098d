#include "tarn/engine/platform/PlayerPrefs.h"

#include <memory>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

namespace {
// Lives as long as the runtime; what was changed but not saved is saved when it ends, as a
// player quitting the game expects.
struct PlayerPrefsService {
    std::unique_ptr<PreferenceStore> store;
    ~PlayerPrefsService() {
        if (store && store->HasUnsavedChanges()) store->Save();
    }
};
}  // namespace

PreferenceStore& PlayerPrefs::Store() {
    auto& service = Runtime::Current().Service<PlayerPrefsService>();
    if (!service.store) {
        const std::string& folder = Application::persistentDataPath();
        service.store = std::make_unique<PreferenceStore>(folder.empty() ? std::string() : folder + "/" + FileName);
    }
    return *service.store;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::Save() { return Store().Save(); }

}  // namespace Engine
