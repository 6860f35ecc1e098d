#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Object.h"

namespace Engine {
class Material;
class Renderer;
}  // namespace Engine

namespace Tarn {

// A material to put on a renderer when its look is chosen.
struct RendererSetting {
    Engine::Ref<Engine::Renderer> Renderer;
    std::shared_ptr<Engine::Material> Material;

    template <class V>
    void VisitFields(V& v) {
        v("Renderer", Renderer);
        v("Material", Material);
    }
};

// One look of a gimmick: the objects shown and the materials put on renderers.
struct MainSetting {
    int Id = 0;
    std::vector<Engine::Ref<Engine::GameObject>> SceneObjects;
    std::vector<RendererSetting> Renderers;

    template <class V>
    void VisitFields(V& v) {
        v("Id", Id);
        v("SceneObjects", SceneObjects);
        v("Renderers", Renderers);
    }
};

// Picks a gimmick's look for a level. Its header names the render types without including
// them, so that gimmick code that also sees physics colliders can use it.
class DispChangeContoller : public Engine::Component {
public:
    // The look whose Id equals `id`, or the last one when none has it (levels past the last look
    // keep the last look). Every other look's objects are hidden.
    void Change(int id);

    const std::vector<MainSetting>& Settings() const { return settings; }
    void SetSettings(std::vector<MainSetting> value) { settings = std::move(value); }

    template <class V>
    void VisitFields(V& v) {
        v("settings", settings);
    }

private:
    std::vector<MainSetting> settings;
};

namespace detail {
// Registers DispChangeContoller; kept beside the render types its fields need.
void RegisterDispChangeContoller();
}  // namespace detail

}  // namespace Tarn
