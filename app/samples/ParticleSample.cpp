/*
 * Start parses two JSON effect templates, lays out a camera view, a light, the ground and a ball,
 * and builds a short page with two buttons and a counter line. Update then moves the ball, plays a
 * burst at a steady interval through the same PlayBurst the left button calls, and rewrites the
 * counters. Both effects go through the shared ParticlePool, which is handed the template kept in
 * burst_ or trail_, so Start has to run before either play method is of use.
 */
#include "tarn/app/samples/ParticleSample.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/render/ParticlePool.h"
#include "tarn/engine/render/Renderer.h"

namespace Samples {

namespace {

// Effect templates as a level designer would write them in a template file.
const char* const kBurst = R"({"name":"Burst","components":[{"type":"ParticleSystem","fields":{
  "duration":0.6,"looping":false,"startLifetime":{"min":0.5,"max":0.9},"startSpeed":{"min":3,"max":6},
  "startSize":{"min":0.2,"max":0.4},"startColor":[1,0.8,0.3,1],"gravityModifier":1.2,"maxParticles":60,
  "bursts":[{"time":0,"count":40}],"shape":1,"shapeRadius":0.3,"colorEnd":[1,0.3,0.1,0]}}]})";
const char* const kTrail = R"({"name":"Trail","components":[{"type":"ParticleSystem","fields":{
  "duration":1.5,"looping":false,"startLifetime":{"min":0.4,"max":0.7},"startSpeed":{"min":0.2,"max":0.6},
  "startSize":{"min":0.25,"max":0.35},"startColor":[0.4,0.8,1,1],"maxParticles":120,"rateOverTime":70,
  "shape":0,"shapeRadius":0.2,"simulationSpace":0}}]})";

// Text that is not valid JSON makes json::parse throw, while JSON that the template parser refuses
// gives null here, with its reason logged under the given name.
std::shared_ptr<const Engine::Template> Parse(const char* text, const char* name) {
    std::string error;
    auto t = Engine::Template::Parse(nlohmann::json::parse(text), name, error);
    if (!t) Engine::Log::ErrorF("Particle sample: {}: {}", name, error);
    return t;
}

}  // namespace

void ParticleSample::Start() {
    burst_ = Parse(kBurst, "Samples/Burst");
    trail_ = Parse(kTrail, "Samples/Trail");
    Engine::Camera* cam = Engine::FindObjectOfType<Engine::Camera>();
    if (cam) {
        cam->transform()->SetPosition({0, 7, -11});
        cam->transform()->LookAt({0, 0.5f, 1.5f});
    }
    auto* sun = Engine::GameObject::Create("Sun");
    sun->transform()->SetRotation(Engine::Euler(50, -30, 0));
    sun->AddComponent<Engine::Light>();
    auto* ground = Engine::GameObject::Create("Ground");
    ground->transform()->SetLocalScale({2, 1, 2});
    auto* r = ground->AddComponent<Engine::MeshRenderer>();
    r->SetPrimitive(Engine::PrimitiveType::Plane);
    r->SetSharedMaterial(std::make_shared<Engine::Material>("Ground", Engine::Color(0.55f, 0.75f, 0.45f, 1)));
    auto* mover = Engine::GameObject::Create("Mover");
    auto* mr = mover->AddComponent<Engine::MeshRenderer>();
    mr->SetPrimitive(Engine::PrimitiveType::Sphere);
    mr->SetSharedMaterial(std::make_shared<Engine::Material>("Mover", Engine::Color(0.3f, 0.5f, 0.95f, 1)));
    mover_ = mover;

    SamplePage page("Particles", "ParticlePool plays an effect template at a point or on an object and takes it "
                                 "back when it ends: no object is made twice.",
                    cam, 330);
    // Left empty because Update fills it in.
    counts_ = page.Paragraph("", 70, 24);
    page.Buttons("Burst at a point", [this] { PlayBurst(); }, "Trail on the ball", [this] { PlayOnMover(); });
}

Engine::GameObject* ParticleSample::PlayBurst() {
    // The index steps through five places and wraps: x is -3, -1.5, 0, 1.5, 3, then -3 again. It
    // goes up before the play is tried, so burstIndex_ counts attempts, from the timer and the
    // button alike.
    const float x = -3.f + 1.5f * static_cast<float>(burstIndex_++ % 5);
    // Read before PlayAt, since playing may take an idle object and change the count. No idle
    // object beforehand means this play had to make a new one, which is what made_ counts.
    const int idleBefore = Engine::ParticlePool::Get().idleCount(burst_);
    Engine::GameObject* go = Engine::ParticlePool::PlayAt(burst_, {x, 0.2f, 2.5f});
    if (go && idleBefore == 0) ++made_;
    return go;
}

Engine::GameObject* ParticleSample::PlayOnMover() {
    return Engine::ParticlePool::PlayOn(trail_, mover_ ? mover_->transform() : nullptr, {0, 0, 0});
}

void ParticleSample::Update() {
    t_ += Engine::Time::deltaTime();
    // The path is an ellipse round (0, 0.6, 0.5), reaching 3.5 to the sides and 1.5 in depth, with
    // one lap in 2π seconds.
    if (Engine::GameObject* m = mover_.Get()) m->transform()->SetPosition({3.5f * std::sin(t_), 0.6f, 0.5f + 1.5f * std::cos(t_)});
    // A burst every 0.4 s keeps the pool busy: after the first few, every one is a reused object.
    if (t_ >= nextBurst_) {
        // Counted from the current time, not from the missed deadline, so a long frame gives one
        // burst and not a string of them: due at 0.4 but reached at 1.0, the next is due at 1.4.
        // nextBurst_ starts at 0, so the first Update plays one at once.
        nextBurst_ = t_ + 0.4f;
        PlayBurst();
    }
    if (Engine::UI::Text* c = counts_.Get()) {
        Engine::ParticlePool& pool = Engine::ParticlePool::Get();
        c->SetText(fmt::format("Playing: {}   idle in the pool: {}   bursts made: {} of {} played", pool.playingCount(),
                               pool.idleCount(burst_), made_, burstIndex_));
    }
}

}  // namespace Samples
