#include "game/flow/RuntimeInitializer.h"

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/data/InitializeObjectData.h"
#include "game/services/AddressableAssetManager.h"
#include "game/services/AssetPath.h"

namespace Tarn {

const std::string& RuntimeInitializer::Asset_Path() {
    static const std::string path = AssetPath::ConfigAsset::Common("Initialize Object Data");
    return path;
}

void RuntimeInitializer::Install(Engine::Runtime& runtime) {
    runtime.beforeSceneLoad().Add([] { InitializeBeforeSceneLoad(); });
    Engine::Runtime::OnShutdown([] {
        pending.Dispose();
        pending = Engine::Disposable();
    });
}

void RuntimeInitializer::InitializeBeforeSceneLoad() {
    if (pending) {
        pending.Dispose();
        pending = Engine::Disposable();
    }
    pending = AddressableAssetManager::LoadAsObservable<InitializeObjectData>(Asset_Path())
                  .Subscribe([](const std::shared_ptr<InitializeObjectData>& data) {
                      if (data && data->IsLoad) {
                          for (auto& tmpl : data->InitializeObjectList) {
                              if (!tmpl) continue;
                              Engine::GameObject* go = Engine::Instantiate(*tmpl, nullptr);
                              if (go) Engine::DontDestroyOnLoad(go);
                          }
                      }
                      pending.Dispose();
                      pending = Engine::Disposable();
                  });
}

}  // namespace Tarn
