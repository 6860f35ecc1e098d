/*
 * Writes analytics records as JSON lines to two files, one for events and one for progression, by
 * default inside the runtime's state folder. Each log call builds a JSON object and hands it to
 * the service's AnalyticsJsonLines. The event service can also test on a background thread whether
 * its file opens. That thread shares ownership of the file object, and threadMutex_ guards the
 * thread handle while a check is started, awaited or cleaned up.
 */
#include "tarn/engine/services/AnalyticsLocal.h"

#include <stdexcept>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"

namespace Engine {

namespace {
// Gives an empty path without a runtime or a state folder. For the folder "/data/app" and the name
// "analytics/events.jsonl" it returns "/data/app/analytics/events.jsonl".
std::string InStateFolder(const char* name) {
    const std::string& folder = Runtime::TryCurrent() ? Application::statePath() : std::string();
    return folder.empty() ? std::string() : folder + "/" + name;
}

void CheckName(std::string_view what, std::string_view text) {
    if (text.empty()) throw std::invalid_argument(std::string(what) + " is empty");
    // The limit is inclusive: a size of 40 passes and 41 throws.
    if (text.size() > AnalyticsLocalEventService::MaxNameLength) {
        throw std::invalid_argument(std::string(what) + " \"" + std::string(text) + "\" is longer than " +
                                    std::to_string(AnalyticsLocalEventService::MaxNameLength) + " characters");
    }
}
}  // namespace

// ---- events ----

std::string AnalyticsLocalEventService::DefaultPath() { return InStateFolder(FileName); }

// The file is shared, not owned outright, because a check thread that had to be detached may still
// be using it after the service is gone.
AnalyticsLocalEventService::AnalyticsLocalEventService(std::string path)
    : file_(std::make_shared<AnalyticsJsonLines>(std::move(path))) {}

AnalyticsLocalEventService::~AnalyticsLocalEventService() {
    std::lock_guard lock(threadMutex_);
    if (!check_.joinable()) return;
    // The check's own report may drop the last reference; a thread cannot wait for itself.
    if (check_.get_id() == std::this_thread::get_id()) check_.detach();
    else check_.join();
}

void AnalyticsLocalEventService::CheckDependenciesAsync(std::function<void(AnalyticsAvailability)> onChecked) {
#ifdef __EMSCRIPTEN__
    // The page has no threads; opening the file in the page's memory is quick enough to do now.
    AnalyticsAvailability now = file_->Open() ? AnalyticsAvailability::Available : AnalyticsAvailability::Unavailable;
    if (onChecked) onChecked(now);
    return;
#endif
    std::lock_guard lock(threadMutex_);
    // The previous thread must be joined or detached first: assigning to a std::thread that is
    // still joinable ends the program. A second check therefore waits for the first one and its
    // callback.
    if (check_.joinable()) {
        if (check_.get_id() == std::this_thread::get_id()) check_.detach();
        else check_.join();
    }
    // Captures the file and the callback but not the service, so the thread never touches a
    // destroyed service. The callback runs on this thread, not on the caller's.
    check_ = std::thread([file = file_, onChecked = std::move(onChecked)] {
        AnalyticsAvailability result = file->Open() ? AnalyticsAvailability::Available : AnalyticsAvailability::Unavailable;
        if (onChecked) onChecked(result);
    });
}

void AnalyticsLocalEventService::WaitForCheck() {
    std::lock_guard lock(threadMutex_);
    // Called from inside the check's own callback, this returns at once instead of joining itself.
    if (check_.joinable() && check_.get_id() != std::this_thread::get_id()) check_.join();
}

void AnalyticsLocalEventService::LogAppOpen() {
    file_->Append({{"type", "appOpen"}});
}

void AnalyticsLocalEventService::LogEvent(std::string_view name, std::string_view parameter, const Value& value) {
    // Both names are checked before the record is built, so a rejected event leaves no line in the
    // file.
    CheckName("event name", name);
    CheckName("parameter name", parameter);
    nlohmann::ordered_json record{{"type", "event"}, {"name", name}, {"parameter", parameter}};
    std::visit(
        [&record](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            record["value"] = v;
            // An int 12 and a 64-bit 12 look the same as JSON numbers, so the type is written
            // beside the value.
            if constexpr (std::is_same_v<V, std::string>) record["valueType"] = "string";
            else if constexpr (std::is_same_v<V, int>) record["valueType"] = "int";
            else if constexpr (std::is_same_v<V, std::int64_t>) record["valueType"] = "long";
            else record["valueType"] = "double";
        },
        value);
    file_->Append(record);
}

// ---- progression ----

std::string AnalyticsLocalProgressionService::DefaultPath() { return InStateFolder(FileName); }

AnalyticsLocalProgressionService::AnalyticsLocalProgressionService(std::string path) : file_(std::move(path)) {}

void AnalyticsLocalProgressionService::Initialize() {
    initialized_ = true;
    file_.Append({{"type", "initialize"}});
}

void AnalyticsLocalProgressionService::SetCustomDimension01(std::string_view dimension) {
    file_.Append({{"type", "dimension"}, {"slot", 1}, {"value", dimension}});
}

void AnalyticsLocalProgressionService::AddDesignEvent(std::string_view eventName) {
    file_.Append({{"type", "design"}, {"name", eventName}});
}

void AnalyticsLocalProgressionService::AddProgressionEvent(AnalyticsProgressionStatus status, std::string_view progression) {
    file_.Append({{"type", "progression"}, {"status", ToString(status)}, {"name", progression}});
}

}  // namespace Engine
