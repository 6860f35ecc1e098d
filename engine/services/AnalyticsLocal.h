#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tarn/engine/services/Analytics.h"
#include "tarn/engine/services/AnalyticsJsonLines.h"

namespace Engine {

// The event service without a server: events are appended as JSON lines to a file in the
// state folder ("analytics/events.jsonl").
//   {"time": "...", "type": "appOpen"}
//   {"time": "...", "type": "event", "name": "GameScene", "parameter": "Score", "value": 12, "valueType": "int"}
class AnalyticsLocalEventService final : public AnalyticsEventService {
public:
    static constexpr const char* FileName = "analytics/events.jsonl";
    static constexpr std::size_t MaxNameLength = 40;

    // The file in Application::statePath(); empty when the runtime has no data folder.
    static std::string DefaultPath();

    explicit AnalyticsLocalEventService(std::string path = DefaultPath());
    ~AnalyticsLocalEventService() override;

    // The check makes sure the file can be written.
    void CheckDependenciesAsync(std::function<void(AnalyticsAvailability)> onChecked) override;
    void LogAppOpen() override;
    // Throws std::invalid_argument for an empty name or parameter, or one longer than
    // MaxNameLength characters.
    void LogEvent(std::string_view name, std::string_view parameter, const Value& value) override;

    // Waits until a check under way has reported (tests, and the end of the run).
    void WaitForCheck();
    const std::string& path() const { return file_->path(); }

private:
    std::shared_ptr<AnalyticsJsonLines> file_;
    std::mutex threadMutex_;
    std::thread check_;
};

// The progression service without a server: records go to "analytics/progression.jsonl".
//   {"time": "...", "type": "initialize"}
//   {"time": "...", "type": "dimension", "slot": 1, "value": "..."}
//   {"time": "...", "type": "design", "name": "Boot"}
//   {"time": "...", "type": "progression", "status": "start", "name": "BootProgress"}
class AnalyticsLocalProgressionService final : public AnalyticsProgressionService {
public:
    static constexpr const char* FileName = "analytics/progression.jsonl";
    static std::string DefaultPath();

    explicit AnalyticsLocalProgressionService(std::string path = DefaultPath());

    void Initialize() override;
    void SetCustomDimension01(std::string_view dimension) override;
    void AddDesignEvent(std::string_view eventName) override;
    void AddProgressionEvent(AnalyticsProgressionStatus status, std::string_view progression) override;

    bool initialized() const { return initialized_; }
    const std::string& path() const { return file_.path(); }

private:
    AnalyticsJsonLines file_;
    bool initialized_ = false;
};

}  // namespace Engine
