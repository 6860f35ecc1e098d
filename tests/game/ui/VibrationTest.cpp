#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/audio/Haptics.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/services/Vibration.h"

using namespace Tarn;

TEST(Vibration, ValuesPerPlatform) {
    struct Case {
        int type;
        int android;
        int ios;
    };
    const Case cases[] = {{0, 10, 1519}, {1, 50, 1102}, {2, 250, 1350}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        auto type = static_cast<VibrationType>(c.type);
        EXPECT_EQ(Vibration::GetVibrationValue(type, true), c.android) << c.type;
        EXPECT_EQ(Vibration::GetVibrationValue(type, false), c.ios) << c.type;
    }
}

TEST(Vibration, VibratesTheDeviceForTheTablesMilliseconds) {
    Engine::Runtime rt;
    std::vector<int> calls;
    Engine::Haptics::SetHandler([&](int ms) { calls.push_back(ms); });
    Vibration::Vibrate(VibrationType::Short);
    Vibration::Vibrate(VibrationType::Long);
    Vibration::Vibrate(static_cast<VibrationType>(9));
    EXPECT_EQ(calls, (std::vector<int>{10, 250, 0}));
}
