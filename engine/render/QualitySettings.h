#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class QualityTier : int { Low = 0, Medium = 1, High = 2 };

// How much drawing the device can afford. One value for the whole program: the window's
// multisampling, the browser page's pixel ratio, each particle effect's share of its particles
// and the share of decorative scenery all read it. High (everything) until someone picks a tier,
// so tests and headless runs see the content as it is written.
struct QualitySettings {
    QualityTier tier = QualityTier::High;
    float renderScale = 1.f;     // share of the screen's pixels drawn (browser: of the device pixel ratio's)
    float maxPixelRatio = 3.f;   // browser: drawing-buffer pixels per CSS pixel at most
    int msaaSamples = 4;         // window multisampling on a GPU (software renderers stay at 0)
    float particleBudget = 1.f;  // share of each effect's particles
    float sceneryDensity = 1.f;  // share of the decorative props a stage plans

    static QualitySettings For(QualityTier tier);
    static const QualitySettings& Current();
    static void SetCurrent(const QualitySettings& settings);

    static const char* Name(QualityTier tier);  // "low", "medium", "high"
    static std::optional<QualityTier> Parse(std::string_view name);
    // {"tier":"medium","renderScale":...}: what the browser page reads.
    std::string ToJson() const;
};

}  // namespace Engine
