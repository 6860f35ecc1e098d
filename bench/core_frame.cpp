// Cost of one frame of the engine loop: empty, and with many updating components.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/SphereCollider.h"

namespace {

class Spinner : public Engine::Component {
public:
    float angle = 0;
    void Update() override {
        angle += Engine::Time::deltaTime() * 90.f;
        transform()->SetLocalRotation(Engine::Euler(0, angle, 0));
    }
};

void BM_EmptyFrame(benchmark::State& state) {
    Engine::Runtime rt;
    rt.StartFirstScene("Bench");
    for (auto _ : state) rt.Step(1 / 60.f);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    Engine::Runtime rt;
    rt.StartFirstScene("Bench");
    auto* root = Engine::GameObject::Create("Root");
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = Engine::GameObject::Create("Item", root->transform());
        go->transform()->SetLocalPosition({float(i % 40), 0, float(i / 40)});
        go->AddComponent<Spinner>();
    }
    for (auto _ : state) rt.Step(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000);

class Still : public Engine::Component {
public:
    float value = 0;
};

// What each object costs a frame: N objects with a component that has no per-frame hook
// (update 0) or one whose Update does a little work (update 1).
void BM_FramePerObject(benchmark::State& state) {
    Engine::Runtime rt;
    rt.StartFirstScene("Bench");
    auto* root = Engine::GameObject::Create("Root");
    const bool update = state.range(1) != 0;
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = Engine::GameObject::Create("Item", root->transform());
        if (update) go->AddComponent<Spinner>();
        else go->AddComponent<Still>();
    }
    rt.Step(1 / 60.f);  // starts everything
    for (auto _ : state) rt.Step(1 / 60.f);
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePerObject)->ArgNames({"objects", "update"})->ArgsProduct({{100, 1000, 10000}, {0, 1}});

// A stage-sized frame: 1,000 updating objects and 300 trigger colliders, a third of them moving
// through the others (a frame at 60 fps runs about one physics step at 50 Hz).
void BM_FrameWithObjectsAndTriggers(benchmark::State& state) {
    Engine::Runtime rt;
    rt.StartFirstScene("Bench");
    auto* root = Engine::GameObject::Create("Root");
    for (int i = 0; i < 1000; ++i) {
        auto* go = Engine::GameObject::Create("Item", root->transform());
        go->transform()->SetLocalPosition({float(i % 40), 0, float(i / 40)});
        go->AddComponent<Spinner>();
    }
    for (int i = 0; i < 300; ++i) {
        auto* go = Engine::GameObject::Create("Trigger", root->transform());
        go->transform()->SetLocalPosition({float(i % 20) * 2.f, 0, float(i / 20) * 2.f});
        if (i % 3 == 0) {
            auto* s = go->AddComponent<Engine::SphereCollider>();
            s->SetIsTrigger(true);
            go->AddComponent<Spinner>();  // rotation moves nothing; position moves below
        } else {
            auto* b = go->AddComponent<Engine::BoxCollider>();
            b->SetIsTrigger(true);
        }
    }
    float t = 0;
    auto children = root->transform();
    for (auto _ : state) {
        t += 1 / 60.f;
        for (int i = 0; i < 300; i += 3) {
            auto* tr = children->GetChild(1000 + i);
            tr->SetLocalPosition({float(i % 20) * 2.f + std::sin(t * 2.f + i) * 1.5f, 0, float(i / 20) * 2.f});
        }
        rt.Step(1 / 60.f);
    }
}
BENCHMARK(BM_FrameWithObjectsAndTriggers);

}  // namespace

BENCHMARK_MAIN();
