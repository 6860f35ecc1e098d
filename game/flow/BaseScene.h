#pragma once
#include <functional>
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/game/flow/BaseSceneData.h"

namespace Tarn {

// The component of a scene that the scene loader initialises after each loader-driven load.
class BaseScene : public Engine::Component {
public:
    using Callback = std::function<void()>;

    const std::shared_ptr<BaseSceneData>& SceneData() const { return sceneData; }

    // Stores the data, then runs Initialize with a callback that reports completion.
    void CallInitialization(std::shared_ptr<BaseSceneData> data, Callback onCompleted);
    void CallLoadEnd() { OnLoadEnded(); }

    // A derived scene calls callBackOnLoaded when it is ready to be shown.
    virtual void Initialize(Callback callBackOnLoaded) {
        if (callBackOnLoaded) callBackOnLoaded();
    }
    // Runs after the loading view, if any, has gone.
    virtual void OnLoadEnded() {}

protected:
    std::shared_ptr<BaseSceneData> sceneData;
};

}  // namespace Tarn
