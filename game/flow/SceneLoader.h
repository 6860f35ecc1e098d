#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/framework/core/SingletonComponent.h"
#include "tarn/game/flow/BaseSceneData.h"
#include "tarn/game/flow/SceneName.h"

namespace Tarn {

class LoadingView;

// Moves the game between scenes, with an optional loading view and the scene initialisation
// hand-shake. Lives for the whole run.
class SceneLoader : public QV::SingletonComponent<SceneLoader> {
public:
    using Callback = std::function<void()>;

    struct BackSceneData {
        Tarn::SceneName SceneName = Tarn::SceneName::Boot;
        std::shared_ptr<BaseSceneData> SceneData;
        Callback CallBackOnLoaded;
    };

    void ChangeScene(SceneName sceneName, std::shared_ptr<BaseSceneData> sceneData, Callback callBackOnLoaded);
    void BackScene();

    SceneName CurrentSceneName() const { return currentSceneName; }
    const BackSceneData& GetBackSceneData() const { return backSceneData; }
    bool IsLoadingViewRequired() const { return isLoadingViewRequired; }

    // Configured fields.
    bool shouldLoading = false;
    float loadingTime = 3.0f;
    std::vector<SceneName> loadingSceneList;
    Engine::Ref<LoadingView> loadingView;

    template <class V>
    void VisitFields(V& v) {
        v("shouldLoading", shouldLoading);
        v("loadingTime", loadingTime);
        v("loadingSceneList", loadingSceneList);
        v("loadingView", loadingView);
    }

    // Stops music and effects at each scene change; set by the sound manager when it exists.
    inline static std::function<void()> stopSoundOnSceneChange;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(Engine::Scene* scene, Engine::LoadSceneMode mode);

    SceneName currentSceneName = SceneName::Boot;
    std::shared_ptr<BaseSceneData> sceneData;
    Callback callBackOnLoaded;
    BackSceneData backSceneData;
    bool isLoadingViewRequired = false;
    Engine::Event<Engine::Scene*, Engine::LoadSceneMode>::Handle sceneLoadedHandle = 0;
};

}  // namespace Tarn
