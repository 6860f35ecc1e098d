/*
 * Keeps one manager reachable through a shared instance, created on first request and kept across
 * scene loads. Waking subscribes it to the tracking consent answer, which it passes on to a stored
 * callback; destruction undoes both the subscription and the claim on the instance.
 */
#include "tarn/game/services/ATTManager.h"

#include "tarn/engine/content/Resources.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/services/ServicesRegister.h"

namespace Tarn {

ATTManager* ATTManager::Instance() {
    if (ATTManager* existing = instance.Get()) return existing;
    // The template names this component type; make sure the registry knows it.
    RegisterServiceComponents();
    Engine::GameObject* go = nullptr;
    if (auto tmpl = Engine::Resources::Load<Engine::Template>(TemplateName)) go = Engine::Instantiate(*tmpl, nullptr);
    ATTManager* manager = go ? go->GetComponentInChildren<ATTManager>(true) : nullptr;
    if (!manager) {
        Engine::Log::ErrorF("The \"{}\" template gave no ATTManager; using a plain one", TemplateName);
        if (go) Engine::Destroy(go);
        go = Engine::GameObject::Create(TemplateName);
        manager = go->AddComponent<ATTManager>();
    }
    // The manager may sit on a child, so the root object is the one named and kept.
    go->SetName(TemplateName);
    Engine::DontDestroyOnLoad(go);
    instance = manager;
    return manager;
}

void ATTManager::Awake() {
    // A second manager leaves the first one's claim alone, yet still subscribes.
    if (!instance) instance = this;
    answeredHandle = Engine::TrackingConsent::Get().answered.Add([self = Engine::Ref<ATTManager>(this)](
                                                                     Engine::TrackingConsentStatus) {
        if (self) self->OnTrackingAnswered();
    });
}

void ATTManager::OnDestroy() {
    // The consent service is reached only while a runtime exists; the handle is cleared either
    // way.
    if (answeredHandle && Engine::Runtime::TryCurrent()) Engine::TrackingConsent::Get().answered.Remove(answeredHandle);
    answeredHandle = 0;
    if (instance.Get() == this) instance = nullptr;
}

void ATTManager::Initialize(std::function<void()> onCompleted) {
    if (onCompleted) onCompleted();
}

void ATTManager::OnTrackingAnswered() {
    // Calling a copy lets the callback replace or clear the stored one while it runs.
    auto callback = onIOSCompleted;
    if (callback) callback();
}

}  // namespace Tarn
