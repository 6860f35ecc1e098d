/*
 * Reports each game event as a pair: a design event named for what happened, then a progression
 * event with a status and a progress text. The public senders only choose those values; they all
 * end in SendEvent, which gets the service through Ready and drops the event when there is none.
 * The service and its flag are held as state of the current runtime, so Initialize has to run in
 * each runtime that reports events.
 */
#include "tarn/game/services/ProgressionAnalyticsManager.h"

#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Tarn {

namespace {
struct State {
    std::shared_ptr<Engine::AnalyticsProgressionService> service;
    bool isInitialized = false;
};
State& S() { return Engine::CurrentService<State>(); }

// Looks the state up without creating it, unlike S(), so asking before Initialize gives null and
// leaves nothing behind.
Engine::AnalyticsProgressionService* Ready() {
    auto* s = Engine::FindCurrentService<State>();
    return s && s->isInitialized ? s->service.get() : nullptr;
}
}  // namespace

void ProgressionAnalyticsManager::Initialize() {
    auto& s = S();
    s.service = Engine::AnalyticsProgressionService::Get();
    s.service->Initialize();
    // Raised last, so Ready hands the service out only after the service's own Initialize has
    // returned.
    s.isInitialized = true;
}

bool ProgressionAnalyticsManager::IsInitialized() { return Ready() != nullptr; }

void ProgressionAnalyticsManager::SetDimension(const std::string& dimension) {
    if (auto* service = Ready()) service->SetCustomDimension01(dimension);
}

const char* ProgressionAnalyticsManager::ToString(EventType value) {
    switch (value) {
        case EventType::Win: return "Win";
        case EventType::NextButton: return "NextButton";
        case EventType::TitleButton: return "TitleButton";
        case EventType::ChangeNameButton: return "ChangeNameButton";
        case EventType::WinStreak: return "WinStreak";
    }
    // A value outside the enum is reported as "Win".
    return "Win";
}

std::string ProgressionAnalyticsManager::WinStreakName(int winStreak) {
    // Two digits at least, the sign in front of them: -3 gives WinStreak_-03.
    long long n = winStreak;
    // The count was widened to long long first, because the smallest int has no positive
    // counterpart as an int. Zero gives WinStreak_00 and 123 gives WinStreak_123.
    return fmt::format("WinStreak_{}{:02d}", n < 0 ? "-" : "", std::llabs(n));
}

void ProgressionAnalyticsManager::SendEvent(const std::string& eventName, Status status, const std::string& progress) {
    auto* service = Ready();
    if (!service) return;
    service->AddDesignEvent(eventName);
    service->AddProgressionEvent(status, progress);
}

void ProgressionAnalyticsManager::SendStartEvent(const std::string& eventName, const std::string& progress) {
    SendEvent(eventName, Status::Start, progress);
}

void ProgressionAnalyticsManager::SendCompleteEvent(const std::string& eventName, const std::string& progress) {
    SendEvent(eventName, Status::Complete, progress);
}

void ProgressionAnalyticsManager::SendStartEvent(EventType eventType, const std::string& progress) {
    SendStartEvent(std::string(ToString(eventType)), progress);
}

void ProgressionAnalyticsManager::SendCompleteEvent(EventType eventType, const std::string& progress) {
    SendCompleteEvent(std::string(ToString(eventType)), progress);
}

void ProgressionAnalyticsManager::SendBootEvent() { SendStartEvent(std::string("Boot"), "BootProgress"); }
// A win and a loss share the event name "Win" and the Complete status; the progress text alone
// tells them apart.
void ProgressionAnalyticsManager::SendWinEvent() { SendCompleteEvent(EventType::Win, "Win"); }
void ProgressionAnalyticsManager::SendLoseEvent() { SendCompleteEvent(EventType::Win, "Lose"); }
// A streak of 3 sends the design event "WinStreak", then completes the progress "WinStreak_03".
void ProgressionAnalyticsManager::SendWinStreak(int winStreak) {
    SendCompleteEvent(EventType::WinStreak, WinStreakName(winStreak));
}
void ProgressionAnalyticsManager::SendNextButtonEvent() { SendStartEvent(EventType::NextButton, "NextButton"); }
void ProgressionAnalyticsManager::SendTitleButtonEvent() { SendStartEvent(EventType::TitleButton, "TitleButton"); }
void ProgressionAnalyticsManager::SendChangeNameButtonEvent() {
    SendStartEvent(EventType::ChangeNameButton, "ChangeNameButton");
}

}  // namespace Tarn
