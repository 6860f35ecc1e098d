// Cost of one physics step with many trigger colliders, a part of them overlapping and moving.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace {

class Counter : public Engine::Component {
public:
    long contacts = 0;
    void OnTriggerEnter(Engine::Collider&) override { ++contacts; }
    void OnTriggerStay(Engine::Collider&) override { ++contacts; }
    void OnTriggerExit(Engine::Collider&) override { ++contacts; }
};

// A stage-like layout: `count` colliders over a 60 x 60 area (piles, import points, items under
// piles), a quarter of them in clusters where they overlap, and a few movers walking through.
void BM_TriggerStep(benchmark::State& state) {
    Engine::Runtime rt;
    const int count = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> area(-30.f, 30.f), near(-1.f, 1.f);
    std::vector<Engine::Transform*> movers;
    for (int i = 0; i < count; ++i) {
        auto* go = Engine::GameObject::Create("c");
        Engine::Vector3 p(area(rng), 0, area(rng));
        if (i % 4 == 0) p = Engine::Vector3(std::floor(i / 40.f) * 8.f - 20.f + near(rng), 0, near(rng));
        go->transform()->SetPosition(p);
        go->transform()->SetRotation(Engine::Euler(0, area(rng) * 6.f, 0));
        if (i % 2) go->AddComponent<Engine::BoxCollider>()->SetIsTrigger(true);
        else go->AddComponent<Engine::SphereCollider>()->SetIsTrigger(true);
        go->AddComponent<Counter>();
        if (i % 30 == 0) movers.push_back(go->transform());
    }
    auto& world = Engine::PhysicsWorld::Current();
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (std::size_t m = 0; m < movers.size(); ++m)
            movers[m]->SetPosition({std::sin(t + m) * 25.f, 0, std::cos(t * 0.7f + m) * 25.f});
        world.Step(0.02f);
    }
    state.counters["contacts"] = static_cast<double>(world.contactCount());
    state.counters["candidates"] = static_cast<double>(world.lastCandidatePairs());
    // Time per collider per step: flat when the broad phase scales.
    state.counters["per_collider"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
