// Cost of advancing many animators that each pose a few nodes and switch states by parameter.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

namespace {

const char* kWorker = R"({"parameters": [{"name": "State", "type": "Int"}], "layers": [{"states": [
    {"name": "Wait", "motion": {"length": 1, "loop": true, "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0.1, 0]}, {"time": 1, "value": [0, 0, 0]}]}]}},
    {"name": "Move", "motion": {"length": 0.6, "loop": true, "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.3, "value": [0, 0.2, 0]}, {"time": 0.6, "value": [0, 0, 0]}]},
        {"path": "Body/ArmL", "property": "localEulerAngles", "keys": [{"time": 0, "value": [-30, 0, 0]}, {"time": 0.3, "value": [30, 0, 0]}, {"time": 0.6, "value": [-30, 0, 0]}]},
        {"path": "Body/ArmR", "property": "localEulerAngles", "keys": [{"time": 0, "value": [30, 0, 0]}, {"time": 0.3, "value": [-30, 0, 0]}, {"time": 0.6, "value": [30, 0, 0]}]},
        {"path": "Body/LegL", "property": "localRotation", "keys": [{"time": 0, "value": [0.2588, 0, 0, 0.9659]}, {"time": 0.6, "value": [-0.2588, 0, 0, 0.9659]}]},
        {"path": "Body/LegR", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.6, "value": [1, 1.1, 1]}]}
    ]}}],
    "anyStateTransitions": [
        {"destination": "Wait", "conditions": [{"parameter": "State", "mode": "Equals", "threshold": 0}]},
        {"destination": "Move", "conditions": [{"parameter": "State", "mode": "Equals", "threshold": 3}]}
    ]}]})";

void BM_AnimatorFrame(benchmark::State& state) {
    Engine::Runtime rt;
    auto controller = std::make_shared<Engine::AnimatorController>();
    std::string error;
    if (!Engine::FromJson(*controller, nlohmann::json::parse(kWorker), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto* go = Engine::GameObject::Create("worker");
        auto* body = Engine::GameObject::Create("Body", go->transform());
        for (const char* limb : {"ArmL", "ArmR", "LegL", "LegR"}) Engine::GameObject::Create(limb, body->transform());
        auto* anim = go->AddComponent<Engine::Animator>();
        anim->SetController(controller);
        animators.push_back(anim);
    }
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        if (frame % 30 == 0)
            for (std::size_t i = 0; i < animators.size(); ++i) animators[i]->SetInteger("State", (frame / 30 + i) % 2 ? 3 : 0);
        rt.Step(1 / 60.f);
    }
}
BENCHMARK(BM_AnimatorFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
