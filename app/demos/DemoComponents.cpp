/*
 * Small timed behaviours for the demo scenes, each advanced by the frame's delta time. Apart from
 * the steady spinner they keep their own clock: the bouncer derives its pose from it, the others
 * act and start again when an interval has passed.
 */
#include "tarn/app/demos/DemoComponents.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/VirtualCamera.h"

namespace Demos {

using namespace Engine;

void DemoSpinner::Update() { transform()->Rotate(degreesPerSecond * Time::deltaTime()); }

void DemoBouncer::Start() {
    // The rest pose is read once, so each hop is measured from it and does not add up.
    base_ = transform()->localPosition();
    scale_ = transform()->localScale();
}

void DemoBouncer::Update() {
    t_ += Time::deltaTime();
    // With period 1.2 and t_ at 1.5, p is 0.25 and hop 0.75, which lifts a height of 1.5 by 1.125.
    // A period of 0 keeps p at 0.
    float p = period > 0 ? std::fmod(t_, period) / period : 0.f;
    float hop = 4.f * p * (1.f - p);  // a parabola: 0 at both ends, 1 in the middle
    transform()->SetLocalPosition(base_ + Vector3(0, height * hop, 0));
    // Squashed while touching down, stretched a little in the air.
    float s = p < 0.12f ? squash * (1.f - p / 0.12f) : p > 0.88f ? squash * (p - 0.88f) / 0.12f : -0.3f * squash * hop;
    // The sides take half the change in height, the other way: squash 0.2 at touchdown gives 0.8
    // high and 1.1 wide.
    transform()->SetLocalScale(scale_ * Vector3(1.f + s * 0.5f, 1.f - s, 1.f + s * 0.5f));
}

void DemoMaterialCycler::Update() {
    if (materials.empty() || !target) return;
    t_ += Time::deltaTime();
    if (t_ < interval) return;
    t_ = 0;
    index_ = (index_ + 1) % materials.size();
    target->SetSharedMaterial(materials[index_]);
}

void DemoEffectPulse::Update() {
    GameObject* fx = effect.Get();
    if (!fx) return;
    t_ += Time::deltaTime();
    if (t_ < interval) return;
    t_ = 0;
    fx->SetActive(false);
    fx->SetActive(true);
}

void DemoCameraDirector::Start() { Show(0); }

void DemoCameraDirector::Update() {
    // Also keeps the modulo below from dividing by zero.
    if (cameras.empty()) return;
    t_ += Time::deltaTime();
    if (t_ < interval) return;
    t_ = 0;
    Show((index_ + 1) % cameras.size());
}

void DemoCameraDirector::Show(std::size_t index) {
    index_ = index;
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (VirtualCamera* v = cameras[i].Get()) v->SetPriority(i == index ? 2 : 1);
}

void RegisterDemoComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<DemoSpinner>("DemoSpinner");
    r.Register<DemoBouncer>("DemoBouncer");
    r.Register<DemoMaterialCycler>("DemoMaterialCycler");
    r.Register<DemoEffectPulse>("DemoEffectPulse");
    r.Register<DemoCameraDirector>("DemoCameraDirector");
}

}  // namespace Demos
