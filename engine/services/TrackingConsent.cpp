/*
 * Holds the runtime's tracking consent service and turns its status values into text.
 */
#include "tarn/engine/services/TrackingConsent.h"

#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {
struct TrackingConsentSlot {
    std::shared_ptr<TrackingConsent> consent;
};
}  // namespace

TrackingConsent& TrackingConsent::Get() {
    auto& slot = Runtime::Current().Service<TrackingConsentSlot>();
    // Until a platform installs its own service, callers get the one without a prompt, which
    // reports NotDetermined.
    if (!slot.consent) slot.consent = std::make_shared<TrackingConsentUnavailable>();
    return *slot.consent;
}

// Replaces the object that Get returns; listeners on the old object's answered event are not
// carried over.
void TrackingConsent::Install(std::shared_ptr<TrackingConsent> consent) {
    Runtime::Current().Service<TrackingConsentSlot>().consent = std::move(consent);
}

const char* ToString(TrackingConsentStatus status) {
    switch (status) {
        case TrackingConsentStatus::NotDetermined: return "NotDetermined";
        case TrackingConsentStatus::Restricted: return "Restricted";
        case TrackingConsentStatus::Denied: return "Denied";
        case TrackingConsentStatus::Authorized: return "Authorized";
    }
    // Reached only for a value outside the four enumerators, such as one cast from 7.
    return "NotDetermined";
}

}  // namespace Engine
