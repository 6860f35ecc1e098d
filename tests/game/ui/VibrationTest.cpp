/*
 * Checks the vibration table: the number each type has on the two platforms, the milliseconds that
 * reach the haptics handler, and the single debug line a vibration logs. The first test asks the
 * table directly. The other two create a runtime, hook in a handler or a log sink before calling
 * Vibrate, and compare what was captured.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/audio/Haptics.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/services/Vibration.h"

using namespace Tarn;

TEST(Vibration, ValuesPerPlatform) {
    struct Case {
        int type;
        int android;
        int ios;
    };
    // The last two rows expect 0 on both platforms: a number without an entry of its own means no
    // vibration.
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
    // The type made from 9 still reaches the handler, with 0 ms; the call is passed on, not
    // dropped.
    EXPECT_EQ(calls, (std::vector<int>{10, 250, 0}));
}

// Every paid item vibrates, so the log keeps it for debugging only.
TEST(Vibration, EachVibrationLogsAtDebugLevel) {
    Engine::Runtime rt;
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view line) {
        if (line.find("Vibrate") != std::string_view::npos) lines.emplace_back(level, std::string(line));
    });
    Vibration::Vibrate(VibrationType::Short);
    // The sink holds a reference to `lines`, so it goes before the ASSERT below, which can leave
    // the test early.
    Engine::Log::RemoveSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Engine::LogLevel::Debug) << lines[0].second;
    EXPECT_EQ(lines[0].second, "Vibrate 10 ms");
}
