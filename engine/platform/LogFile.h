#pragma once
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <string>

#include "tarn/engine/core/Log.h"

namespace Engine {

// Appends every engine log line at or above a level to a file, one entry per line:
// "2026-01-02T03:04:05.678Z [warning] text". Line breaks inside a message are written as "\n" so an
// entry can never pass for another. Each line is flushed, so a crash keeps what was logged. When the
// file has grown past `maxBytes` at opening, it is renamed to "<path>.1" (replacing an older one)
// and a new file is begun.
class LogFile {
public:
    static constexpr const char* FileName = "engine.log";
    static constexpr std::uintmax_t DefaultMaxBytes = 4u * 1024u * 1024u;

    explicit LogFile(std::string path, LogLevel level = LogLevel::Debug, std::uintmax_t maxBytes = DefaultMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The file "engine.log" in Application::statePath(); empty when the runtime has no data folder.
    static std::string DefaultPath();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    void SetLevel(LogLevel level);

private:
    void Write(LogLevel level, std::string_view message);

    std::string path_;
    std::FILE* file_ = nullptr;
    int sinkId_ = 0;
    LogLevel level_;
    std::mutex mutex_;
};

}  // namespace Engine
