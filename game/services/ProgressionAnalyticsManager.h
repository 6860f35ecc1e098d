#pragma once
#include <cstdint>
#include <string>

#include "tarn/engine/services/Analytics.h"

namespace Tarn {

// Reports design events and progression events to the progression analytics service. Every
// operation but Initialize does nothing until Initialize has run. Main thread.
class ProgressionAnalyticsManager {
public:
    enum class EventType : std::int32_t { Win = 0, NextButton = 1, TitleButton = 2, ChangeNameButton = 3, WinStreak = 4 };
    using Status = Engine::AnalyticsProgressionStatus;

    static void Initialize();
    static bool IsInitialized();
    // Sets custom dimension 01.
    static void SetDimension(const std::string& dimension);
    static void SendBootEvent();

    static void SendWinEvent();
    static void SendLoseEvent();
    static void SendWinStreak(int winStreak);
    static void SendNextButtonEvent();
    static void SendTitleButtonEvent();
    static void SendChangeNameButtonEvent();

    static const char* ToString(EventType value);
    // "WinStreak_" and the count with at least two digits (3 gives "WinStreak_03").
    static std::string WinStreakName(int winStreak);

private:
    // A design event named eventName, then a progression event.
    static void SendEvent(const std::string& eventName, Status status, const std::string& progress);
    static void SendStartEvent(const std::string& eventName, const std::string& progress);
    static void SendCompleteEvent(const std::string& eventName, const std::string& progress);
    static void SendStartEvent(EventType eventType, const std::string& progress);
    static void SendCompleteEvent(EventType eventType, const std::string& progress);
};

}  // namespace Tarn
