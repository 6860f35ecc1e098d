// The desktop's preference store: one SQLite file.
#include "tarn/engine/platform/PreferenceStore.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <filesystem>

#include "tarn/engine/core/Log.h"

namespace Engine {

// Owns one connection. SQLite usually hands out a handle even when opening fails, so closing it
// here covers failed opens too. Statements must be finalized first, or sqlite3_close refuses.
struct PreferenceStore::Db {
    sqlite3* handle = nullptr;
    ~Db() {
        if (handle) sqlite3_close(handle);
    }
};

namespace {

bool Exec(sqlite3* db, const char* sql, std::string& error, int* code = nullptr) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code) *code = rc;
    if (rc != SQLITE_OK) {
        error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// The low byte of an extended result code is its primary code: 267 & 0xFF is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) { return (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT; }

// A failed prepare leaves stmt null, which the bool conversion reports and sqlite3_finalize
// accepts. SQLITE_TRANSIENT makes SQLite copy bound text, so the caller's buffer may go
// afterwards.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
};

// The text is fetched before its size because fetching may convert the value. Using the byte count
// keeps zero bytes inside the text, and a NULL column becomes an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

void MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int i = 1; i < 1000; ++i) {
        fs::path target = path + ".corrupt" + std::to_string(i);
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        // The WAL and its index belong to the old database; left behind, they would sit beside the
        // new file created under the same name.
        for (const char* suffix : {"-wal", "-shm"}) {
            if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target.string() + suffix, ec);
        }
        if (ec) Log::ErrorF("Preference store: cannot move \"{}\" aside: {}", path, ec.message());
        return;
    }
}

}  // namespace

// Tries the file for writing, then once more after moving a damaged one aside, then for reading
// only. If all of that fails, db_ stays null and the store works on memory.
PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    int rc = SQLITE_OK;
    if (Open(rc)) return;
    if (IsDamage(rc)) {
        // A damaged file is kept for inspection, never overwritten.
        Log::ErrorF("Preference store \"{}\" is damaged; it is moved aside and the store starts empty", path_);
        MoveAside(path_);
        if (Open(rc)) return;
    }
    std::error_code ec;
    if (std::filesystem::exists(path_, ec) && OpenReadOnly()) {
        Log::ErrorF("Preference store \"{}\" cannot be written; it is opened read-only and saving fails until it can be written",
                    path_);
        return;
    }
    Log::ErrorF("Preference store \"{}\" cannot be opened; changes are kept in memory and saving fails", path_);
}

bool PreferenceStore::OpenReadOnly() {
    // A plain read-only connection still needs the WAL index beside the file; in a folder that
    // cannot be written it may not exist, and then the file is read as it stands ("immutable").
    std::string uri = "file:";
    for (char c : path_) {
        // In a file URI these characters start the query, start the fragment or introduce an
        // escape, so "a#1.db" has to become "a%231.db".
        if (c == '?' || c == '#' || c == '%') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else uri += c;
    }
    // The ordinary mode comes first because "immutable" skips locking and change detection.
    // Opening may succeed before SQLite has read anything, so a mode counts as working only once
    // LoadAll succeeds; LoadAll reads through db_, which is therefore set beforehand.
    for (const std::string& name : {uri + "?mode=ro", uri + "?mode=ro&immutable=1"}) {
        auto db = std::make_unique<Db>();
        int rc = sqlite3_open_v2(name.c_str(), &db->handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) continue;
        sqlite3_busy_timeout(db->handle, 2000);
        db_ = std::move(db);
        int code = SQLITE_OK;
        values_.clear();
        if (LoadAll(code)) {
            readOnly_ = true;
            return true;
        }
        db_.reset();
        values_.clear();
    }
    return false;
}


// All or nothing: if loading stops halfway, the rows already read and the connection are dropped.
// rc then tells the constructor whether the cause was damage.
bool PreferenceStore::Open(int& rc) {
    values_.clear();
    if (OpenFile(rc) && LoadAll(rc)) return true;
    db_.reset();
    values_.clear();
    return false;
}

PreferenceStore::~PreferenceStore() = default;

