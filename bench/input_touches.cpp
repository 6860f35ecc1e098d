// Many touches beginning in one frame (a replay may hold up to 1,000): the cost of a frame with
// N touch-downs and the frame that lifts them, beside the same frames with one touch.
#include <benchmark/benchmark.h>

#include "tarn/bench/Paired.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/input/InputEvents.h"

namespace {

void DownAndUp(Engine::Runtime& rt, int n) {
    for (int i = 0; i < n; ++i)
        Engine::Input::Submit(Engine::PointerEvent{Engine::PointerEventType::Down, Engine::PointerSource::Touch, i, {1.f, 1.f}});
    rt.Step(1 / 60.f);
    for (int i = 0; i < n; ++i)
        Engine::Input::Submit(Engine::PointerEvent{Engine::PointerEventType::Up, Engine::PointerSource::Touch, i, {1.f, 1.f}});
    rt.Step(1 / 60.f);
}

void BM_TouchesInOneFrame(benchmark::State& state) {
    Engine::Runtime rt;
    const int n = static_cast<int>(state.range(0));
    TarnBench::RunPaired(state, [&] { DownAndUp(rt, n); }, [&] { DownAndUp(rt, 1); });
}
BENCHMARK(BM_TouchesInOneFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
