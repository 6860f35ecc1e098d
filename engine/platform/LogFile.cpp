/*
 * Copies log messages to a file through a sink registered with Log. The constructor sets aside an
 * overgrown file, opens the path for appending and registers the sink last; the destructor undoes
 * this in reverse. The mutex guards the level and the file handle while messages are written.
 */
#include "tarn/engine/platform/LogFile.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "tarn/engine/platform/UtcTimestamp.h"

#include "tarn/engine/core/Time.h"

namespace Engine {

std::string LogFile::DefaultPath() {
    const std::string& folder = Application::statePath();
    return folder.empty() ? std::string() : folder + "/" + FileName;
}

LogFile::LogFile(std::string path, LogLevel level, std::uintmax_t maxBytes) : path_(std::move(path)), level_(level) {
    namespace fs = std::filesystem;
    if (path_.empty()) return;
    std::error_code ec;
    auto parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // The size is checked here and not in Write, so a file may outgrow maxBytes during a run. A
    // file of exactly maxBytes is kept.
    if (fs::exists(path_, ec) && fs::file_size(path_, ec) > maxBytes) {
        fs::rename(path_, path_ + ".1", ec);
    }
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) {
        Log::ErrorF("Cannot open the log file \"{}\"", path_);
        return;
    }
    sinkId_ = Log::AddSink([this](LogLevel l, std::string_view m) { Write(l, m); });
}

LogFile::~LogFile() {
    // The sink goes before the file is closed; the lock then waits for a Write still in progress.
    if (sinkId_) Log::RemoveSink(sinkId_);
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void LogFile::SetLevel(LogLevel level) {
    std::lock_guard lock(mutex_);
    level_ = level;
}

void LogFile::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!file_ || level < level_ || level == LogLevel::None) return;
    std::string line = UtcTimestamp();
    line += " [";
    line += Log::LevelName(level);
    line += "] ";
    line.reserve(line.size() + message.size() + 1);
    for (char c : message) {
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line.push_back(c);
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace Engine
