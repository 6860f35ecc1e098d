#include "game/services/EventAnalyticsManager.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"
#include "game/services/FrameworkLogRelay.h"

namespace Tarn {

namespace {
struct State {
    std::mutex mutex;  // guards `service`, which the worker thread reads
    std::shared_ptr<Engine::AnalyticsEventService> service;
    std::atomic<bool> isInitialized{false};
    bool resetRegistered = false;
};
State& S() {
    static State s;
    return s;
}

std::shared_ptr<Engine::AnalyticsEventService> Service() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.service;
}

std::string Describe(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

// Sends through the service; nothing happens before it is ready, and nothing it throws gets out.
void Send(const char* name, const char* parameter, const Engine::AnalyticsEventService::Value& value) {
    if (!S().isInitialized.load()) return;
    auto service = Service();
    if (!service) return;
    try {
        service->LogEvent(name, parameter, value);
    } catch (...) {
        FrameworkLogRelay::LogError(std::string("EventAnalyticsManager: sending ") + name + " failed: " +
                                    Describe(std::current_exception()));
    }
}
}  // namespace

void EventAnalyticsManager::Initialize(Callback onInitialized, Callback onError) {
    auto& s = S();
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        Engine::Runtime::OnShutdown([] {
            auto& state = S();
            std::shared_ptr<Engine::AnalyticsEventService> ending;
            {
                std::lock_guard lock(state.mutex);
                ending.swap(state.service);
            }
            // The last reference waits for a check still under way before the flag is reset.
            ending.reset();
            state.isInitialized = false;
        });
    }
    FrameworkLogRelay::Install();
    auto service = Engine::AnalyticsEventService::Get();
    {
        std::lock_guard lock(s.mutex);
        s.service = service;
    }
    service->CheckDependenciesAsync([onInitialized = std::move(onInitialized), onError = std::move(onError)](
                                        Engine::AnalyticsAvailability availability) {
        // On the service's worker thread.
        if (availability != Engine::AnalyticsAvailability::Available) {
            FrameworkLogRelay::LogError(std::string("EventAnalyticsManager: initialisation failed: ") +
                                        Engine::ToString(availability));
            if (onError) onError();
            return;
        }
        S().isInitialized = true;
        FrameworkLogRelay::Log("EventAnalyticsManager: initialised");
        if (auto svc = Service()) {
            try {
                svc->LogAppOpen();
            } catch (...) {
                FrameworkLogRelay::LogError("EventAnalyticsManager: the app-open event failed: " +
                                            Describe(std::current_exception()));
            }
        }
        if (onInitialized) onInitialized();
    });
}

bool EventAnalyticsManager::IsInitialized() { return S().isInitialized.load(); }

const char* EventAnalyticsManager::ToString(EventCategory value) {
    switch (value) {
        case EventCategory::GameScene: return "GameScene";
        case EventCategory::ResultScene: return "ResultScene";
    }
    return "GameScene";
}

const char* EventAnalyticsManager::ToString(ParameterNameType value) {
    switch (value) {
        case ParameterNameType::Result: return "Result";
        case ParameterNameType::ClickButton: return "ClickButton";
        case ParameterNameType::WinStreak: return "WinStreak";
        case ParameterNameType::Score: return "Score";
    }
    return "Result";
}

const char* EventAnalyticsManager::ToString(ParameterValueType value) {
    switch (value) {
        case ParameterValueType::Win: return "Win";
        case ParameterValueType::Lose: return "Lose";
        case ParameterValueType::Next: return "Next";
        case ParameterValueType::Title: return "Title";
    }
    return "Win";
}

void EventAnalyticsManager::SendBootEvent() {
    if (!IsInitialized()) return;
    FrameworkLogRelay::Log("EventAnalyticsManager: sending the boot event");
    Send("Boot", "Boot", std::string("Boot"));
    FrameworkLogRelay::Log("EventAnalyticsManager: the boot event was sent");
}

void EventAnalyticsManager::SendGameWinEvent() {
    SendValueTypeEvent(EventCategory::GameScene, ParameterNameType::Result, ParameterValueType::Win);
}

void EventAnalyticsManager::SendGameLoseEvent() {
    SendValueTypeEvent(EventCategory::GameScene, ParameterNameType::Result, ParameterValueType::Lose);
}

void EventAnalyticsManager::SendScoreEvent(int score) {
    SendIntEvent(EventCategory::GameScene, ParameterNameType::Score, score);
}

void EventAnalyticsManager::SendResultButtonEvent() {
    SendValueTypeEvent(EventCategory::ResultScene, ParameterNameType::ClickButton, ParameterValueType::Next);
}

void EventAnalyticsManager::SendValueTypeEvent(EventCategory category, ParameterNameType parameterName,
                                               ParameterValueType value) {
    SendStringEvent(category, parameterName, ToString(value));
}

void EventAnalyticsManager::SendStringEvent(EventCategory category, ParameterNameType parameterName,
                                            const std::string& value) {
    Send(ToString(category), ToString(parameterName), value);
}

void EventAnalyticsManager::SendIntEvent(EventCategory category, ParameterNameType parameterName, int value) {
    Send(ToString(category), ToString(parameterName), value);
}

void EventAnalyticsManager::SendLongEvent(EventCategory category, ParameterNameType parameterName, std::int64_t value) {
    Send(ToString(category), ToString(parameterName), value);
}

void EventAnalyticsManager::SendDoubleEvent(EventCategory category, ParameterNameType parameterName, double value) {
    Send(ToString(category), ToString(parameterName), value);
}

}  // namespace Tarn
