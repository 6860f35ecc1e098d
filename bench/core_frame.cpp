// Cost of one frame of the engine loop: empty, and with many updating components.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/SphereCollider.h"
#include "tarn/bench/Paired.h"

namespace {

class Spinner : public Engine::Component {
public:
    float angle = 0;
    void Update() override {
        angle += Engine::Time::deltaTime() * 90.f;
        transform()->SetLocalRotation(Engine::Euler(0, angle, 0));
    }
};

// The baseline of the frame costs below: a runtime with an empty scene.
struct EmptyFrame {
    Engine::Runtime rt;
    EmptyFrame() { rt.StartFirstScene("Empty"); }
    void Step() {
        Engine::Runtime::CurrentScope current(rt);
        rt.Step(1 / 60.f);
    }
};

// `rt` stepped in turn with an empty runtime's frame.
template <class Before>
void FrameBesideEmpty(benchmark::State& state, Engine::Runtime& rt, Before before, double perMeasured = 1, double perBaseline = 1) {
    EmptyFrame empty;
    TarnBench::RunPaired(
        state,
        [&] {
            Engine::Runtime::CurrentScope current(rt);
            before();
            rt.Step(1 / 60.f);
        },
        [&] { empty.Step(); }, perMeasured, perBaseline);
}

// The empty frame itself, beside the timing of a call that does nothing.
void BM_EmptyFrame(benchmark::State& state) {
    EmptyFrame empty;
    TarnBench::RunPaired(state, [&] { empty.Step(); }, [] { benchmark::ClobberMemory(); });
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
    FrameBesideEmpty(state, rt, [] {});
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000);

class Still : public Engine::Component {
public:
    float value = 0;
};

// What each object costs a frame: N objects with a component that has no per-frame hook
// (kind 0), one whose Update does a little work (1), or that one on an inactive object that was
// never started (2).
void BM_FramePerObject(benchmark::State& state) {
    Engine::Runtime rt;
    rt.StartFirstScene("Bench");
    auto* root = Engine::GameObject::Create("Root");
    const int kind = static_cast<int>(state.range(1));
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = Engine::GameObject::Create("Item", root->transform());
        if (kind == 2) go->SetActive(false);
        if (kind == 0) go->AddComponent<Still>();
        else go->AddComponent<Spinner>();
    }
    rt.Step(1 / 60.f);  // starts everything
    // Per object: the frame less the empty frame, over the objects.
    FrameBesideEmpty(state, rt, [] {});
    state.counters["per_object_ns"] = (state.counters["us"] - state.counters["baseline_us"]) * 1e3 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_FramePerObject)->ArgNames({"objects", "kind"})->ArgsProduct({{100, 1000, 10000}, {0, 1, 2}});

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
    FrameBesideEmpty(state, rt, [&] {
        t += 1 / 60.f;
        for (int i = 0; i < 300; i += 3) {
            auto* tr = children->GetChild(1000 + i);
            tr->SetLocalPosition({float(i % 20) * 2.f + std::sin(t * 2.f + i) * 1.5f, 0, float(i / 20) * 2.f});
        }
    });
}
BENCHMARK(BM_FrameWithObjectsAndTriggers);

}  // namespace

BENCHMARK_MAIN();
