// The level balance as the autoplay bot measures it, against the bands the level design note
// (content/LEVELS.md) states: each route's time for each of the ten stages, from a fresh save,
// the margin by which buying upgrades beats skipping them, the steps from stage to stage, and
// the note's table of measured play against what the bot measures now.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
    std::map<int, double> measuredAll, measuredNone;  // the note's measured times
    double margin = 0;  // skipping upgrades takes at least this many times as long
    double stepLow = 0, stepHigh = 0;  // seconds a stage adds over the one before, buying all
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
    const std::regex row(
        R"(\n\| (\d+) \|[^|\n]*\| (\d+:\d\d)–(\d+:\d\d) \| (\d+:\d\d)–(\d+:\d\d) \| (\d+:\d\d\.\d),[^|\n]*\| (\d+:\d\d\.\d),)");
    for (std::sregex_iterator it(note.begin(), note.end(), row), end; it != end; ++it) {
        const int stage = std::stoi((*it)[1]);
        bands.all[stage] = {Seconds((*it)[2]), Seconds((*it)[3])};
        bands.none[stage] = {Seconds((*it)[4]), Seconds((*it)[5])};
        bands.measuredAll[stage] = Seconds((*it)[6]);
        bands.measuredNone[stage] = Seconds((*it)[7]);
    }
    std::smatch m;
    if (std::regex_search(note, m, std::regex(R"(takes at least ([\d.]+) times as long)"))) bands.margin = std::stod(m[1]);
    if (std::regex_search(note, m, std::regex(R"(takes (\d+)–(\d+) s more than the one before)"))) {
        bands.stepLow = std::stod(m[1]);
        bands.stepHigh = std::stod(m[2]);
    }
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

// One route of the bot: a policy, and the seed of the random order.
struct Route {
    AutoplayPolicy policy = AutoplayPolicy::BuyAll;
    std::uint64_t seed = 1;
    std::string Name() const {
        std::string name = AutoplayPolicyName(policy);
        if (policy == AutoplayPolicy::Random) name += std::to_string(seed);
        return name;
    }
};

void PrintTo(const Route& route, std::ostream* os) { *os << route.Name(); }

std::vector<AutoplayStageReport> PlayTenStages(const Route& route, std::string& failure) {
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("tarn-balance-" + std::to_string(::getpid()) + "-" + route.Name());
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    std::vector<AutoplayStageReport> reports;
    {
        Engine::RuntimeOptions o;
        o.contentPath = TARN_BUILD_CONTENT_DIR;
        o.dataPath = dataDir.string();
        Engine::Runtime rt(o);
        InstallGame(rt);
        if (!rt.StartFirstScene("Boot")) failure = "the game did not start";
        AutoplaySettings settings;
        settings.policy = route.policy;
        settings.seed = route.seed;
        settings.stages = 10;
        auto bot = std::make_shared<AutoplayBot>(settings);
        Engine::Input::AddSource(bot);
        for (long frame = 0; failure.empty() && frame < 60L * 3600 && bot->outcome() == AutoplayBot::Outcome::Playing; ++frame)
            rt.Step(1.f / 60.f);
        if (failure.empty() && bot->outcome() != AutoplayBot::Outcome::Finished)
            failure = bot->diagnostic().empty() ? "the bot did not finish ten stages in an hour" : bot->diagnostic();
        reports = bot->reports();
    }
    std::filesystem::remove_all(dataDir);
    return reports;
}

class AutoplayBalance : public ::testing::TestWithParam<Route> {};

// Every route, buying all in its own order or skipping the upgrades, finishes each stage inside the
// note's band for that kind of route; the note's own route (all, none) takes the time its table says.
TEST_P(AutoplayBalance, EveryStageTakesATimeInsideTheNotesBand) {
    const NoteBands note = ReadNote();
    const Route route = GetParam();
    const bool skipping = route.policy == AutoplayPolicy::BuyNone;
    const auto& bands = skipping ? note.none : note.all;
    ASSERT_EQ(bands.size(), 10u);

    std::string failure;
    const std::vector<AutoplayStageReport> reports = PlayTenStages(route, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(reports.size(), 10u);
    for (const AutoplayStageReport& r : reports) {
        const Band& band = bands.at(r.stage);
        EXPECT_TRUE(r.seconds >= band.low && r.seconds <= band.high)
            << route.Name() << ": " << FormatAutoplayStage(r) << " is outside the band " << band.low << "-" << band.high
            << " s that content/LEVELS.md states";
    }
    if (route.policy == AutoplayPolicy::BuyAll || skipping) {
        const auto& measured = skipping ? note.measuredNone : note.measuredAll;
        for (const AutoplayStageReport& r : reports)
            EXPECT_NEAR(r.seconds, measured.at(r.stage), 0.5)
                << route.Name() << ": content/LEVELS.md's table of measured play is out of date for stage " << r.stage;
    }
    if (route.policy == AutoplayPolicy::BuyAll) {
        ASSERT_GT(note.stepHigh, note.stepLow) << "the note states how much longer each stage takes";
        for (std::size_t i = 1; i < reports.size(); ++i) {
            const double step = reports[i].seconds - reports[i - 1].seconds;
            EXPECT_TRUE(step >= note.stepLow && step <= note.stepHigh)
                << "stage " << reports[i].stage << " takes " << step << " s more than stage " << reports[i - 1].stage;
        }
    }
}

std::vector<Route> Routes() {
    std::vector<Route> routes;
    for (AutoplayPolicy p : BuyingAutoplayPolicies()) {
        if (p != AutoplayPolicy::Random) routes.push_back({p, 1});
        else
            for (std::uint64_t seed : {1, 2, 3, 4, 5}) routes.push_back({p, seed});
    }
    routes.push_back({AutoplayPolicy::BuyNone, 1});
    return routes;
}

INSTANTIATE_TEST_SUITE_P(Policies, AutoplayBalance, ::testing::ValuesIn(Routes()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
