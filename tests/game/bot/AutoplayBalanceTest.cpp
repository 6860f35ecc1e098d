// The level balance as the autoplay bot measures it, against the bands the level design note
// (content/LEVELS.md) states: each policy's time for each of the ten stages, from a fresh save,
// and the margin by which buying upgrades beats skipping them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/bot/AutoplayBot.h"

using namespace Tarn;

namespace {

struct Band {
    double low = 0, high = 0;  // seconds
};
struct NoteBands {
    std::map<int, Band> all, none;
    double margin = 0;  // skipping upgrades takes at least this many times as long
};

double Seconds(const std::string& mmss) {
    const auto colon = mmss.find(':');
    return std::stod(mmss.substr(0, colon)) * 60 + std::stod(mmss.substr(colon + 1));
}

// The bands of the note's table of measured play: "| stage | ... | m:ss–m:ss | m:ss–m:ss | ...".
NoteBands ReadNote() {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/content/LEVELS.md");
    std::stringstream text;
    text << in.rdbuf();
    NoteBands bands;
    const std::string note = text.str();
    const std::regex row(R"(\n\| (\d+) \|[^|\n]*\| (\d+:\d\d)–(\d+:\d\d) \| (\d+:\d\d)–(\d+:\d\d) \|)");
    for (std::sregex_iterator it(note.begin(), note.end(), row), end; it != end; ++it) {
        const int stage = std::stoi((*it)[1]);
        bands.all[stage] = {Seconds((*it)[2]), Seconds((*it)[3])};
        bands.none[stage] = {Seconds((*it)[4]), Seconds((*it)[5])};
    }
    std::smatch m;
    if (std::regex_search(note, m, std::regex(R"(takes at least ([\d.]+) times as long)"))) bands.margin = std::stod(m[1]);
    return bands;
}

TEST(AutoplayBalanceNote, BandsKeepTheStatedMarginBetweenBuyingAndSkippingUpgrades) {
    const NoteBands bands = ReadNote();
    ASSERT_EQ(bands.all.size(), 10u) << "the note's table of measured play lists the ten stages";
    ASSERT_EQ(bands.none.size(), 10u);
    ASSERT_GT(bands.margin, 1.0) << "the note states how much faster buying upgrades is";
    for (const auto& [stage, all] : bands.all) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        EXPECT_LT(all.low, all.high);
        EXPECT_LT(bands.none.at(stage).low, bands.none.at(stage).high);
        // Stage 1 offers nothing to buy; from stage 2 on any two times inside the bands keep the margin.
        if (stage >= 2) EXPECT_GE(bands.none.at(stage).low, bands.margin * all.high);
    }
}

class AutoplayBalance : public ::testing::TestWithParam<AutoplayPolicy> {};

TEST_P(AutoplayBalance, EveryStageTakesATimeInsideTheNotesBand) {
    const NoteBands note = ReadNote();
    const auto& bands = GetParam() == AutoplayPolicy::BuyAll ? note.all : note.none;
    ASSERT_EQ(bands.size(), 10u);

    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("tarn-balance-" + std::to_string(::getpid()) + "-" + AutoplayPolicyName(GetParam()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    {
        Engine::RuntimeOptions o;
        o.contentPath = TARN_BUILD_CONTENT_DIR;
        o.dataPath = dataDir.string();
        Engine::Runtime rt(o);
        InstallGame(rt);
        ASSERT_TRUE(rt.StartFirstScene("Boot"));
        AutoplaySettings settings;
        settings.policy = GetParam();
        settings.stages = 10;
        auto bot = std::make_shared<AutoplayBot>(settings);
        Engine::Input::AddSource(bot);
        for (long frame = 0; frame < 60L * 3600 && bot->outcome() == AutoplayBot::Outcome::Playing; ++frame)
            rt.Step(1.f / 60.f);
        ASSERT_EQ(bot->outcome(), AutoplayBot::Outcome::Finished) << bot->diagnostic();
        ASSERT_EQ(bot->reports().size(), 10u);
        for (const AutoplayStageReport& r : bot->reports()) {
            const Band& band = bands.at(r.stage);
            EXPECT_TRUE(r.seconds >= band.low && r.seconds <= band.high)
                << FormatAutoplayStage(r) << " is outside the band " << band.low << "-" << band.high
                << " s that content/LEVELS.md states";
        }
    }
    std::filesystem::remove_all(dataDir);
}

INSTANTIATE_TEST_SUITE_P(Policies, AutoplayBalance, ::testing::Values(AutoplayPolicy::BuyAll, AutoplayPolicy::BuyNone),
                         [](const auto& info) { return std::string(AutoplayPolicyName(info.param)); });

}  // namespace
