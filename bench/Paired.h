#pragma once
// A measured operation beside its baseline in the same benchmark: the two run in turn, in
// alternating order, so both meet the same allocator, cache and machine load, and the ratio of
// their mean times is reported as counters next to each mean.
#include <benchmark/benchmark.h>

#include <chrono>

namespace TarnBench {

// `perMeasured` and `perBaseline` divide each mean (work items per call) when the two do different
// amounts of work, so that the ratio compares cost per item (per collider, per object).
template <class Measured, class Baseline>
void RunPaired(benchmark::State& state, Measured&& measured, Baseline&& baseline, double perMeasured = 1, double perBaseline = 1) {
    using Clock = std::chrono::steady_clock;
    Clock::duration measuredTime{}, baselineTime{};
    bool measuredFirst = true;
    auto timed = [](auto& fn, Clock::duration& total) {
        const auto start = Clock::now();
        fn();
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        if (measuredFirst) {
            timed(measured, measuredTime);
            timed(baseline, baselineTime);
        } else {
            timed(baseline, baselineTime);
            timed(measured, measuredTime);
        }
        measuredFirst = !measuredFirst;
    }
    const double n = static_cast<double>(state.iterations());
    const double m = std::chrono::duration<double, std::micro>(measuredTime).count() / n / perMeasured;
    const double b = std::chrono::duration<double, std::micro>(baselineTime).count() / n / perBaseline;
    state.counters["us"] = m;
    state.counters["baseline_us"] = b;
    state.counters["ratio"] = b > 0 ? m / b : 0;
}

}  // namespace TarnBench
