/*
 * Checks how a device is put into a quality tier: drawing a probe gives a frame cost, the cost is
 * turned into a tier, and the result is stored per build and applied to the global
 * QualitySettings. The decision tests pass a lambda as the measurement, so they choose the figure
 * and can count how often it is asked for. The added frame time and the current settings are
 * static, so the fixture puts them back after each of its tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/QualitySettings.h"
#include "tarn/framework/devtools/DevicePerformanceChecker.h"

namespace {

using Checker = QV::DevicePerformanceChecker;
using Engine::QualitySettings;
using Engine::QualityTier;

class DevicePerformanceCheckerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Static, so a value left here would slow the probe of whichever test runs next in this
        // process.
        Checker::addedMillisecondsPerFrame = 0;
        QualitySettings::SetCurrent({});
    }
    Engine::Runtime rt;  // memory-only preference store
};

// The probe really draws; a device made slower by the test hook lands in a lower tier than the
// same device without it, and the figure grows by the added time.
TEST_F(DevicePerformanceCheckerTest, SlowFramesGiveALowerTier) {
    std::string error;
    auto surface = Engine::Graphics::OpenOffscreen(rt, {640, 360, 0}, error);
    ASSERT_TRUE(surface) << error;
    surface->Detach();
    const double fast = Checker::MeasureProbe(*surface);
    EXPECT_GT(fast, 0);
    // One millisecond over MediumMs, so the slow figure is past the Medium limit whatever the
    // plain probe costs.
    Checker::addedMillisecondsPerFrame = Checker::MediumMs + 1;
    const double slow = Checker::MeasureProbe(*surface);
    EXPECT_GE(slow, Checker::MediumMs + 1);
    EXPECT_EQ(Checker::TierFor(slow), QualityTier::Low);
    // The + 1 makes this "not higher than": on a machine whose plain probe is already Low, both
    // calls give Low and the check still holds.
    EXPECT_LT(static_cast<int>(Checker::TierFor(slow)), static_cast<int>(Checker::TierFor(fast)) + 1);

    auto decided = Checker::Decide(std::nullopt, "b1", [&] { return Checker::MeasureProbe(*surface); });
    EXPECT_EQ(decided.tier, QualityTier::Low);
    EXPECT_EQ(decided.source, "measured");
    EXPECT_EQ(QualitySettings::Current().tier, QualityTier::Low);
    EXPECT_LT(QualitySettings::Current().particleBudget, 1.f);
}

TEST_F(DevicePerformanceCheckerTest, MeasuresOncePerBuildAndTheOverrideWins) {
    // Counts real measurements, which tells a fresh figure from a stored one. 30 ms is a Low
    // figure.
    int measured = 0;
    auto slowDevice = [&] {
        ++measured;
        return 30.0;
    };
    auto first = Checker::Decide(std::nullopt, "b1", slowDevice);
    EXPECT_EQ(first.tier, QualityTier::Low);
    EXPECT_EQ(measured, 1);
    ASSERT_TRUE(Checker::Stored());
    EXPECT_EQ(Checker::Stored()->build, "b1");

    // Later starts of the same build read the stored result.
    auto again = Checker::Decide(std::nullopt, "b1", slowDevice);
    EXPECT_EQ(again.source, "stored");
    EXPECT_EQ(again.tier, QualityTier::Low);
    EXPECT_EQ(measured, 1);

    // After an update the device is measured again.
    auto updated = Checker::Decide(std::nullopt, "b2", [&] {
        ++measured;
        return 5.0;
    });
    EXPECT_EQ(updated.tier, QualityTier::High);
    EXPECT_EQ(measured, 2);

    // --quality wins over the measurement, keeps the measured figure for the debug menu and
    // leaves the stored result alone.
    auto forced = Checker::Decide(QualityTier::Medium, "b2", slowDevice);
    EXPECT_EQ(forced.tier, QualityTier::Medium);
    EXPECT_EQ(forced.source, "override");
    EXPECT_DOUBLE_EQ(forced.frameMs, 5.0);
    EXPECT_EQ(measured, 2);
    EXPECT_EQ(Checker::Last().tier, QualityTier::Medium);
    EXPECT_EQ(QualitySettings::Current().msaaSamples, QualitySettings::For(QualityTier::Medium).msaaSamples);
    EXPECT_EQ(Checker::Stored()->tier, QualityTier::High);
}

TEST_F(DevicePerformanceCheckerTest, AnUnreadableStoredResultIsMeasuredAgain) {
    // Text that does not parse counts as no result: the measurement runs once, and its 12 ms, a
    // Medium figure, replaces the broken entry.
    Engine::PlayerPrefs::SetString(Checker::PrefsKey, "{not json");
    int measured = 0;
    Checker::Decide(std::nullopt, "b1", [&] {
        ++measured;
        return 12.0;
    });
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(Checker::Stored()->tier, QualityTier::Medium);
}

TEST(QualitySettingsTest, TiersNamesAndJson) {
    for (QualityTier t : {QualityTier::Low, QualityTier::Medium, QualityTier::High})
        EXPECT_EQ(QualitySettings::Parse(QualitySettings::Name(t)), t);
    EXPECT_FALSE(QualitySettings::Parse("ultra"));
    EXPECT_LT(QualitySettings::For(QualityTier::Low).maxPixelRatio, QualitySettings::For(QualityTier::High).maxPixelRatio);
    EXPECT_NE(QualitySettings::For(QualityTier::Medium).ToJson().find(R"("tier":"medium")"), std::string::npos);
}

}  // namespace
