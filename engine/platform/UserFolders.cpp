/*
 * Finds the per-user folders from environment variables and moves entries from one folder to
 * another. Resolve calls For for each kind, and For adds the application name to what Base finds;
 * an empty string means unknown throughout. Just MoveFromOlderLayout touches the disk.
 */
#include "tarn/engine/platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace fs = std::filesystem;

namespace {
const char* Absolute(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? v : nullptr;
}
}  // namespace

std::string UserFolders::Base(UserFolder which) {
    struct Rule {
        const char* variable;
        const char* belowHome;
    };
    static constexpr Rule rules[] = {
        {"XDG_DATA_HOME", "/.local/share"}, {"XDG_STATE_HOME", "/.local/state"}, {"XDG_CACHE_HOME", "/.cache"}};
    // The enum value is the index, so the rows must keep the order Data, State, Cache.
    const Rule& rule = rules[static_cast<int>(which)];
    if (const char* v = Absolute(rule.variable)) return v;
    if (const char* home = Absolute("HOME")) return std::string(home) + rule.belowHome;
    return {};
}

std::string UserFolders::For(UserFolder which, std::string_view app) {
    std::string base = Base(which);
    return base.empty() ? base : base + "/" + std::string(app);
}

AppFolders UserFolders::Resolve(std::string_view app, const std::string& oneFolder) {
    if (!oneFolder.empty()) return {oneFolder, oneFolder, oneFolder};
    AppFolders f{For(UserFolder::Data, app), For(UserFolder::State, app), For(UserFolder::Cache, app)};
    // With the data folder unknown as well, the field stays empty.
    if (f.state.empty()) f.state = f.data;
    if (f.cache.empty()) f.cache = f.data;
    return f;
}

bool UserFolders::MoveFromOlderLayout(const std::string& from, const std::string& to,
                                      const std::vector<std::string>& names, std::string& error) {
    if (from.empty() || to.empty() || fs::path(from).lexically_normal() == fs::path(to).lexically_normal()) return true;
    bool moved = true;
    for (const auto& name : names) {
        std::error_code ec;
        const fs::path old = fs::path(from) / name;
        const fs::path now = fs::path(to) / name;
        // symlink_status looks at a link itself, so a dangling link still counts as present: it is
        // moved from the old folder and not replaced in the new one.
        if (!fs::exists(fs::symlink_status(old, ec)) || fs::exists(fs::symlink_status(now, ec))) continue;
        fs::create_directories(now.parent_path(), ec);
        if (!ec) fs::rename(old, now, ec);
        if (ec) {
            // A later failure replaces this text, while the remaining names are still tried.
            error = "cannot move " + old.string() + " to " + now.string() + ": " + ec.message();
            moved = false;
        }
    }
    return moved;
}

}  // namespace Engine
