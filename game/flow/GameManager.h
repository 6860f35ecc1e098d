#pragma once
#include <functional>
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Event.h"

namespace Tarn {

class UserSaveData;

// The game-wide manager: frame rate, resolution cap, the user save record and a one-shot
// "initialised" event. Made on first access and kept for the whole run.
class GameManager : public Engine::Component {
public:
    ~GameManager() override;
    static GameManager* Instance();

    UserSaveData* GetUserSaveData() const { return userSaveData.get(); }

    Engine::Event<>::Handle AddInitializedEvent(std::function<void()> callback) {
        return initializedEvent.Add(std::move(callback));
    }
    void RemoveInitializedEvent(Engine::Event<>::Handle handle) { initializedEvent.Remove(handle); }

    // Deletes the stored record, forgets the loaded one and writes a fresh default record.
    void DeleteUserSaveData();

    // Caps the longer screen side at the maximum resolution size, keeping the aspect.
    static void SetScreenResolution();

    // Shown once a run when the store cannot save (read-only, full, unopenable), at start or at
    // the first failed save; play goes on and later saves retry.
    static constexpr const char* SavingOffMessage =
        "Progress cannot be saved now: storage is full or read-only.";

protected:
    void Update() override;

private:
    void Initialize();
    void InitializeSaveData();
    void TellIfSavingIsOff();

    std::unique_ptr<UserSaveData> userSaveData;
    Engine::Event<> initializedEvent;
    bool toldSavingIsOff = false;
    inline static Engine::Ref<GameManager> instance;
};

}  // namespace Tarn
