/*
 * Connects bundle contents to engine types. RegisterAssetBundleDecoders installs a decoder per
 * target type, each turning an asset's bytes into a shared object or returning null with the error
 * filled in. InstallBundleScenes makes scene loading look in the loaded bundles before the
 * ordinary content.
 */
#include "tarn/framework/assets/Register.h"

#include "tarn/engine/audio/AudioClip.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/SceneFile.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Texture2D.h"

namespace QV::AssetBundle {

using Engine::AssetBundleAsset;
using Engine::AssetKind;

namespace {
// The label handed to the parsers as the document's name: asset "Hero" in bundle "ui" becomes
// "ui/Hero".
std::string FileName(const AssetBundleAsset& a) { return a.bundle.bundleName() + "/" + a.name; }
}  // namespace

void RegisterAssetBundleDecoders() {
    Engine::AssetBundle::RegisterDecoder<Engine::Texture2D>({AssetKind::Texture}, [](const AssetBundleAsset& a, std::string& error) {
        // The 1 by 1 texture is only a starting object for LoadImage to fill.
        auto texture = std::make_shared<Engine::Texture2D>(1, 1);
        // The empty pointer is spelled out with its type because a lambda without a declared
        // return type needs the same type from each return; a plain nullptr would not compile.
        if (!texture->LoadImage(a.bytes, &error)) return std::shared_ptr<Engine::Texture2D>();
        return texture;
    });
    Engine::AssetBundle::RegisterDecoder<Engine::AudioClip>({AssetKind::AudioClip}, [](const AssetBundleAsset& a, std::string& error) {
        // Music from a bundle decodes in the background as local music does; the clip keeps its own copy of the bytes.
        return Engine::AudioClip::Load(Engine::Bytes(a.bytes),
                                       std::string(Engine::AssetBundleFormat::LastSegment(a.name)), &error);
    });
    Engine::AssetBundle::RegisterDecoder<Engine::Template>({AssetKind::Template}, [](const AssetBundleAsset& a, std::string& error) {
        nlohmann::json doc;
        if (!Engine::ParseJson(Engine::ToText(a.bytes), doc, error)) return std::shared_ptr<Engine::Template>();
        return Engine::Template::Parse(doc, FileName(a), error);
    });
    Engine::AssetBundle::RegisterDecoder<Engine::SceneFile>({AssetKind::Scene}, [](const AssetBundleAsset& a, std::string& error) {
        nlohmann::json doc;
        if (!Engine::ParseJson(Engine::ToText(a.bytes), doc, error)) return std::shared_ptr<Engine::SceneFile>();
        return Engine::SceneFile::Parse(doc, FileName(a), error);
    });
    // The Template kind is listed here as well as above, so the same asset can be read either as a
    // Template or as raw JSON, depending on the type asked for.
    Engine::AssetBundle::RegisterDecoder<nlohmann::json>(
        {AssetKind::Text, AssetKind::Config, AssetKind::Template}, [](const AssetBundleAsset& a, std::string& error) {
            auto doc = std::make_shared<nlohmann::json>();
            if (!Engine::ParseJson(Engine::ToText(a.bytes), *doc, error)) return std::shared_ptr<nlohmann::json>();
            return doc;
        });
}

void InstallBundleScenes(Engine::Runtime& rt) {
    rt.SetSceneSource([](Engine::Scene& scene, std::string& error) {
        Engine::Bytes bytes;
        // Only a scene that no loaded bundle contains falls back to the ordinary content. Once a
        // bundle has it, a parse or build failure is the final answer, and the content version is
        // not tried.
        if (!Engine::AssetBundle::FindLoadedScene(scene.name(), bytes)) return Engine::Content::LoadScene(scene, error);
        nlohmann::json doc;
        if (!Engine::ParseJson(Engine::ToText(bytes), doc, error)) return false;
        auto file = Engine::SceneFile::Parse(doc, "bundle scene " + scene.name(), error);
        // A null file means parsing failed, and the check keeps Build from being called on it.
        return file && file->Build(error);
    });
}

}  // namespace QV::AssetBundle
