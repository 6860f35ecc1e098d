/*
 * Sends named events to the analytics service once its start-up check has succeeded. Initialize
 * stores the service in a block shared by the runtime's State and the check's callback, and that
 * callback raises the flag on the worker thread. The Send...Event methods turn their enums into
 * names and end in Send, which drops the event while the flag is down. Current finds the shared
 * block, through the runtime on its threads and through a thread-local pointer during the check.
 */
#include "tarn/game/services/EventAnalyticsManager.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/Analytics.h"
#include "tarn/game/services/FrameworkLogRelay.h"

namespace Tarn {

namespace {
// What the service's worker thread reads while it checks, so it is held apart from the runtime.
struct Shared {
    std::mutex mutex;  // guards `service`
    std::shared_ptr<Engine::AnalyticsEventService> service;
    // Atomic because the worker thread writes it while other threads read it without taking the
    // mutex.
    std::atomic<bool> isInitialized{false};

    // Hands out a copy of the pointer, so the caller keeps the service alive and can call it
    // without holding the mutex.
    std::shared_ptr<Engine::AnalyticsEventService> Service() {
        std::lock_guard lock(mutex);
        return service;
    }
};

// The runtime's hold on the shared block. The check's callback holds its own reference, so the
// block outlives this object if the callback is still around.
struct State {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    ~State() {
        // The pointer is moved out under the lock but released after it. A check still running may
        // call Service(), which takes the same mutex, so waiting for it with the lock held would
        // deadlock.
        std::shared_ptr<Engine::AnalyticsEventService> ending;
        {
            std::lock_guard lock(shared->mutex);
            ending.swap(shared->service);
        }
        // The last reference waits for a check still under way before the flag is reset.
        ending.reset();
        // Comes last because a check that finishes during the wait may still set the flag to true.
        shared->isInitialized = false;
    }
};

// The check's callback runs on the service's worker thread, which has no runtime; while it runs, that
// thread speaks for the runtime that started the check.
thread_local Shared* t_checking = nullptr;

// Null outside a runtime or before Initialize.
Shared* Current() {
    if (auto* state = Engine::FindCurrentService<State>()) return state->shared.get();
    return t_checking;
}

// Rethrows the stored exception, as that is how its type can be told apart; anything not derived
// from std::exception becomes "unknown error".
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
    Shared* shared = Current();
    if (!shared || !shared->isInitialized.load()) return;
    // State's destructor may take the service away after the flag was read, so the pointer needs
    // its own null check. An event refused here or above is dropped, not kept for later.
    auto service = shared->Service();
    if (!service) return;
    try {
        service->LogEvent(name, parameter, value);
    } catch (...) {
        FrameworkLogRelay::LogError(std::string("EventAnalyticsManager: sending ") + name + " failed: " +
                                    Describe(std::current_exception()));
    }
}
}  // namespace

// The order matters: the log relay is installed first so that lines written by the worker thread
// get emptied by this runtime's frames, and the service is stored before the check starts because
// the callback fetches it from the shared block to report the app opening.
void EventAnalyticsManager::Initialize(Callback onInitialized, Callback onError) {
    std::shared_ptr<Shared> shared = Engine::CurrentService<State>().shared;
    FrameworkLogRelay::Install();
    auto service = Engine::AnalyticsEventService::Get();
    {
        std::lock_guard lock(shared->mutex);
        shared->service = service;
    }
    service->CheckDependenciesAsync([shared, onInitialized = std::move(onInitialized), onError = std::move(onError)](
                                        Engine::AnalyticsAvailability availability) {
        // On the service's worker thread.
        t_checking = shared.get();
        // Clears the thread's pointer on every way out, including the early return and an
        // exception from a caller's callback. Left set, it could point to a destroyed block when
        // the thread is used again.
        struct Leave {
            ~Leave() { t_checking = nullptr; }
        } leave;
        if (availability != Engine::AnalyticsAvailability::Available) {
            FrameworkLogRelay::LogError(std::string("EventAnalyticsManager: initialisation failed: ") +
                                        Engine::ToString(availability));
            if (onError) onError();
            return;
        }
        // Raised before onInitialized runs, so events sent from that callback already pass the
        // check in Send.
        shared->isInitialized = true;
        FrameworkLogRelay::Log("EventAnalyticsManager: initialised");
        if (auto svc = shared->Service()) {
            // A failing app-open event is only logged; the service still counts as ready and
            // onInitialized still runs.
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

bool EventAnalyticsManager::IsInitialized() {
    Shared* shared = Current();
    return shared && shared->isInitialized.load();
}

const char* EventAnalyticsManager::ToString(EventCategory value) {
    switch (value) {
        case EventCategory::GameScene: return "GameScene";
        case EventCategory::ResultScene: return "ResultScene";
    }
    // Reached only by a number cast to the enum that matches no enumerator; it then counts as the
    // first one. The two overloads below do the same.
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
    // Send would drop the event anyway; returning here also keeps the two log lines from appearing
    // before the service is ready.
    if (!IsInitialized()) return;
    FrameworkLogRelay::Log("EventAnalyticsManager: sending the boot event");
    Send("Boot", "Boot", std::string("Boot"));
    FrameworkLogRelay::Log("EventAnalyticsManager: the boot event was sent");
}

void EventAnalyticsManager::SendGameWinEvent() {
    // Arrives as event "GameScene" with parameter "Result" set to "Win".
    SendValueTypeEvent(EventCategory::GameScene, ParameterNameType::Result, ParameterValueType::Win);
}

void EventAnalyticsManager::SendGameLoseEvent() {
    SendValueTypeEvent(EventCategory::GameScene, ParameterNameType::Result, ParameterValueType::Lose);
}

void EventAnalyticsManager::SendScoreEvent(int score) {
    // A score of 1200 arrives as event "GameScene" with parameter "Score" set to the number 1200,
    // not to text.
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
    // The string, like the numbers in the methods below, is converted to the service's Value type
    // for this call, so one Send serves every kind of value.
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
