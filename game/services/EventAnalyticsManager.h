#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Tarn {

// Reports events made of an event name and one named parameter to the event analytics service.
// Before the service has reported ready (or after it failed to start) every send does nothing.
// The service reports the end of its start-up check on a worker thread; what runs there only
// sets IsInitialized, writes log lines and sends events, so the callbacks given to Initialize
// must do no more than that either. Sending is safe from any thread.
class EventAnalyticsManager {
public:
    using Callback = std::function<void()>;

    enum class EventCategory : std::int32_t { GameScene = 0, ResultScene = 1 };
    enum class ParameterNameType : std::int32_t { Result = 0, ClickButton = 1, WinStreak = 2, Score = 3 };
    enum class ParameterValueType : std::int32_t { Win = 0, Lose = 1, Next = 2, Title = 3 };

    // Asks the service to check what it needs; onInitialized or onError (either may be empty)
    // runs when the check has finished, on the service's worker thread.
    static void Initialize(Callback onInitialized, Callback onError);
    static bool IsInitialized();

    static void SendBootEvent();
    static void SendGameWinEvent();
    static void SendGameLoseEvent();
    static void SendScoreEvent(int score);
    static void SendResultButtonEvent();

    static const char* ToString(EventCategory value);
    static const char* ToString(ParameterNameType value);
    static const char* ToString(ParameterValueType value);

private:
    static void SendValueTypeEvent(EventCategory category, ParameterNameType parameterName, ParameterValueType value);
    static void SendStringEvent(EventCategory category, ParameterNameType parameterName, const std::string& value);
    static void SendIntEvent(EventCategory category, ParameterNameType parameterName, int value);
    static void SendLongEvent(EventCategory category, ParameterNameType parameterName, std::int64_t value);
    static void SendDoubleEvent(EventCategory category, ParameterNameType parameterName, double value);
};

}  // namespace Tarn
