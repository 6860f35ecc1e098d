#pragma once
#include <memory>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

// Teaches: Engine::ParticlePool. A burst played at a point on the ground and a trail played on a
// moving object, both from one effect template each; finished effects go back to the pool and
// the next play takes them from there instead of making new objects (the counts on screen).
class ParticleSample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    Engine::GameObject* PlayBurst();
    Engine::GameObject* PlayOnMover();
    const std::shared_ptr<const Engine::Template>& burst() const { return burst_; }
    int made() const { return made_; }

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<const Engine::Template> burst_, trail_;
    Engine::Ref<Engine::GameObject> mover_;
    Engine::Ref<Engine::UI::Text> counts_;
    float t_ = 0, nextBurst_ = 0;
    int burstIndex_ = 0, made_ = 0;
};

}  // namespace Samples
