#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

enum class AnalyticsAvailability { Available = 0, Unavailable = 1 };
enum class AnalyticsProgressionStatus { Start = 1, Complete = 2 };

// An analytics service of named events with one parameter each.
class AnalyticsEventService {
public:
    using Value = std::variant<std::string, int, std::int64_t, double>;

    virtual ~AnalyticsEventService() = default;

    // The current runtime's service (the local one unless another was installed).
    static std::shared_ptr<AnalyticsEventService> Get();
    static void Install(std::shared_ptr<AnalyticsEventService> service);

    // Checks what the service needs and reports on a worker thread, never on the caller's.
    virtual void CheckDependenciesAsync(std::function<void(AnalyticsAvailability)> onChecked) = 0;
    // The standard event of an app being opened.
    virtual void LogAppOpen() = 0;
    // May throw on an event the service refuses. Safe to call from any thread.
    virtual void LogEvent(std::string_view name, std::string_view parameter, const Value& value) = 0;
};

// An analytics service of design events and progression events.
class AnalyticsProgressionService {
public:
    virtual ~AnalyticsProgressionService() = default;

    static std::shared_ptr<AnalyticsProgressionService> Get();
    static void Install(std::shared_ptr<AnalyticsProgressionService> service);

    virtual void Initialize() = 0;
    virtual void SetCustomDimension01(std::string_view dimension) = 0;
    virtual void AddDesignEvent(std::string_view eventName) = 0;
    virtual void AddProgressionEvent(AnalyticsProgressionStatus status, std::string_view progression) = 0;
};

const char* ToString(AnalyticsAvailability availability);
const char* ToString(AnalyticsProgressionStatus status);

}  // namespace Engine