// Leaves values_ alone, which lets Save reopen the file without losing newer values in memory. db_
// is replaced only after the table is ready.
bool PreferenceStore::OpenFile(int& code) {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    auto db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    code = rc;
    if (rc != SQLITE_OK) {
        Log::ErrorF("Preference store \"{}\": {}", path_, db->handle ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc));
        return false;
    }
    sqlite3_busy_timeout(db->handle, 2000);
    // SQLite quietly opens a write-protected file for reading only; that is not a store we can save to.
    if (sqlite3_db_readonly(db->handle, "main") == 1) {
        // This code does not count as damage, so the constructor leaves the file in place and goes
        // on to open it read-only.
        code = SQLITE_READONLY;
        Log::ErrorF("Preference store \"{}\": the file is write-protected", path_);
        return false;
    }
    // SQLite may not read the file until the first statement, so a file that is no database often
    // shows up here, and its code has to reach the caller.
    std::string error;
    // WAL keeps the last committed state intact if the process dies mid-write; FULL syncs each
    // commit so a save also survives a power cut.
    if (!Exec(db->handle, "PRAGMA journal_mode=WAL", error, &code) ||
        !Exec(db->handle, "PRAGMA synchronous=FULL", error, &code) ||
        !Exec(db->handle,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
              error, &code)) {
        Log::ErrorF("Preference store \"{}\": {}", path_, error);
        return false;
    }
    db_ = std::move(db);
    return true;
}

bool PreferenceStore::LoadAll(int& code) {
    Statement q(db_->handle, "SELECT key, value FROM prefs");
    if (!q) {
        code = sqlite3_errcode(db_->handle);
        Log::ErrorF("Preference store \"{}\": {}", path_, sqlite3_errmsg(db_->handle));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) values_[ColumnText(q.stmt, 0)] = ColumnText(q.stmt, 1);
    if (rc != SQLITE_DONE) {
        code = rc;
        Log::ErrorF("Preference store \"{}\": {}", path_, sqlite3_errmsg(db_->handle));
        return false;
    }
    return true;
}

// Writes all pending changes in one transaction. The lock is held throughout, so no change can
// slip in between writing pending_ and clearing it.
bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    if (path_.empty()) {
        pending_.clear();
        pendingClear_ = false;
        return true;
    }
    if (readOnly_) {
        // The folder may have become writable (space freed, permissions fixed): what is in memory
        // is the newest state, so the file is opened for writing without reading it again.
        auto readOnlyDb = std::move(db_);
        int code = SQLITE_OK;
        if (OpenFile(code)) {
            readOnly_ = false;
            Log::InfoF("Preference store \"{}\" can be written again", path_);
        } else {
            db_ = std::move(readOnlyDb);
        }
    }
    if (!db_ || readOnly_) {
        lastSaveFailed_ = true;
        Log::ErrorF("Preference store \"{}\": save failed: the file could not be opened for writing", path_);
        return false;
    }
    if (!pendingClear_ && pending_.empty()) {
        lastSaveFailed_ = false;
        return true;
    }
    sqlite3* db = db_->handle;
    std::string error;
    // Leaves pending_ and pendingClear_ as they were, so the next Save repeats the whole set. The
    // message arrives as a string copied before ROLLBACK can replace SQLite's own error text.
    auto fail = [&](const std::string& what) {
        std::string ignored;
        Exec(db, "ROLLBACK", ignored);
        lastSaveFailed_ = true;
        Log::ErrorF("Preference store \"{}\": save failed: {}", path_, what);
        return false;
    };
    // IMMEDIATE takes the write lock at once, so a competing writer makes the save fail here,
    // after the busy timeout, before any row is touched.
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return fail(error);
    // The clear must precede the pending writes: after DeleteAll and SetString("a", "1") the table
    // ends up holding just "a".
    if (pendingClear_ && !Exec(db, "DELETE FROM prefs", error)) return fail(error);
    {
        // The inner scope finalizes both statements before COMMIT.
        Statement put(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Statement del(db, "DELETE FROM prefs WHERE key = ?1");
        if (!put || !del) return fail(sqlite3_errmsg(db));
        for (const auto& [key, value] : pending_) {
            Statement& s = value ? put : del;
            // The two statements are reused for all keys, and SQLite accepts new bindings only
            // after a reset.
            sqlite3_reset(s.stmt);
            sqlite3_clear_bindings(s.stmt);
            s.BindText(1, key);
            if (value) s.BindText(2, *value);
            if (sqlite3_step(s.stmt) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
        }
    }
    if (!Exec(db, "COMMIT", error)) return fail(error);
    // Forgotten only after COMMIT has succeeded; clearing earlier would lose the changes if it
    // failed.
    pending_.clear();
    pendingClear_ = false;
    lastSaveFailed_ = false;
    return true;
}

}  // namespace Engine
