#pragma once
#include <functional>
#include <optional>
#include <string>

#include "tarn/engine/render/QualitySettings.h"

namespace Engine {
class Surface;
}

namespace QV {

// Picks the quality tier a device can afford. At first start (and again after an update, told by
// the build number) a short scripted scene is drawn for a few dozen frames and the median time a
// frame takes to step and draw decides the tier; the result is kept in the preference store so
// later starts only read it. A tier given by the user wins over any measurement.
class DevicePerformanceChecker {
public:
    struct Result {
        Engine::QualityTier tier = Engine::QualityTier::High;
        double frameMs = 0;     // median work time of a probe frame; 0 when nothing was measured
        std::string build;      // build number the measurement was made with
        std::string source;     // "measured", "stored", "override" or "default"
    };

    static constexpr const char* PrefsKey = "QV.DevicePerformance";
    // Fewer in the browser: there every frame waits for the drawing, before the first frame shows.
#ifdef __EMSCRIPTEN__
    static constexpr int WarmupFrames = 2;
    static constexpr int MeasuredFrames = 9;
#else
    static constexpr int WarmupFrames = 4;
    static constexpr int MeasuredFrames = 24;
#endif
    // Frame budgets of the probe scene: at most HighMs gives high, at most MediumMs medium.
    static constexpr double HighMs = 8.0;
    static constexpr double MediumMs = 16.0;

    static Engine::QualityTier TierFor(double frameMs);

    // The start-up rule: `override` wins; else the stored result when it was measured with
    // `build`; else `measure` runs (when given) and its result is stored; else the default tier.
    // Applies the result to Engine::QualitySettings and returns it.
    static Result Decide(std::optional<Engine::QualityTier> override, const std::string& build,
                         const std::function<double()>& measure);

    // Draws the probe scene on `surface` in a runtime of its own (detached again afterwards) and
    // returns the median milliseconds of a frame's step and draw.
    static double MeasureProbe(Engine::Surface& surface);

    static std::optional<Result> Stored();
    static void Store(const Result& result);
    // What Decide chose last (for the debug menu and the samples).
    static const Result& Last();

    // Test hook: every probe frame counts this many milliseconds more, as on a slower device
    // (also from $TARN_QUALITY_PROBE_EXTRA_MS).
    static double addedMillisecondsPerFrame;
};

}  // namespace QV
