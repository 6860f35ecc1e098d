/*
 * Makes the render module known to the content side: component types go into the registry by name,
 * and textures and meshes get loaders that turn a file into a shared object. A loader reports
 * failure by returning null with the reason in error.
 */
#include "tarn/engine/render/Register.h"

#include <fstream>
#include <iterator>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/CameraBrain.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/ParticleSystem.h"
#include "tarn/engine/render/RenderSettings.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/render/VirtualCamera.h"

namespace Engine {

void RegisterRenderComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<BlobShadow>("BlobShadow");
    r.Register<RenderEnvironment>("RenderEnvironment");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<VirtualCamera>("VirtualCamera");
    r.Register<CameraBrain>("CameraBrain");

    Assets::RegisterLoader<Texture2D>([](const std::string& file, std::string& error) -> std::shared_ptr<Texture2D> {
        std::ifstream f(file, std::ios::binary);
        if (!f) {
            error = "cannot be read";
            return nullptr;
        }
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The texture has to exist before LoadImage can decode the bytes into it.
        auto t = std::make_shared<Texture2D>(1, 1);
        if (!t->LoadImage(bytes, &error)) return nullptr;
        t->SetName(file);
        return t;
    });
    Assets::RegisterLoader<Mesh>([](const std::string& file, std::string& error) -> std::shared_ptr<Mesh> {
        nlohmann::json doc;
        // A file that fails to read never reaches Mesh::FromJson; both steps share the same error
        // string.
        if (!ReadJsonFile(file, doc, error)) return nullptr;
        return Mesh::FromJson(doc, error);
    });
}

}  // namespace Engine
