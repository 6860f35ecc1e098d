#pragma once
#include <functional>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Event.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/services/TrackingConsent.h"

namespace Tarn {

// The hook for the platform's tracking-consent prompt. Where the platform shows the prompt, its
// native side reports the answer through OnTrackingAnswered; this build's platform has no prompt,
// so nothing is ever answered. Lives for the whole run.
class ATTManager : public Engine::Component {
public:
    static constexpr const char* TemplateName = "ATTManager";

    // The manager; made on first access from the "ATTManager" template of the built-in resources
    // folder (a plain object with the component when the template cannot be read), named
    // "ATTManager" and kept across scene loads.
    static ATTManager* Instance();

    // Calls onCompleted at once.
    void Initialize(std::function<void()> onCompleted);
    // Called when the tracking-consent prompt has been answered; calls onIOSCompleted.
    void OnTrackingAnswered();

    std::function<void()> onIOSCompleted;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Event<Engine::TrackingConsentStatus>::Handle answeredHandle = 0;
    inline static Engine::Ref<ATTManager> instance;
};

}  // namespace Tarn
