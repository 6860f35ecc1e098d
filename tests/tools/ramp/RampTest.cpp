// The ramp generator against pictures made by a separate implementation of docs/ramp.md.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarn/tools/tarn-ramp/Ramp.h"

namespace {

namespace fs = std::filesystem;
// Built from the source folder known at compile time, so the tests do not depend on the folder
// they are started from.
const fs::path kFixtures = fs::path(TARN_SOURCE_DIR) / "tests/tools/ramp/fixtures";

// A missing file gives no bytes and is reported through the decoding check. That check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; the
// caller gets the image either way.
Engine::Image DecodeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Engine::Image image;
    EXPECT_TRUE(Engine::Image::Decode(bytes.data(), bytes.size(), image)) << file;
    return image;
}

// The sizes are asserted first because the loops run over the size of `want` and use the same
// coordinates in `got`. A failed ASSERT leaves this function only; the calling test goes on.
void ExpectSamePixels(const Engine::Image& got, const Engine::Image& want) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const Engine::Color32 a = got.At(x, y), b = want.At(x, y);
            // The channels are cast to int so that they print as numbers and not as characters.
            EXPECT_TRUE(a == b) << "pixel " << x << "," << y << ": " << int(a.r) << " " << int(a.g) << " " << int(a.b) << " "
                                << int(a.a) << " instead of " << int(b.r) << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
        }
}

TEST(Ramp, TheProgramWritesEachFixtureRampPixelForPixel) {
    // edge: linear with a hard edge at 0.5 and an alpha change; bands: vertical and stepped.
    for (const char* name : {"edge", "bands"}) {
        SCOPED_TRACE(name);
        // The process id and the fixture name keep test runs at the same time from writing over
        // each other's picture.
        const fs::path out = fs::temp_directory_path() / ("tarn-ramp-test-" + std::to_string(::getpid()) + "-" + name + ".png");
        const std::string cmd = std::string(TARN_RAMP_PATH) + " " + (kFixtures / (std::string(name) + ".json")).string() +
                                " --out " + out.string() + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // Decoded pixels are compared, not file bytes, so two PNG files that pack the same picture
        // differently still count as equal.
        ExpectSamePixels(DecodeFile(out), DecodeFile(kFixtures / (std::string(name) + ".png")));
        fs::remove(out);
    }
}

TEST(Ramp, TheContentRampsAreWhatTheirDescriptionsMake) {
    // Each content/ramps/NAME.json sits beside the NAME.png it makes; a changed description needs
    // its picture written again (the command is in docs/ramp.md).
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TARN_SOURCE_DIR) / "content/ramps")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        TarnRamp::RampSpec spec;
        std::string error;
        ASSERT_TRUE(TarnRamp::ReadSpec(entry.path().string(), spec, error)) << error;
        // Rendered in this process, without running the program. replace_extension changes the
        // path it is called on, so it works on a copy: NAME.json becomes NAME.png and the entry
        // keeps its own path.
        ExpectSamePixels(TarnRamp::Render(spec), DecodeFile(fs::path(entry.path()).replace_extension(".png")));
        ++checked;
    }
    // Without this, a folder holding no descriptions would pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(Ramp, ColoursOutsideTheStopsAndAtThemAreTheStopsOwn) {
    TarnRamp::RampSpec spec;
    // The stops leave both ends of the ramp open: 0 takes the red of the first stop and 1 the blue
    // of the last. At 0.5 the way between them is (0.5 - 0.25) / (0.75 - 0.25) = 0.5, so red has
    // fallen to half.
    spec.stops = {{0.25f, {1, 0, 0, 1}}, {0.75f, {0, 0, 1, 1}}};
    EXPECT_EQ(TarnRamp::Sample(spec, 0.f).r, 1.f);
    EXPECT_EQ(TarnRamp::Sample(spec, 1.f).b, 1.f);
    EXPECT_FLOAT_EQ(TarnRamp::Sample(spec, 0.5f).r, 0.5f);
    spec.stops = {{0.5f, {0, 1, 0, 1}}};  // a single stop fills the ramp
    EXPECT_EQ(Engine::Color32::From(TarnRamp::Sample(spec, 0.9f)), (Engine::Color32{0, 255, 0, 255}));
}

TEST(Ramp, BadInputIsRefusedWithTheFieldNamed) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"stops": []})", "at least one colour stop"},
        {R"({"stops": [{"position": 0.6, "color": "#fff"}]})", "color"},
        {R"({"stops": [{"position": 1.5, "color": "#ffffff"}]})", "stops[0].position"},
        {R"({"stops": [{"position": 0.6, "color": "#ffffff"}, {"position": 0.2, "color": "#000000"}]})", "stops[1].position"},
        {R"({"stops": [{"position": 0, "color": [2, 0, 0]}]})", "stops[0].color"},
        {R"({"width": 0, "stops": [{"position": 0, "color": "#000000"}]})", "width and height"},
        {R"({"direction": "diagonal", "stops": [{"position": 0, "color": "#000000"}]})", "direction"},
        {R"({"interpolation": "cubic", "stops": [{"position": 0, "color": "#000000"}]})", "interpolation"},
        {R"({"colour": [], "stops": [{"position": 0, "color": "#000000"}]})", "colour"},
        {R"({"stops": )", "ramp.json"},
    };
    // The process id goes into the folder name because the file itself must be called ramp.json:
    // the last case, with its JSON cut off, expects that name in the error.
    const fs::path file = fs::temp_directory_path() / ("tarn-ramp-bad-" + std::to_string(::getpid())) / "ramp.json";
    fs::create_directories(file.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // ReadSpec opens the file. Each case replaces the text of the one before.
        std::ofstream(file) << c.json;
        TarnRamp::RampSpec spec;
        std::string error;
        EXPECT_FALSE(TarnRamp::ReadSpec(file.string(), spec, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    fs::remove_all(file.parent_path());
}

}  // namespace
