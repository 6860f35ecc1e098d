#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace Engine {

// Appends one JSON object per line to a file, each stamped with "time" (UTC, milliseconds) and
// flushed at once, so a crash keeps what was written. Safe to use from several threads. The file
// and its folder are made on first use; a file past `maxBytes` at opening becomes "<path>.1".
class AnalyticsJsonLines {
public:
    static constexpr std::uintmax_t DefaultMaxBytes = 4u * 1024u * 1024u;

    explicit AnalyticsJsonLines(std::string path, std::uintmax_t maxBytes = DefaultMaxBytes);
    ~AnalyticsJsonLines();
    AnalyticsJsonLines(const AnalyticsJsonLines&) = delete;
    AnalyticsJsonLines& operator=(const AnalyticsJsonLines&) = delete;

    const std::string& path() const { return path_; }
    // Opens the file for appending (once); false when it cannot be written.
    bool Open();
    // Adds "time" and writes the record; false when the file cannot be written.
    bool Append(const nlohmann::ordered_json& record);

private:
    bool OpenLocked();

    std::string path_;
    std::uintmax_t maxBytes_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;  // logged once
    std::mutex mutex_;
};

}  // namespace Engine
