/*
 * Keeps the books for loads by address: each finished load adds a reference, and a release that
 * uses up the last one destroys the kept object and gives the address back to the content module.
 * It also supplies the token that ties a load to the life of a scene object, and the hidden parent
 * under which loaded objects are kept.
 */
#include "tarn/game/services/AddressedAssetLoader.h"

#include <algorithm>

#include "tarn/engine/core/Runtime.h"

namespace Tarn {

namespace {
// Cancels its token when its object is destroyed.
class CancelOnDestroy : public Engine::Component {
public:
    Engine::CancellationTokenSource source;

protected:
    void OnDestroy() override { source.Cancel(); }
};
}  // namespace

AddressedAssetLoader::~AddressedAssetLoader() = default;

// Accepts a game object or one of its components. Anything else, null included, gives a default
// token that is tied to no object.
Engine::CancellationToken AddressedAssetLoader::CancelWhenDestroyed(Engine::Object* lifeObj) {
    Engine::GameObject* go = dynamic_cast<Engine::GameObject*>(lifeObj);
    if (!go) {
        if (auto* c = dynamic_cast<Engine::Component*>(lifeObj)) go = c->gameObject();
    }
    if (!go) return {};
    auto* hook = go->GetComponent<CancelOnDestroy>();
    // One hook serves all loads tied to the same object.
    if (!hook) hook = go->AddComponent<CancelOnDestroy>();
    return hook->source.Token();
}

Engine::GameObject* AddressedAssetLoader::PrefabHolder() {
    if (!prefabHolder) {
        auto* go = Engine::GameObject::Create("AddressedAssetLoader.Loaded");
        // Objects created below an inactive parent are not active in the scene.
        go->SetActive(false);
        Engine::DontDestroyOnLoad(go);
        prefabHolder = go;
    }
    return prefabHolder.Get();
}

void AddressedAssetLoader::Remember(const std::string& address, Entry entry) {
    if (!loadedDict.count(address)) {
        loadedDict.emplace(address, std::move(entry));
        loadedOrder.push_back(address);
    }
    if (!referenceCounterDict.count(address)) {
        referenceCounterDict[address] = 0;
        countedOrder.push_back(address);
    }
    referenceCounterDict[address] += 1;
}

void AddressedAssetLoader::ReleaseEntry(const std::string& address, Entry& entry) {
    if (entry.object) Engine::Destroy(entry.object.Get());
    entry.asset.reset();
    Engine::Assets::Release(address);
}

// Loaded twice, an address has count 2: the first plain release leaves 1 and returns, the second
// reaches 0 and frees it. A forced release skips the count.
void AddressedAssetLoader::Release(const std::string& resourceName, bool isForceRelease) {
    if (!isForceRelease) {
        auto it = referenceCounterDict.find(resourceName);
        if (it == referenceCounterDict.end()) return;
        it->second -= 1;
        if (it->second > 0) return;
    }
    auto it = loadedDict.find(resourceName);
    if (it == loadedDict.end()) return;
    ReleaseEntry(resourceName, it->second);
    loadedDict.erase(it);
    std::erase(loadedOrder, resourceName);
}

void AddressedAssetLoader::ReleaseAll() {
    for (auto& address : loadedOrder) ReleaseEntry(address, loadedDict[address]);
    loadedDict.clear();
    loadedOrder.clear();
    referenceCounterDict.clear();
    countedOrder.clear();
}

std::string AddressedAssetLoader::GetDebugLogs() const {
    std::string text = "[LoadedData]\n";
    for (auto& address : loadedOrder) text += address + "\n";
    text += "\n[ReferenceCount]\n";
    for (auto& address : countedOrder) text += address + " : " + std::to_string(referenceCounterDict.at(address)) + "\n";
    return text;
}

}  // namespace Tarn
