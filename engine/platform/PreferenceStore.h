#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A key-value store of strings kept in one SQLite file (in the browser: one entry of the page's
// local storage named after the path). Reads and writes work on memory; Save() writes every change
// since the last save in one transaction, so a crash loses at most the changes made after the
// last successful Save() and never damages what it wrote.
// Without a path the store lives in memory only.
class PreferenceStore {
public:
    // Opens (or creates) the file. A file that is not a readable store is moved aside (its name
    // gets ".corrupt" and a number) with an error log, and the store starts empty. A store that
    // cannot be opened for writing (a read-only folder or file, a full disk) is opened read-only,
    // so what it holds still shows; saving then fails until the file can be written again.
    explicit PreferenceStore(std::string path = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::optional<std::string> Get(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Makes every change durable. On failure (also when the file could not be opened, or only
    // for reading, or the disk is full) it logs the error, keeps the changes pending for the next
    // Save() and returns false; a later Save() tries again, reopening a read-only file for writing.
    bool Save();
    bool HasUnsavedChanges() const;

    const std::string& path() const { return path_; }
    // False for a memory-only store and for a file that could not be opened.
    bool isPersistent() const { return db_ != nullptr; }
    // The file could only be opened for reading.
    bool isReadOnly() const;
    // False while changes cannot reach the file: it is read-only or missing, or the last save
    // failed. True for a memory-only store, which never promised to keep anything.
    bool canSave() const;

private:
    struct Db;
    bool Open(int& code);
    bool OpenFile(int& code);
    bool OpenReadOnly();
    bool LoadAll(int& code);

    std::string path_;
    std::unique_ptr<Db> db_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    // Keys changed since the last save: a value to write, or nullopt to delete.
    std::map<std::string, std::optional<std::string>, std::less<>> pending_;
    bool pendingClear_ = false;
    bool readOnly_ = false;
    bool lastSaveFailed_ = false;
};

}  // namespace Engine
