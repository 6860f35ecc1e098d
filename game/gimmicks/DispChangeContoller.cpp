/*
 * Gives a gimmick the look that belongs to an id by hiding the objects of all looks, showing those
 * of the chosen one and setting its materials.
 */
#include "tarn/game/gimmicks/DispChangeContoller.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Renderer.h"

namespace Tarn {

void DispChangeContoller::Change(int id) {
    if (settings.empty()) return;
    // The last entry stands until a match is found: with Ids 1, 2 and 3, both 5 and 0 end up with
    // look 3.
    const MainSetting* chosen = &settings.back();
    for (const MainSetting& s : settings) {
        if (s.Id == id) {
            chosen = &s;
            break;
        }
    }
    // Everything off first: the chosen look may share objects with another look.
    for (const MainSetting& s : settings)
        for (const auto& obj : s.SceneObjects)
            if (Engine::GameObject* go = obj.Get()) go->SetActive(false);
    for (const auto& obj : chosen->SceneObjects)
        if (Engine::GameObject* go = obj.Get()) go->SetActive(true);
    // Materials are not reset first, so a renderer that the chosen look does not list keeps the
    // one it had.
    for (const RendererSetting& r : chosen->Renderers)
        if (Engine::Renderer* renderer = r.Renderer.Get()) renderer->SetSharedMaterial(r.Material);
}

namespace detail {
void RegisterDispChangeContoller() {
    Engine::ComponentRegistry::Instance().Register<DispChangeContoller>("DispChangeContoller");
}
}  // namespace detail

}  // namespace Tarn
