#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/VirtualCamera.h"

// Small behaviours that bring the sample scene to life. They are demo content, not engine parts.
namespace Demos {

// Turns its object at a steady speed (degrees per second around each axis).
class DemoSpinner final : public Engine::Component {
public:
    Engine::Vector3 degreesPerSecond{0, 90, 0};
    template <class V>
    void VisitFields(V& v) { v("degreesPerSecond", degreesPerSecond); }

protected:
    void Update() override;
};

// Hops up and down, squashing a little on landing.
class DemoBouncer final : public Engine::Component {
public:
    float height = 1.5f;
    float period = 1.2f;
    float squash = 0.2f;
    template <class V>
    void VisitFields(V& v) {
        v("height", height);
        v("period", period);
        v("squash", squash);
    }

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Vector3 base_{0, 0, 0};
    Engine::Vector3 scale_{1, 1, 1};
    float t_ = 0;
};

// Gives a renderer the next material of its list every `interval` seconds, the way a display
// switcher swaps a gimmick's look.
class DemoMaterialCycler final : public Engine::Component {
public:
    Engine::Ref<Engine::MeshRenderer> target;
    std::vector<std::shared_ptr<Engine::Material>> materials;
    float interval = 1.f;
    template <class V>
    void VisitFields(V& v) {
        v("target", target);
        v("materials", materials);
        v("interval", interval);
    }

protected:
    void Update() override;

private:
    float t_ = 0;
    std::size_t index_ = 0;
};

// Switches an effect object off and on again every `interval` seconds, replaying it.
class DemoEffectPulse final : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> effect;
    float interval = 2.5f;
    template <class V>
    void VisitFields(V& v) {
        v("effect", effect);
        v("interval", interval);
    }

protected:
    void Update() override;

private:
    float t_ = 0;
};

// Hands the highest priority to each of its virtual cameras in turn.
class DemoCameraDirector final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::VirtualCamera>> cameras;
    float interval = 5.f;
    template <class V>
    void VisitFields(V& v) {
        v("cameras", cameras);
        v("interval", interval);
    }

protected:
    void Start() override;
    void Update() override;

private:
    void Show(std::size_t index);
    float t_ = 0;
    std::size_t index_ = 0;
};

// Registers the components above under their names, for the demo scenes and the schema tool.
void RegisterDemoComponents();

}  // namespace Demos
