// Cost of advancing many animators that each pose a few nodes and switch states by parameter,
// beside a frame of the same objects without animators.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/bench/Paired.h"

namespace {

// Times one frame of a scene whose workers carry animators against one frame of an identical scene
// without them. Every animator shares the controller parsed from this text: two looping states,
// reached from any state when State equals 0 (Wait) or 3 (Move). Both scenes are built before the
// timed loop starts, so parsing and object creation stay out of the means. Two runtimes are alive
// together, so each piece of work must make its own one current first.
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

// `count` workers (a body and four limbs each) in the current runtime.
std::vector<Engine::GameObject*> Workers(long count) {
    std::vector<Engine::GameObject*> workers;
    for (long i = 0; i < count; ++i) {
        auto* go = Engine::GameObject::Create("worker");
        // Body and the limb names must match the curve paths in kWorker, which start below the
        // worker that holds the animator ("Body/ArmL").
        auto* body = Engine::GameObject::Create("Body", go->transform());
        for (const char* limb : {"ArmL", "ArmR", "LegL", "LegR"}) Engine::GameObject::Create(limb, body->transform());
        workers.push_back(go);
    }
    return workers;
}

void BM_AnimatorFrame(benchmark::State& state) {
    Engine::Runtime still;
    {
        // The scope ends with this block: still is current only while its workers are made, and
        // the objects created further down go into rt.
        Engine::Runtime::CurrentScope current(still);
        still.StartFirstScene("Bench");
        Workers(state.range(0));
    }
    Engine::Runtime rt;
    Engine::Runtime::CurrentScope current(rt);
    rt.StartFirstScene("Bench");
    auto controller = std::make_shared<Engine::AnimatorController>();
    std::string error;
    // A controller that cannot be read ends the benchmark here, before the loop, so no time is
    // reported for animators without states.
    if (!Engine::FromJson(*controller, nlohmann::json::parse(kWorker), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Engine::Animator*> animators;
    for (auto* go : Workers(state.range(0))) {
        auto* anim = go->AddComponent<Engine::Animator>();
        anim->SetController(controller);
        animators.push_back(anim);
    }
    long frame = 0;
    TarnBench::RunPaired(
        state,
        [&] {
            Engine::Runtime::CurrentScope animated(rt);
            ++frame;
            // Twice a second of game time every worker gets the other state, with neighbours
            // opposite: at frame 30 worker 0 has (1 + 0) % 2 = 1 and gets 3, worker 1 has 2 % 2 =
            // 0 and gets 0; at frame 60 they swap.
            if (frame % 30 == 0)
                for (std::size_t i = 0; i < animators.size(); ++i) animators[i]->SetInteger("State", (frame / 30 + i) % 2 ? 3 : 0);
            rt.Step(1 / 60.f);
        },
        [&] {
            Engine::Runtime::CurrentScope plain(still);
            still.Step(1 / 60.f);
        });
}
BENCHMARK(BM_AnimatorFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
