#pragma once
#include <memory>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/bundle/AssetBundle.h"

namespace Engine {
class Runtime;
}

namespace QV::AssetBundle {

// Registers how bundle entries become engine assets: textures (Texture2D), audio clips,
// templates, scene files and JSON documents. Calling it again is harmless.
void RegisterAssetBundleDecoders();

// Configuration assets in bundles: entries of kind Config become a T read strictly through its
// field visitor.
template <class T>
void RegisterConfigDecoder() {
    Engine::AssetBundle::RegisterDecoder<T>({Engine::AssetKind::Config}, [](const Engine::AssetBundleAsset& a, std::string& error) {
        nlohmann::json doc;
        if (!Engine::ParseJson(Engine::ToText(a.bytes), doc, error)) return std::shared_ptr<T>();
        auto value = std::make_shared<T>();
        if (!Engine::FromJson(*value, doc, error, Engine::JsonReadOptions{true})) return std::shared_ptr<T>();
        return value;
    });
}

// Makes scenes of loaded bundles loadable by name: the runtime's scene source looks in the loaded
// bundles first and otherwise reads the content folder's scene files.
void InstallBundleScenes(Engine::Runtime& rt);

}  // namespace QV::AssetBundle
