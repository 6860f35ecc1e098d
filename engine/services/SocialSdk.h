#pragma once
#include <functional>
#include <memory>

namespace Engine {

// A social platform's app SDK: started once, then told each time the app is activated.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    // The current runtime's (the local one unless another was installed).
    static SocialSdk& Get();
    static void Install(std::shared_ptr<SocialSdk> sdk);

    virtual bool IsInitialized() const = 0;
    // `onInitialized` runs on the main thread once the SDK has started.
    virtual void Init(std::function<void()> onInitialized) = 0;
    virtual void ActivateApp() = 0;
};

// Without a social platform: nothing leaves the machine; each call is logged.
class SocialSdkLocal final : public SocialSdk {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitialized) override;
    void ActivateApp() override;
    int activations() const { return activations_; }

private:
    bool initialized_ = false;
    int activations_ = 0;
};

}  // namespace Engine
