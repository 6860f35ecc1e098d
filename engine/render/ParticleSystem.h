#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/render/DrawList.h"
#include "tarn/engine/render/Texture2D.h"

namespace Engine {

// A value picked between two bounds for each new particle (equal bounds give a constant).
struct MinMaxFloat {
    float min = 1.f, max = 1.f;
    template <class V>
    void VisitFields(V& v) {
        v("min", min);
        v("max", max);
    }
};

struct ParticleBurst {
    float time = 0.f;  // seconds into each cycle
    int count = 10;
    template <class V>
    void VisitFields(V& v) {
        v("time", time);
        v("count", count);
    }
};

enum class ParticleShape { Sphere = 0, Hemisphere = 1, Cone = 2, Point = 3 };
enum class SimulationSpace { World = 0, Local = 1 };

// Camera-facing billboards flying out of a point: bursts and a steady rate, with size and colour
// that change over each particle's life. Enabling the object (re)starts the effect when
// playOnAwake is set; disabling it stops and clears it. Runs on frame time, so headless runs and
// tests see the same particles as a window.
class ParticleSystem final : public Component {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };
    struct MainModule {
        float duration = 1.f;
        bool looping = false;
        bool playOnAwake = true;
        bool prewarm = false;  // a looping effect starts as if it had already run one cycle
        float startDelay = 0.f;
        MinMaxFloat startLifetime{0.8f, 1.2f};
        MinMaxFloat startSpeed{2.f, 4.f};
        MinMaxFloat startSize{0.15f, 0.3f};
        Color startColor{1, 1, 1, 1};
        float gravityModifier = 0.f;
        int maxParticles = 500;
        SimulationSpace simulationSpace = SimulationSpace::World;
        bool useUnscaledTime = false;
        std::uint32_t randomSeed = 1;
    };
    struct EmissionModule {
        float rateOverTime = 0.f;  // particles per second while emitting
        std::vector<ParticleBurst> bursts;
    };
    struct ShapeModule {
        ParticleShape shape = ParticleShape::Cone;
        float radius = 0.1f;
        float angle = 25.f;  // cone half angle in degrees, around the object's up axis
    };
    struct LifetimeModule {
        float sizeStart = 1.f, sizeEnd = 0.f;          // multipliers of the start size
        Color colorStart{1, 1, 1, 1}, colorEnd{1, 1, 1, 0};  // multipliers of the start colour
    };
    struct RendererModule {
        bool additive = false;
        std::shared_ptr<Texture2D> texture;  // none: a soft round dot
    };

    MainModule& main() { return main_; }
    EmissionModule& emission() { return emission_; }
    ShapeModule& shape() { return shape_; }
    LifetimeModule& overLifetime() { return lifetime_; }
    RendererModule& rendering() { return render_; }

    void Play();
    // Stops emitting; live particles play out (or vanish at once with clear).
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now (within maxParticles).
    void Emit(int count);
    // Advances the simulation by `seconds` (the frame loop does this every frame).
    void Simulate(float seconds);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return cycleTime_; }
    const std::vector<Particle>& particles() const { return particles_; }

    bool additive() const { return render_.additive; }
    const std::shared_ptr<Texture2D>& texture() const { return render_.texture; }
    void AppendInstances(std::vector<ParticleInstance>& out) const;

    template <class V>
    void VisitFields(V& v) {
        v("duration", main_.duration);
        v("looping", main_.looping);
        v("playOnAwake", main_.playOnAwake);
        v("prewarm", main_.prewarm);
        v("startDelay", main_.startDelay);
        v("startLifetime", main_.startLifetime);
        v("startSpeed", main_.startSpeed);
        v("startSize", main_.startSize);
        v("startColor", main_.startColor);
        v("gravityModifier", main_.gravityModifier);
        v("maxParticles", main_.maxParticles);
        v("simulationSpace", main_.simulationSpace);
        v("randomSeed", main_.randomSeed);
        v("rateOverTime", emission_.rateOverTime);
        v("bursts", emission_.bursts);
        v("shape", shape_.shape);
        v("shapeRadius", shape_.radius);
        v("shapeAngle", shape_.angle);
        v("sizeStart", lifetime_.sizeStart);
        v("sizeEnd", lifetime_.sizeEnd);
        v("colorStart", lifetime_.colorStart);
        v("colorEnd", lifetime_.colorEnd);
        v("additive", render_.additive);
        v("texture", render_.texture);
    }

    int renderIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Random01();
    float Range(const MinMaxFloat& r) { return r.min + (r.max - r.min) * Random01(); }
    void EmitOne();

    MainModule main_;
    EmissionModule emission_;
    ShapeModule shape_;
    LifetimeModule lifetime_;
    RendererModule render_;

    std::vector<Particle> particles_;
    std::vector<bool> burstFired_;
    bool playing_ = false, emitting_ = false;
    float elapsed_ = 0.f;    // since Play, including the start delay
    float cycleTime_ = 0.f;  // within the current cycle
    float rateCarry_ = 0.f;
    std::uint32_t rng_ = 1;
};

}  // namespace Engine
