#pragma once
#include <functional>
#include <memory>

#include "tarn/engine/core/Event.h"

namespace Engine {

enum class TrackingConsentStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The platform's prompt that asks the player whether apps may track them. Where the platform
// shows it, its native side raises `answered` once the player has answered.
class TrackingConsent {
public:
    virtual ~TrackingConsent() = default;

    // The current runtime's (the desktop one, without a prompt, unless another was installed).
    static TrackingConsent& Get();
    static void Install(std::shared_ptr<TrackingConsent> consent);

    virtual bool IsPromptAvailable() const = 0;
    virtual TrackingConsentStatus Status() const = 0;
    // Shows the prompt when it is available and not yet answered; `onAnswer` gets the status.
    virtual void Request(std::function<void(TrackingConsentStatus)> onAnswer) = 0;

    // Raised by the native side when the player has answered the prompt.
    Event<TrackingConsentStatus> answered;
};

// A platform without the prompt: a request is answered at once, as the prompt's platform does
// when it cannot show it, with "not determined"; nothing is ever answered, so nothing is
// raised, and nobody is tracked.
class TrackingConsentUnavailable final : public TrackingConsent {
public:
    bool IsPromptAvailable() const override { return false; }
    TrackingConsentStatus Status() const override { return TrackingConsentStatus::NotDetermined; }
    void Request(std::function<void(TrackingConsentStatus)> onAnswer) override {
        if (onAnswer) onAnswer(Status());
    }
};

const char* ToString(TrackingConsentStatus status);

}  // namespace Engine
