/*
 * Keeps the current values in one map and what has changed since the last save in another. Reads
 * look at values_ alone, while changes update both maps under the mutex, and Save later replays
 * pending_ onto the file.
 */
#include "tarn/engine/platform/PreferenceStore.h"

// The values in memory; opening, loading and saving are the platform's (PreferenceStoreSqlite.cpp
// on the desktop, web/PreferenceStoreWeb.cpp in the browser).
namespace Engine {

std::optional<std::string> PreferenceStore::Get(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    // Get takes the lock itself; holding it here too would deadlock, as std::mutex is not
    // recursive.
    auto v = Get(key);
    return v ? *v : std::string(defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::string(value));
    // Keyed by name, so setting a key twice before a save leaves one write, with the latest value.
    pending_.insert_or_assign(std::string(key), std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    // Earlier changes are moot once everything goes. Keys set afterwards collect in pending_ again
    // and are written after the clear.
    pending_.clear();
    pendingClear_ = true;
}

bool PreferenceStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return pendingClear_ || !pending_.empty();
}

bool PreferenceStore::isReadOnly() const {
    std::lock_guard lock(mutex_);
    return readOnly_;
}

bool PreferenceStore::canSave() const {
    std::lock_guard lock(mutex_);
    if (path_.empty()) return true;
    return db_ && !readOnly_ && !lastSaveFailed_;
}

}  // namespace Engine
