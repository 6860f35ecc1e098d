/*
 * Turns each record into one stamped line and appends it under a mutex, opening the file when it
 * is first needed. Both public calls lock and then go through OpenLocked.
 */
#include "tarn/engine/services/AnalyticsJsonLines.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "tarn/engine/platform/UtcTimestamp.h"

#include "tarn/engine/core/Log.h"

namespace Engine {

AnalyticsJsonLines::AnalyticsJsonLines(std::string path, std::uintmax_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

AnalyticsJsonLines::~AnalyticsJsonLines() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool AnalyticsJsonLines::Open() {
    std::lock_guard lock(mutex_);
    return OpenLocked();
}

// The caller must hold mutex_; it is not recursive, so locking here again would deadlock.
bool AnalyticsJsonLines::OpenLocked() {
    namespace fs = std::filesystem;
    if (file_) return true;
    if (!path_.empty()) {
        std::error_code ec;
        auto parent = fs::path(path_).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        // Size is checked only at opening, so a file may grow past the limit during a run.
        if (fs::exists(path_, ec) && fs::file_size(path_, ec) > maxBytes_) fs::rename(path_, path_ + ".1", ec);
        file_ = std::fopen(path_.c_str(), "a");
    }
    // The flag silences repeated messages only; each later call tries to open again.
    if (!file_ && !failed_) {
        failed_ = true;
        Log::ErrorF("Analytics: cannot write \"{}\"", path_.empty() ? std::string("(no data folder)") : path_);
    }
    return file_ != nullptr;
}

bool AnalyticsJsonLines::Append(const nlohmann::ordered_json& record) {
    std::string line;
    {
        nlohmann::ordered_json stamped = nlohmann::ordered_json::object();
        stamped["time"] = UtcTimestamp();
        // A record with its own "time" key overwrites the stamp.
        for (auto& [key, value] : record.items()) stamped[key] = value;
        // Text that is not valid UTF-8 is replaced rather than refused, so an event is never lost.
        line = stamped.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    line += '\n';
    std::lock_guard lock(mutex_);
    if (!OpenLocked()) return false;
    bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    if (!ok) Log::ErrorF("Analytics: writing \"{}\" failed", path_);
    return ok;
}

}  // namespace Engine
