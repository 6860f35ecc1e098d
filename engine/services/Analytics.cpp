/*
 * Finds the analytics services of the current runtime, which keeps both in one record. Each Get
 * makes the local implementation when its pointer is empty and returns the stored one afterwards,
 * so a service should be installed before the first Get if no caller is to hold the local one.
 */
#include "tarn/engine/services/Analytics.h"

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/AnalyticsLocal.h"

namespace Engine {

namespace {
// The two are independent: installing one leaves the other as it was.
struct AnalyticsSlots {
    std::shared_ptr<AnalyticsEventService> events;
    std::shared_ptr<AnalyticsProgressionService> progression;
};
}  // namespace

std::shared_ptr<AnalyticsEventService> AnalyticsEventService::Get() {
    auto& slots = Runtime::Current().Service<AnalyticsSlots>();
    if (!slots.events) slots.events = std::make_shared<AnalyticsLocalEventService>();
    return slots.events;
}

void AnalyticsEventService::Install(std::shared_ptr<AnalyticsEventService> service) {
    // Installing null empties the slot, and the next Get makes a new local service.
    Runtime::Current().Service<AnalyticsSlots>().events = std::move(service);
}

std::shared_ptr<AnalyticsProgressionService> AnalyticsProgressionService::Get() {
    auto& slots = Runtime::Current().Service<AnalyticsSlots>();
    if (!slots.progression) slots.progression = std::make_shared<AnalyticsLocalProgressionService>();
    return slots.progression;
}

void AnalyticsProgressionService::Install(std::shared_ptr<AnalyticsProgressionService> service) {
    Runtime::Current().Service<AnalyticsSlots>().progression = std::move(service);
}

const char* ToString(AnalyticsAvailability availability) {
    return availability == AnalyticsAvailability::Available ? "Available" : "Unavailable";
}

const char* ToString(AnalyticsProgressionStatus status) {
    return status == AnalyticsProgressionStatus::Start ? "start" : "complete";
}

}  // namespace Engine
