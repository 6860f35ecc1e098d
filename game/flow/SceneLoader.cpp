/*
 * Switches between scenes and takes each new one through its start. ChangeScene stores the target
 * and its data, then asks the engine to load; OnSceneLoaded looks for the BaseScene and a frame
 * later hands it the data. When that scene reports its initialization done, CallLoadEnd follows,
 * after a wait if the loading view was required. The request is held in members, so a further
 * ChangeScene replaces it.
 */
#include "tarn/game/flow/SceneLoader.h"

#include <algorithm>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/game/flow/BaseScene.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/ui/LoadingView.h"

namespace Tarn {

void SceneLoader::Awake() {
    SingletonComponent::Awake();
    // An instance that the singleton base did not register stops here and starts no scene change.
    if (!IsRegisteredInstance()) return;
    Engine::Scene* active = Engine::SceneManager::GetActiveScene();
    auto name = active ? ParseSceneName(active->name()) : std::nullopt;
    if (!name) return;
    currentSceneName = *name;
    backSceneData = BackSceneData{*name, nullptr, nullptr};
    QV::QVDebug::Log(std::string("First Scene : ") + ToString(*name));
    SceneName first = *name;
    Engine::Ref<SceneLoader> self(this);
    // The scene already open goes through ChangeScene as well, so it gets the same initialization
    // hand-shake as later scenes. The event may outlive this object, hence the Ref tested inside.
    GameManager::Instance()->AddInitializedEvent([self, first] {
        if (self) self->ChangeScene(first, nullptr, nullptr);
    });
}

void SceneLoader::OnDestroy() {
    if (sceneLoadedHandle) Engine::Runtime::Current().sceneLoaded.Remove(sceneLoadedHandle);
    sceneLoadedHandle = 0;
    SingletonComponent::OnDestroy();
}

void SceneLoader::ChangeScene(SceneName sceneName, std::shared_ptr<BaseSceneData> data, Callback onLoaded) {
    if (stopSoundOnSceneChange) stopSoundOnSceneChange();

    auto& loaded = Engine::Runtime::Current().sceneLoaded;
    // Two requests before a load ends must leave one handler, not two, or the scene would be
    // initialized twice.
    if (sceneLoadedHandle) loaded.Remove(sceneLoadedHandle);
    Engine::Ref<SceneLoader> self(this);
    sceneLoadedHandle = loaded.Add([self](Engine::Scene* scene, Engine::LoadSceneMode mode) {
        if (self) self->OnSceneLoaded(scene, mode);
    });

    // The outgoing scene has to be saved before the members below are overwritten. Going from Boot
    // to MainGame stores Boot; BackScene then loads Boot and stores MainGame, so a second
    // BackScene returns to MainGame.
    backSceneData = BackSceneData{currentSceneName, sceneData, callBackOnLoaded};
    callBackOnLoaded = std::move(onLoaded);
    currentSceneName = sceneName;
    sceneData = std::move(data);

    if (shouldLoading) {
        isLoadingViewRequired =
            std::find(loadingSceneList.begin(), loadingSceneList.end(), sceneName) != loadingSceneList.end();
        if (isLoadingViewRequired && loadingView) loadingView->ShowLoading();
    } else {
        isLoadingViewRequired = false;
    }
    Engine::SceneManager::LoadScene(ToString(sceneName), Engine::LoadSceneMode::Single);
}

void SceneLoader::BackScene() {
    BackSceneData back = backSceneData;
    ChangeScene(back.SceneName, back.SceneData, back.CallBackOnLoaded);
}

void SceneLoader::OnSceneLoaded(Engine::Scene* scene, Engine::LoadSceneMode) {
    Engine::Log::Info(scene->name() + " : SceneLoaded");
    Engine::Runtime::Current().sceneLoaded.Remove(sceneLoadedHandle);
    sceneLoadedHandle = 0;

    BaseScene* baseScene = Engine::FindObjectOfType<BaseScene>();
    if (!baseScene) return;
    Engine::Ref<BaseScene> target(baseScene);
    Engine::Ref<SceneLoader> self(this);
    Engine::Rx::TimerFrame(1)
        .Subscribe([self, target] {
            if (!self || !target) return;
            // Both settings are copied now, so changing them during the initialization does not
            // alter how this load finishes.
            bool needView = self->isLoadingViewRequired;
            float wait = self->loadingTime;
            target->CallInitialization(self->sceneData, [self, target, needView, wait] {
                if (!needView) {
                    if (target) target->CallLoadEnd();
                    return;
                }
                if (!self) return;
                // The wait starts when initialization is done, not when the load was requested, so
                // the view stays up for at least loadingTime. It is hidden before the scene is
                // told that loading has ended.
                Engine::Rx::Timer(wait)
                    .Subscribe([self, target] {
                        if (self && self->loadingView) self->loadingView->HideLoading();
                        if (target) target->CallLoadEnd();
                    })
                    .AddTo(self.Get());
            });
        })
        .AddTo(this);
}

}  // namespace Tarn
