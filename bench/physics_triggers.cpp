// Cost of one physics step with many trigger colliders, a part of them overlapping and moving,
// per collider, beside the same with 100 colliders in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/PhysicsWorld.h"
#include "tarn/engine/physics/SphereCollider.h"
#include "tarn/bench/Paired.h"

namespace {

class Counter : public Engine::Component {
public:
    long contacts = 0;
    void OnTriggerEnter(Engine::Collider&) override { ++contacts; }
    void OnTriggerStay(Engine::Collider&) override { ++contacts; }
    void OnTriggerExit(Engine::Collider&) override { ++contacts; }
};

// A stage-like layout: `count` colliders (piles, import points, items under piles), a quarter
// of them in clusters of ten where they overlap, and a few movers walking through.
//  - Packed: all over one 60 x 60 area with the clusters in a row, so the real contacts grow
//    faster than the count (46 at 100, about 4,400 at 3,000).
//  - Spread: the area grows with the count at the density of 1,000 in 60 x 60, clusters
//    anywhere in it, so each collider has about as many neighbours whatever the count.
enum Layout { kPacked = 0, kSpread = 1 };

struct Field {
    std::vector<Engine::Transform*> movers;
    float reach = 25;  // how far the movers walk from the middle
    float t = 0;

    Field(int count, Layout layout) {
        std::mt19937 rng(7);
        const float half = layout == kPacked ? 30.f : 30.f * std::sqrt(count / 1000.f);
        reach = half * 25.f / 30.f;
        std::uniform_real_distribution<float> area(-half, half), near(-1.f, 1.f), turn(-180.f, 180.f);
        Engine::Vector3 cluster;
        for (int i = 0; i < count; ++i) {
            auto* go = Engine::GameObject::Create("c");
            Engine::Vector3 p(area(rng), 0, area(rng));
            if (i % 40 == 0) cluster = layout == kPacked ? Engine::Vector3(std::floor(i / 40.f) * 8.f - 20.f, 0, 0) : p;
            if (i % 4 == 0) p = cluster + Engine::Vector3(near(rng), 0, near(rng));
            go->transform()->SetPosition(p);
            go->transform()->SetRotation(Engine::Euler(0, turn(rng), 0));
            if (i % 2) go->AddComponent<Engine::BoxCollider>()->SetIsTrigger(true);
            else go->AddComponent<Engine::SphereCollider>()->SetIsTrigger(true);
            go->AddComponent<Counter>();
            if (i % 30 == 0) movers.push_back(go->transform());
        }
    }
    void Move() {
        t += 0.02f;
        for (std::size_t m = 0; m < movers.size(); ++m)
            movers[m]->SetPosition({std::sin(t + m) * reach, 0, std::cos(t * 0.7f + m) * reach});
    }
};

constexpr int kBaselineCount = 100;

// A field in a runtime of its own, so that two sizes step in turn in one benchmark.
struct World {
    Engine::Runtime rt;
    Field field;
    Engine::PhysicsWorld& physics;
    World(int count, Layout layout) : field(count, layout), physics(Engine::PhysicsWorld::Current()) {}
};

// Time per collider per step at `count`, beside the same at 100 colliders of the same layout in
// turn: a ratio near 1 says the cost per collider stays flat as the field grows.
template <class StepFn>
void PerColliderBeside100(benchmark::State& state, StepFn step) {
    const int count = static_cast<int>(state.range(0));
    const auto layout = static_cast<Layout>(state.range(1));
    World small(kBaselineCount, layout);
    World big(count, layout);
    TarnBench::RunPaired(
        state,
        [&] {
            Engine::Runtime::CurrentScope current(big.rt);
            step(big);
        },
        [&] {
            Engine::Runtime::CurrentScope current(small.rt);
            step(small);
        },
        count, kBaselineCount);
    state.counters["contacts"] = static_cast<double>(big.physics.contactCount());
    // Each contact is two handler calls a step whether or not anything moved, so the cost per
    // collider follows the contacts per collider (which grow with the count when packed).
    state.counters["contacts_per_collider"] = static_cast<double>(big.physics.contactCount()) / count;
    // The same figures per contact (the whole step's time over its contacts), beside those of 100
    // colliders: near 1 says the step costs what its contacts do, when there are more of them.
    const double perContact = state.counters["contacts_per_collider"].value;
    const double baselinePerContact = static_cast<double>(small.physics.contactCount()) / kBaselineCount;
    if (perContact > 0 && baselinePerContact > 0) {
        state.counters["baseline_contacts_per_collider"] = baselinePerContact;
        state.counters["us_per_contact"] = state.counters["us"].value / perContact;
        state.counters["ratio_per_contact"] = state.counters["ratio"].value * baselinePerContact / perContact;
    }
    // Pairs the step looked at: only those with a collider that moved.
    state.counters["candidates"] = static_cast<double>(big.physics.lastCandidatePairs());
}

// A whole step: broad phase, exact shape tests, contact bookkeeping and the events.
void BM_TriggerStep(benchmark::State& state) {
    PerColliderBeside100(state, [](World& w) {
        w.field.Move();
        w.physics.Step(0.02f);
    });
}
BENCHMARK(BM_TriggerStep)
    ->ArgNames({"colliders", "spread"})
    ->ArgsProduct({{100, 300, 1000, 3000}, {kPacked, kSpread}})
    ->Unit(benchmark::kMicrosecond);

// The broad phase alone: the pairs whose bounds meet, with no exact tests and no events.
void BM_TriggerBroadPhase(benchmark::State& state) {
    PerColliderBeside100(state, [](World& w) {
        w.field.Move();
        benchmark::DoNotOptimize(w.physics.CountCandidatePairs());
    });
}
BENCHMARK(BM_TriggerBroadPhase)
    ->ArgNames({"colliders", "spread"})
    ->ArgsProduct({{100, 300, 1000, 3000}, {kPacked, kSpread}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
