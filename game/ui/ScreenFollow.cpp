#include "game/ui/ScreenFollow.h"

#include "engine/core/Runtime.h"
#include "engine/rx/Subject.h"
#include "engine/ui/RectTransformUtility.h"

namespace Tarn {

namespace {

// The runtime's step after the cameras; made on first use.
struct AfterCamerasStep {
    Engine::Subject<Engine::Unit> ticks;
    bool added = false;
};

AfterCamerasStep& StepOf(Engine::Runtime& rt) {
    auto& step = rt.Service<AfterCamerasStep>();
    if (!step.added) {
        step.added = true;
        rt.AddSystem(Engine::FramePhase::LateUpdate, ScreenFollow::Order, [&step] { step.ticks.OnNext(Engine::Unit{}); });
    }
    return step;
}

}  // namespace

Engine::Observable<Engine::Unit> ScreenFollow::AfterCamerasMoved() {
    return Engine::Observable<Engine::Unit>([](Engine::Observer<Engine::Unit> o) {
        Engine::Runtime* rt = Engine::Runtime::TryCurrent();
        if (!rt) return Engine::Disposable::Empty();
        return StepOf(*rt).ticks.AsObservable().Subscribe(std::move(o));
    });
}

bool ScreenFollow::Place(Engine::RectTransform* element, const Engine::Camera* mainCamera,
                         const Engine::Camera* uiCamera, const Engine::Transform* target) {
    if (!element || !mainCamera || !target) return false;
    Engine::RectTransform* parent = element->parentRect();
    if (!parent) return false;
    Engine::Vector3 screen = mainCamera->WorldToScreenPoint(target->position());
    if (!(screen.z > 0)) return false;
    Engine::Vector2 local;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {screen.x, screen.y}, uiCamera, local))
        return false;
    element->SetLocalPosition({local.x, local.y, 0});
    return true;
}

Engine::Disposable ScreenFollow::Follow(Engine::RectTransform* element, Engine::Camera* mainCamera,
                                        Engine::Camera* uiCamera, Engine::Transform* target) {
    Engine::Ref<Engine::RectTransform> self(element);
    Engine::Ref<Engine::Camera> main(mainCamera), ui(uiCamera);
    Engine::Ref<Engine::Transform> anchor(target);
    const bool overlay = uiCamera == nullptr;
    return AfterCamerasMoved().Subscribe([self, main, ui, anchor, overlay] {
        // A UI camera that was given and is gone leaves the element where it is.
        if (!overlay && !ui) return;
        Place(self.Get(), main.Get(), ui.Get(), anchor.Get());
    });
}

}  // namespace Tarn
