/*
 * Creates the manager object on first access, sets up frame rate, resolution and save record, then
 * uses the per-frame update for two checks: whether the store can still save, and whether
 * callbacks are waiting to run once.
 */
#include "tarn/game/flow/GameManager.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/framework/core/TypeName.h"
#include "tarn/game/data/GameModel.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/PopupManager.h"

namespace Tarn {

// Defined here, where UserSaveData is a complete type, as the unique_ptr member needs for deleting
// it.
GameManager::~GameManager() = default;

GameManager* GameManager::Instance() {
    if (GameManager* existing = instance.Get()) return existing;
    auto* go = Engine::GameObject::Create(QV::FullTypeName<GameManager>());
    auto* manager = go->AddComponent<GameManager>();
    // Stored before Initialize(), so a call to Instance() made during set-up finds this manager
    // instead of creating a second one.
    instance = manager;
    manager->Initialize();
    Engine::DontDestroyOnLoad(go);
    return manager;
}

void GameManager::Initialize() {
    Engine::Application::SetTargetFrameRate(60);
    SetScreenResolution();
    InitializeSaveData();
}

void GameManager::SetScreenResolution() {
    int w = Engine::Screen::width();
    int h = Engine::Screen::height();
    if (h <= 0 || w <= 0) return;
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    int max = GameModel::MaxResolutionSize;
    // With a cap of 2000, 3000 x 1500 has aspect 2 and becomes 2000 x 1000; 1500 x 3000 has aspect
    // 0.5 and becomes 1000 x 2000. A square screen takes the second branch.
    if (h < w) {
        if (max < w) Engine::Screen::SetResolution(max, static_cast<int>(static_cast<float>(max) / aspect), true);
    } else {
        if (max < h) Engine::Screen::SetResolution(static_cast<int>(aspect * static_cast<float>(max)), max, true);
    }
}

void GameManager::InitializeSaveData() {
    if (userSaveData) return;
    userSaveData = std::make_unique<UserSaveData>(UserSaveData::Load());
    // Checked after loading: an unreadable record is deleted by the load and starts afresh.
    if (!UserSaveData::IsExist()) {
        userSaveData->SetDefault();
        userSaveData->Save();
    }
}

void GameManager::DeleteUserSaveData() {
    if (userSaveData) userSaveData->Delete();
    else UserSaveData().Delete();
    // Must come before InitializeSaveData(), which returns at once while a record is held.
    // Pointers got earlier from GetUserSaveData() dangle from here on.
    userSaveData.reset();
    InitializeSaveData();
}

void GameManager::TellIfSavingIsOff() {
    if (toldSavingIsOff || Engine::PlayerPrefs::Store().canSave()) return;
    toldSavingIsOff = true;
    Engine::Log::Warning("Saving is off: the preference store cannot be written; the player is told once");
    if (PopupManager* popups = PopupManager::Instance())
        if (OkPopup* popup = popups->OkPopup()) popup->Init(SavingOffMessage);
}

void GameManager::Update() {
    TellIfSavingIsOff();
    if (initializedEvent.Empty()) return;
    // Callbacks added while the list runs wait for the next frame's check.
    Engine::Event<> pending = std::move(initializedEvent);
    // A moved-from event need not be empty; a fresh one makes sure the same callbacks do not run
    // again next frame.
    initializedEvent = Engine::Event<>();
    pending.Invoke();
}

}  // namespace Tarn
