// The installed tree on its own: the game runs from it in another working folder, and a program of
// another project builds against the installed package (CMake and pkg-config).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tarn/tests/engine/platform/RunCommand.h"
#include "tarn/tests/engine/platform/TempDir.h"

namespace {

namespace fs = std::filesystem;

using Result = TestFs::CommandResult;
Result Shell(const std::string& command) { return TestFs::RunCommand(command); }

TEST(Install, TheInstalledGameRunsElsewhereAndAnotherProjectBuildsAgainstThePackage) {
    TestFs::TempDir temp;
    const std::string prefix = temp / "prefix";
    Result install = Shell("cmake --install " TARN_BINARY_DIR " --prefix " + prefix);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/tarn/content/Sound/SE/bill.wav")) << "the generated sounds";
    EXPECT_TRUE(fs::is_regular_file(prefix + "/include/tarn/engine/core/Runtime.h"));

    // From another working folder, with nothing pointing at the source tree or the build.
    fs::create_directories(temp / "elsewhere");
    Result run = Shell("cd " + (temp / "elsewhere") + " && env -u TARN_CONTENT_DIR -u XDG_DATA_HOME -u XDG_STATE_HOME " +
                       "-u XDG_CACHE_HOME HOME=" + (temp / "home") + " " + prefix + "/bin/tarn --headless --frames 60");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(temp / "home/.local/share/tarn/prefs.db")) << run.output;
    Result version = Shell(prefix + "/bin/tarn-bundle --version");
    EXPECT_EQ(version.exitCode, 0) << version.output;

    const std::string example = TARN_SOURCE_DIR "/examples/spinner";
    Result configure = Shell("cmake -S " + example + " -B " + (temp / "spinner") + " -G Ninja -DCMAKE_PREFIX_PATH=" +
                             prefix + " -DCMAKE_BUILD_TYPE=Release");
    ASSERT_EQ(configure.exitCode, 0) << configure.output;
    Result build = Shell("cmake --build " + (temp / "spinner"));
    ASSERT_EQ(build.exitCode, 0) << build.output;
    Result spin = Shell(temp / "spinner/spinner");
    EXPECT_EQ(spin.exitCode, 0) << spin.output;
    EXPECT_NE(spin.output.find("angle after 60 frames: 90 degrees"), std::string::npos) << spin.output;

    // The same program from the pkg-config file alone.
    const std::string pc = "PKG_CONFIG_PATH=$(dirname $(find " + prefix + " -name tarn.pc)) pkg-config";
    Result flags = Shell(pc + " --cflags --libs tarn");
    ASSERT_EQ(flags.exitCode, 0) << flags.output;
    Result built = Shell("c++ " + example + "/main.cpp -o " + (temp / "spinner-pc") + " $(" + pc + " --cflags --libs tarn)");
    ASSERT_EQ(built.exitCode, 0) << built.output;
    Result spinPc = Shell(temp / "spinner-pc");
    EXPECT_EQ(spinPc.exitCode, 0) << spinPc.output;
}

}  // namespace
