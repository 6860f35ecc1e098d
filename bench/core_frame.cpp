// Cost of one frame of the engine loop: empty, and with many updating components.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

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

}  // namespace

BENCHMARK_MAIN();
