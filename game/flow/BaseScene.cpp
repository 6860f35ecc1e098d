/*
 * Stores the scene data before Initialize runs, so an override can already read it.
 */
#include "tarn/game/flow/BaseScene.h"

namespace Tarn {

void BaseScene::CallInitialization(std::shared_ptr<BaseSceneData> data, Callback onCompleted) {
    sceneData = std::move(data);
    Initialize([onCompleted] {
        if (onCompleted) onCompleted();
    });
}

}  // namespace Tarn
