#include "tarn/engine/services/SocialSdk.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {
struct SocialSdkSlot {
    std::shared_ptr<SocialSdk> sdk;
};
}  // namespace

// Creates the local SDK on first use, so installing null brings it back on the next call. Do not
// keep the reference across Install, which may release the object behind it.
SocialSdk& SocialSdk::Get() {
    auto& slot = Runtime::Current().Service<SocialSdkSlot>();
    if (!slot.sdk) slot.sdk = std::make_shared<SocialSdkLocal>();
    return *slot.sdk;
}

void SocialSdk::Install(std::shared_ptr<SocialSdk> sdk) { Runtime::Current().Service<SocialSdkSlot>().sdk = std::move(sdk); }

void SocialSdkLocal::Init(std::function<void()> onInitialized) {
    // Repeated starts log once, but each call still runs its callback, before Init returns.
    if (!initialized_) Log::Info("Social SDK: started (local, nothing is sent)");
    initialized_ = true;
    if (onInitialized) onInitialized();
}

void SocialSdkLocal::ActivateApp() {
    if (!initialized_) {
        Log::Warning("Social SDK: app activation before the start is ignored");
        return;
    }
    ++activations_;
    Log::Info("Social SDK: app activation reported");
}

}  // namespace Engine
