/*
 * Loads a configured list of templates as the runtime is about to load its first scene, and
 * instantiates each one as an object that outlives scene changes. Install hooks the load to the
 * runtime. The subscription is kept in a service of the current runtime, which lets a repeated
 * call or the runtime's end cancel it.
 */
#include "tarn/game/flow/RuntimeInitializer.h"

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/data/InitializeObjectData.h"
#include "tarn/game/services/AddressableAssetManager.h"
#include "tarn/game/services/AssetPath.h"

namespace Tarn {

const std::string& RuntimeInitializer::Asset_Path() {
    static const std::string path = AssetPath::ConfigAsset::Common("Initialize Object Data");
    return path;
}

namespace {
// The start-up list's load, ended with its runtime if still under way.
struct PendingLoad {
    Engine::Disposable load;
    ~PendingLoad() { load.Dispose(); }
};
}  // namespace

void RuntimeInitializer::Install(Engine::Runtime& runtime) {
    runtime.beforeSceneLoad().Add([] { InitializeBeforeSceneLoad(); });
}

void RuntimeInitializer::InitializeBeforeSceneLoad() {
    Engine::Disposable& pending = Engine::CurrentService<PendingLoad>().load;
    // A load left over from an earlier call is dropped first, so its callback cannot instantiate
    // the list a second time.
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
                      // The service is looked up again rather than captured by reference, and a
                      // missing one is skipped, so a late result does not write to a slot that has
                      // gone.
                      if (auto* current = Engine::FindCurrentService<PendingLoad>()) {
                          current->load.Dispose();
                          current->load = Engine::Disposable();
                      }
                  });
}

}  // namespace Tarn
