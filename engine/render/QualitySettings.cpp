/*
 * Turns a quality tier into concrete limits and holds the one set the program reads through
 * Current. For only builds a set; nothing changes until SetCurrent stores it.
 */
#include "tarn/engine/render/QualitySettings.h"

#include <fmt/format.h>

namespace Engine {

namespace {
QualitySettings g_current;
}

QualitySettings QualitySettings::For(QualityTier tier) {
    QualitySettings s;
    s.tier = tier;
    switch (tier) {
        case QualityTier::Low:
            s.renderScale = 0.5f;
            s.maxPixelRatio = 1.f;
            s.msaaSamples = 0;
            s.particleBudget = 0.35f;
            s.sceneryDensity = 0.4f;
            break;
        case QualityTier::Medium:
            s.renderScale = 0.75f;
            s.maxPixelRatio = 1.5f;
            s.msaaSamples = 2;
            s.particleBudget = 0.65f;
            s.sceneryDensity = 0.7f;
            break;
        // High keeps the defaults of the struct's fields, which is also what Current gives before
        // the first SetCurrent.
        case QualityTier::High: break;
    }
    return s;
}

const QualitySettings& QualitySettings::Current() { return g_current; }
void QualitySettings::SetCurrent(const QualitySettings& settings) { g_current = settings; }

const char* QualitySettings::Name(QualityTier tier) {
    switch (tier) {
        case QualityTier::Low: return "low";
        case QualityTier::Medium: return "medium";
        case QualityTier::High: return "high";
    }
    return "high";
}

std::optional<QualityTier> QualitySettings::Parse(std::string_view name) {
    // Compares with the strings of Name, so case matters and an unknown name gives nullopt.
    for (QualityTier t : {QualityTier::Low, QualityTier::Medium, QualityTier::High})
        if (name == Name(t)) return t;
    return std::nullopt;
}

std::string QualitySettings::ToJson() const {
    // Doubled braces are fmt's escape for literal ones. The tier name needs no JSON escaping, as
    // Name gives plain words.
    return fmt::format(R"({{"tier":"{}","renderScale":{},"maxPixelRatio":{},"msaaSamples":{},"particleBudget":{},"sceneryDensity":{}}})",
                       Name(tier), renderScale, maxPixelRatio, msaaSamples, particleBudget, sceneryDensity);
}

}  // namespace Engine
