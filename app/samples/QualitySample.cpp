/*
 * Start builds a page of text from the last device measurement and the quality settings in force,
 * then lists what the three tiers set. The work is done once and there is no Update, so a tier
 * changed while the page is open does not show until the scene is started again. Only the summary
 * line is kept, for summary() to read back.
 */
#include "tarn/app/samples/QualitySample.h"

#include <fmt/format.h>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/QualitySettings.h"
#include "tarn/framework/devtools/DevicePerformanceChecker.h"

namespace Samples {

using Engine::QualitySettings;
using Engine::QualityTier;
using QV::DevicePerformanceChecker;

void QualitySample::Start() {
    SamplePage page("Device quality", "At first start (and after an update) a short scene is drawn and timed; the "
                                      "median frame picks a tier, kept in the preference store. --quality overrides it.",
                    Engine::FindObjectOfType<Engine::Camera>());
    const auto& last = DevicePerformanceChecker::Last();
    const QualitySettings& now = QualitySettings::Current();
    // A frame time of zero stands for no measurement, so it is put into words instead of being
    // shown as 0.0 ms. A measured 12.34 reads "12.3 ms a probe frame".
    std::string figure = last.frameMs > 0 ? fmt::format("{:.1f} ms a probe frame", last.frameMs) : "not measured";
    summary_ = page.Paragraph(fmt::format("Tier: {}  ({}, {})", QualitySettings::Name(now.tier), figure,
                                          last.source.empty() ? "default" : last.source),
                              50, 30);
    page.Paragraph(fmt::format("Frame budgets: high up to {:.0f} ms, medium up to {:.0f} ms, low above.",
                               DevicePerformanceChecker::HighMs, DevicePerformanceChecker::MediumMs),
                   60, 22)
        ->SetColor(SamplePage::Muted);
    // Settings are asked for by tier, so the rows describe tiers that are not in force as well.
    for (QualityTier t : {QualityTier::High, QualityTier::Medium, QualityTier::Low}) {
        const QualitySettings s = QualitySettings::For(t);
        // The particle budget and scenery density are fractions, shown as percentages: 0.5 becomes
        // "50 %".
        const std::string line = fmt::format(
            "{}: render scale {:.2f}, pixel ratio up to {:.1f}, MSAA {}x, particles {:.0f} %, scenery {:.0f} %",
            QualitySettings::Name(t), s.renderScale, s.maxPixelRatio, s.msaaSamples, s.particleBudget * 100,
            s.sceneryDensity * 100);
        // The tier in force is marked by wrapping its line in a colour tag; the other lines keep
        // the page's ink colour.
        page.Paragraph(t == now.tier ? Colored(line, SamplePage::Good) : line, 70, 24);
    }
    page.Paragraph("Try: tarn --quality low, or TARN_QUALITY_PROBE_EXTRA_MS=20 with a fresh --data-dir to act a "
                   "slow device. The browser page reads the same settings as Module.tarnQuality.",
                   110, 22)
        ->SetColor(SamplePage::Muted);
}

}  // namespace Samples
