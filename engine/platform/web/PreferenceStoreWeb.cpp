// The browser's preference store: the whole store is one entry of the page's local storage, written
// synchronously by Save(), so closing the tab right after a save loses nothing. Keys and values
// are Base64 in the entry because the store holds any bytes and the browser's strings do not.
#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/platform/PreferenceStore.h"

// Outside a page (the unit tests under node) there is no local storage; a map kept for the life
// of the program stands in for it.
EM_JS(char*, tarn_web_storage_get, (const char* name), {
    var key = UTF8ToString(name);
    var value = null;
    try {
        if (typeof localStorage !== 'undefined') value = localStorage.getItem(key);
        else if (Module.tarnStorage && Module.tarnStorage.has(key)) value = Module.tarnStorage.get(key);
    } catch (e) {
        return 0;
    }
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(int, tarn_web_storage_set, (const char* name, const char* text), {
    try {
        var key = UTF8ToString(name);
        var value = UTF8ToString(text);
        if (typeof localStorage !== 'undefined') {
            localStorage.setItem(key, value);
        } else {
            Module.tarnStorage = Module.tarnStorage || new Map();
            Module.tarnStorage.set(key, value);
        }
        return 1;
    } catch (e) {
        // Quota exceeded or storage switched off by the user.
        console.error('local storage: ' + e);
        return 0;
    }
});

namespace Engine {

struct PreferenceStore::Db {
    std::string entry;  // the local storage entry
};

namespace {

constexpr const char* kEntryPrefix = "tarn-prefs:";

std::optional<std::string> ReadEntry(const std::string& entry) {
    char* text = tarn_web_storage_get(entry.c_str());
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

// Decodes the entry's text; false when it is not what Save() writes.
bool Parse(const std::string& text, std::map<std::string, std::string, std::less<>>& values) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_array()) return false;
    for (const auto& pair : doc["entries"]) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return false;
        auto key = Base64::Decode(pair[0].get<std::string>());
        auto value = Base64::Decode(pair[1].get<std::string>());
        if (!key || !value) return false;
        values[std::string(key->begin(), key->end())] = std::string(value->begin(), value->end());
    }
    return true;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    int rc = 0;
    if (Open(rc)) return;
    // Kept under another name for inspection, never overwritten.
    const std::string entry = kEntryPrefix + path_;
    auto text = ReadEntry(entry);
    Log::ErrorF("Preference store \"{}\" is damaged; it is moved aside and the store starts empty", path_);
    for (int i = 1; i < 1000 && text; ++i) {
        std::string target = entry + ".corrupt" + std::to_string(i);
        if (ReadEntry(target)) continue;
        tarn_web_storage_set(target.c_str(), text->c_str());
        break;
    }
    values_.clear();
    db_ = std::make_unique<Db>(Db{entry});
    pendingClear_ = true;
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::Open(int& code) {
    values_.clear();
    if (!OpenFile(code) || !LoadAll(code)) {
        db_.reset();
        values_.clear();
        return false;
    }
    return true;
}

bool PreferenceStore::OpenFile(int& code) {
    db_ = std::make_unique<Db>(Db{kEntryPrefix + path_});
    code = 0;
    return true;
}

bool PreferenceStore::LoadAll(int& code) {
    auto text = ReadEntry(db_->entry);
    if (!text) return true;  // a new store
    if (Parse(*text, values_)) return true;
    code = 1;
    return false;
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    if (!db_) {
        pending_.clear();
        pendingClear_ = false;
        return true;
    }
    if (!pendingClear_ && pending_.empty()) return true;
    // The entry always holds the whole store, so writing it is one step that cannot half-succeed.
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [key, value] : values_) entries.push_back({Base64::Encode(key), Base64::Encode(value)});
    nlohmann::json doc = {{"format", 1}, {"entries", std::move(entries)}};
    if (!tarn_web_storage_set(db_->entry.c_str(), doc.dump().c_str())) {
        Log::ErrorF("Preference store \"{}\": save failed: the browser's storage refused the write", path_);
        lastSaveFailed_ = true;  // a full storage quota: told like a full disk, retried at the next save
        return false;
    }
    pending_.clear();
    pendingClear_ = false;
    lastSaveFailed_ = false;
    return true;
}

}  // namespace Engine
