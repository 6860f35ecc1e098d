/*
 * Simulates billboard particles on the CPU and hands the live ones to the renderer as instances.
 * Enabling joins the RenderSystem's list; from then on Update passes the frame time to Simulate,
 * which ages particles, drops the dead and, while emitting_ is set, turns bursts and the steady
 * rate into Emit calls. emitting_ means new particles may still come, while playing_ also covers
 * the time in which the last ones die out. All random draws share rng_, so the order in which they
 * are made decides how an effect looks for a given seed.
 */
#include "tarn/engine/render/ParticleSystem.h"

#include <cmath>

#include "tarn/engine/render/QualitySettings.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Engine {

void ParticleSystem::OnEnable() {
    Runtime::Current().Service<RenderSystem>().Add(this);
    if (main_.playOnAwake) {
        // Clearing emitting_ first makes Play see a restart.
        Stop(true);
        Play();
    }
}

void ParticleSystem::OnDisable() {
    Stop(true);
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}

// Calling it while already emitting changes nothing. After a Stop without clear it restarts the
// clock and the bursts, and particles still alive stay.
void ParticleSystem::Play() {
    bool restart = !emitting_;
    if (restart) {
        elapsed_ = 0.f;
        cycleTime_ = 0.f;
        rateCarry_ = 0.f;
        burstFired_.assign(emission_.bursts.size(), false);
        // Xorshift never leaves zero, so a seed of 0 becomes 1.
        rng_ = main_.randomSeed ? main_.randomSeed : 1u;
    }
    playing_ = true;
    emitting_ = true;
    if (restart && main_.prewarm && main_.looping) {
        // One cycle in frame-sized steps, so the particles spread as they would have.
        const float step = 1.f / 30.f;
        for (float t = 0; t < main_.duration; t += step) Simulate(step);
    }
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

float ParticleSystem::Random01() {
    // xorshift32: small, fast and the same on every machine, so effects replay identically.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

namespace {
// The device's share of an effect's particles: a slow device shows fewer of them, never none.
int Budgeted(int count) {
    const float budget = QualitySettings::Current().particleBudget;
    if (count <= 0 || budget >= 1.f) return std::max(0, count);
    // Rounds up: 10 particles at a budget of 0.35 give 4, and 1 at a budget of 0 still gives 1.
    return std::max(1, static_cast<int>(std::ceil(static_cast<float>(count) * std::max(budget, 0.f))));
}
}  // namespace

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= Budgeted(main_.maxParticles)) return;
    Vector3 dir{0, 1, 0};
    Vector3 offset{0, 0, 0};
    switch (shape_.shape) {
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An even height plus an even angle spreads directions evenly over the sphere; a
            // hemisphere folds the lower half up.
            float z = Random01() * 2.f - 1.f;
            float a = Random01() * 2.f * Mathf::PI;
            float r = std::sqrt(std::max(0.f, 1.f - z * z));
            dir = {r * std::cos(a), z, r * std::sin(a)};
            if (shape_.shape == ParticleShape::Hemisphere) dir.y = std::fabs(dir.y);
            offset = dir * (shape_.radius * Random01());
            break;
        }
        case ParticleShape::Cone: {
            float half = Mathf::Clamp(shape_.angle, 0.f, 90.f) * Mathf::Deg2Rad;
            // Picking the cosine evenly, not the angle, avoids crowding around the axis. The
            // square root below does the same for the start disc.
            float cosA = 1.f - Random01() * (1.f - std::cos(half));
            float sinA = std::sqrt(std::max(0.f, 1.f - cosA * cosA));
            float a = Random01() * 2.f * Mathf::PI;
            dir = {sinA * std::cos(a), cosA, sinA * std::sin(a)};
            float rr = shape_.radius * std::sqrt(Random01());
            offset = {rr * std::cos(a), 0, rr * std::sin(a)};
            break;
        }
        case ParticleShape::Point:
            dir = Vector3(0, 1, 0);
            break;
    }
    Particle p;
    p.lifetime = std::max(0.01f, Range(main_.startLifetime));
    p.size = std::max(0.f, Range(main_.startSize));
    p.color = main_.startColor;
    Vector3 v = dir * Range(main_.startSpeed);
    // World particles take the object's pose at birth and then ignore it; local ones stay in
    // object space and are placed by AppendInstances.
    if (main_.simulationSpace == SimulationSpace::World) {
        Quaternion q = transform()->rotation();
        p.position = transform()->position() + q * offset;
        p.velocity = q * v;
    } else {
        p.position = offset;
        p.velocity = v;
    }
    particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(main_.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age the living first, so particles born this step start at age 0 and a burst is counted whole.
    const Vector3 g = Vector3(0, -9.81f, 0) * main_.gravityModifier;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        float previous = elapsed_;
        elapsed_ += dt;
        if (elapsed_ >= main_.startDelay) {
            float duration = std::max(main_.duration, 1e-3f);
            float before = cycleTime_;
            // Only time past the delay counts: with a delay of 0.5, a step from 0.4 to 0.6 adds
            // 0.1.
            cycleTime_ += elapsed_ - std::max(previous, main_.startDelay);
            // Whole cycles passed in one long step still fire each burst once per cycle; beyond a
            // thousand cycles the particles of the early ones would be dead anyway.
            if (cycleTime_ > duration * 1000.f) cycleTime_ = std::fmod(cycleTime_, duration) + duration;
            while (true) {
                float end = std::min(cycleTime_, duration);
                for (std::size_t i = 0; i < emission_.bursts.size(); ++i) {
                    // Bursts may have been added through emission() since Play.
                    if (i >= burstFired_.size()) burstFired_.resize(emission_.bursts.size(), false);
                    if (!burstFired_[i] && emission_.bursts[i].time <= end) {
                        burstFired_[i] = true;
                        Emit(Budgeted(emission_.bursts[i].count));
                    }
                }
                float span = end - std::min(before, end);
                // The fraction is kept for later steps: 25 per second in steps of 0.1 s gives 2.5,
                // so 2 are emitted and 0.5 waits, then 3.
                rateCarry_ += emission_.rateOverTime * std::min(QualitySettings::Current().particleBudget, 1.f) * span;
                int n = static_cast<int>(rateCarry_);
                rateCarry_ -= static_cast<float>(n);
                Emit(n);
                // Frame steps add up to a hair under whole seconds; a cycle of 1 s ends on frame 60.
                if (cycleTime_ < duration - 1e-5f) break;
                if (!main_.looping) {
                    emitting_ = false;
                    cycleTime_ = duration;
                    break;
                }
                // Time past the end goes to the next cycle: 1.3 s in a 1 s cycle leaves 0.3. The
                // tolerance above can make the difference slightly negative, hence the clamp.
                cycleTime_ = std::max(0.f, cycleTime_ - duration);
                before = 0.f;
                burstFired_.assign(emission_.bursts.size(), false);
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::AppendInstances(std::vector<ParticleInstance>& out) const {
    const bool local = main_.simulationSpace == SimulationSpace::Local;
    Matrix4 m = local ? transform()->localToWorldMatrix() : Matrix4(1.f);
    for (const auto& p : particles_) {
        float k = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.f;
        // A size of 0.2 with multipliers 1 to 0 is 0.15 after a quarter of the lifetime.
        float size = p.size * Mathf::LerpUnclamped(lifetime_.sizeStart, lifetime_.sizeEnd, k);
        const Color& a = lifetime_.colorStart;
        const Color& b = lifetime_.colorEnd;
        Color c(p.color.r * Mathf::LerpUnclamped(a.r, b.r, k), p.color.g * Mathf::LerpUnclamped(a.g, b.g, k),
                p.color.b * Mathf::LerpUnclamped(a.b, b.b, k), p.color.a * Mathf::LerpUnclamped(a.a, b.a, k));
        Vector3 pos = local ? Vector3(m * Vector4(p.position, 1.f)) : p.position;
        out.push_back({Vector4(pos, size), Vector4(c.r, c.g, c.b, c.a)});
    }
}

}  // namespace Engine
