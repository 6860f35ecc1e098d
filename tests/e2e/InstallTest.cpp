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
// The text goes to the shell as it is, and the commands below need one for cd, && and $(...).
Result Shell(const std::string& command) { return TestFs::RunCommand(command); }

// An output stream does not create folders, so the parent is made first. An existing file is
// replaced.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The steps build on each other: the install fills `prefix`, and the game, both builds of the
// example and both builds of the outside project use nothing else of ours. ASSERT guards the steps
// whose result a later one needs.
TEST(Install, TheInstalledGameRunsElsewhereAndAnotherProjectBuildsAgainstThePackage) {
    TestFs::TempDir temp;
    const std::string prefix = temp / "prefix";
    // TARN_BINARY_DIR is a string literal and joins its neighbours at compile time. --prefix
    // overrides the configured install folder, so the test writes nothing to the system.
    Result install = Shell("cmake --install " TARN_BINARY_DIR " --strip --prefix " + prefix);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/tarn/content/Sound/SE/bill.wav")) << "the generated sounds";
    EXPECT_TRUE(fs::is_regular_file(prefix + "/include/tarn/engine/core/Runtime.h"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/applications/tarn.desktop"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/icons/hicolor/512x512/apps/tarn.png"));
    for (const char* program : {"tarn", "tarn-bundle", "tarn-devserver", "tarn-ramp"}) {
        // The size is asked only after the file is known to exist, because file_size throws on a
        // missing one. The limit of 200 bytes rejects a page that is empty or holds little more
        // than a title.
        const std::string page = prefix + "/share/man/man1/" + program + ".1";
        EXPECT_TRUE(fs::is_regular_file(page) && fs::file_size(page) > 200) << page;
    }
    EXPECT_FALSE(fs::exists(prefix + "/share/tarn/content/LEVELS.md")) << "notes are not content";
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/doc/tarn/LEVELS.md"));

    // From another working folder, with nothing pointing at the source tree or the build.
    fs::create_directories(temp / "elsewhere");
    // The cd changes only the folder of the child shell. With the XDG variables unset, HOME alone
    // decides where the save goes, which the check for prefs.db relies on.
    Result run = Shell("cd " + (temp / "elsewhere") + " && env -u TARN_CONTENT_DIR -u XDG_DATA_HOME -u XDG_STATE_HOME " +
                       "-u XDG_CACHE_HOME HOME=" + (temp / "home") + " " + prefix + "/bin/tarn --headless --frames 60");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(temp / "home/.local/share/tarn/prefs.db")) << run.output;
    Result version = Shell(prefix + "/bin/tarn-bundle --version");
    EXPECT_EQ(version.exitCode, 0) << version.output;

    const std::string example = TARN_SOURCE_DIR "/examples/spinner";
    // CMAKE_PREFIX_PATH leads find_package to the fresh install.
    Result configure = Shell("cmake -S " + example + " -B " + (temp / "spinner") + " -G Ninja -DCMAKE_PREFIX_PATH=" +
                             prefix + " -DCMAKE_BUILD_TYPE=Release");
    ASSERT_EQ(configure.exitCode, 0) << configure.output;
    Result build = Shell("cmake --build " + (temp / "spinner"));
    ASSERT_EQ(build.exitCode, 0) << build.output;
    Result spin = Shell(temp / "spinner/spinner");
    EXPECT_EQ(spin.exitCode, 0) << spin.output;
    // The text shows that the linked engine really steps; a program that merely links and exits
    // with 0 would not be enough.
    EXPECT_NE(spin.output.find("angle after 60 frames: 90 degrees"), std::string::npos) << spin.output;

    // The same program from the pkg-config file alone (static libraries: --static --pure).
    const std::string pc = "PKG_CONFIG_PATH=$(dirname $(find " + prefix + " -name tarn.pc)) pkg-config";
    // The pkg-config file is searched for because the library folder differs between systems, such
    // as lib and lib64. The flags are first asked for on their own: inside the $(...) of the
    // compile command, the shell would pass over a failure of pkg-config.
    Result flags = Shell(pc + " --static --pure --cflags --libs tarn");
    ASSERT_EQ(flags.exitCode, 0) << flags.output;
    EXPECT_EQ(flags.output.find("-std="), std::string::npos) << "the language standard is the caller's: " << flags.output;
    // The space at the end limits the match to the folder itself, so -I/usr/include/SDL2 is
    // allowed.
    EXPECT_EQ(flags.output.find("-I/usr/include "), std::string::npos) << flags.output;
    // The package's flags come after main.cpp because a linker takes from a static library only
    // what the objects before it still need.
    Result built = Shell("c++ -std=c++20 " + example + "/main.cpp -o " + (temp / "spinner-pc") + " $(" + pc +
                         " --static --pure --cflags --libs tarn)");
    ASSERT_EQ(built.exitCode, 0) << built.output;
    Result spinPc = Shell(temp / "spinner-pc");
    EXPECT_EQ(spinPc.exitCode, 0) << spinPc.output;

    // An outside project with folders named like ours on its include path (-I.), built both ways:
    // our headers must still find each other, and find_package must leave its variables alone.
    const fs::path outside = temp / "outside";
    // Has the same path below its root as the engine's header, engine/core/Event.h. An engine
    // header that included its neighbour without the tarn/ prefix could get this file instead.
    WriteFile(outside / "engine/core/Event.h",
              "#pragma once\n// The outside project's own event, in a folder named like the engine's.\n"
              "namespace Mine { struct Event { int code = 7; }; }\n");
    // Uses both Event types in one source file. The 7 from the project's own event passes through
    // the engine's event into `heard`, so the program prints "heard 7" and returns 0; any other
    // value returns 1.
    WriteFile(outside / "main.cpp", R"(#include <cstdio>
#include "engine/core/Event.h"
#include "tarn/engine/core/Event.h"
#include "tarn/engine/core/Runtime.h"
int main() {
    Mine::Event mine;
    Engine::Event<int> ours;
    int heard = 0;
    ours.Add([&](int code) { heard = code; });
    Engine::Runtime rt;
    rt.StartFirstScene("Outside");
    for (int frame = 0; frame < 3; ++frame) rt.Step(1.f / 60.f);
    ours.Invoke(mine.code);
    std::printf("heard %d\n", heard);
    return heard == 7 ? 0 : 1;
}
)");
    // Takes the list of variables before and after find_package and reports each new name outside
    // the allowed ones. `before` is among those because it is set only after its own snapshot.
    // Four ordinary names get values first, to show that the package does not overwrite them.
    // SEND_ERROR lets CMake carry on and report further problems, yet the configure step still
    // fails.
    WriteFile(outside / "CMakeLists.txt", R"(cmake_minimum_required(VERSION 3.25)
project(Outside LANGUAGES CXX)
set(prefix "caller prefix")
set(module "caller module")
set(dep "caller dep")
set(ZLIB_LIBRARIES "caller zlib")
get_cmake_property(before VARIABLES)
find_package(Tarn 0.1 REQUIRED)
get_cmake_property(after VARIABLES)
foreach(v ${after})
  # Besides its own Tarn_*, only the settings a user may give stay (in the cache).
  if(NOT v IN_LIST before AND NOT v MATCHES "^(Tarn_.*|before|PKG_CONFIG_EXECUTABLE|PKG_CONFIG_ARGN|nlohmann_json_DIR)$")
    message(SEND_ERROR "find_package(Tarn) set ${v}")
  endif()
endforeach()
if(NOT prefix STREQUAL "caller prefix" OR NOT module STREQUAL "caller module" OR NOT dep STREQUAL "caller dep"
   OR NOT ZLIB_LIBRARIES STREQUAL "caller zlib")
  message(SEND_ERROR "find_package(Tarn) changed the caller's variables: ${prefix} ${module} ${dep} ${ZLIB_LIBRARIES}")
endif()
foreach(v SDL2_FOUND CURL_LIBRARIES ZLIB_FOUND PKG_CONFIG_FOUND)
  if(DEFINED ${v})
    message(SEND_ERROR "find_package(Tarn) defined ${v}")
  endif()
endforeach()
add_executable(outside main.cpp)
target_include_directories(outside PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(outside PRIVATE Tarn::Engine)
)");
    Result outConfigure = Shell("cmake -S " + outside.string() + " -B " + (temp / "outside-build") +
                                " -G Ninja -DCMAKE_PREFIX_PATH=" + prefix);
    ASSERT_EQ(outConfigure.exitCode, 0) << outConfigure.output;
    Result outBuild = Shell("cmake --build " + (temp / "outside-build"));
    ASSERT_EQ(outBuild.exitCode, 0) << outBuild.output;
    Result outRun = Shell(temp / "outside-build/outside");
    EXPECT_EQ(outRun.exitCode, 0) << outRun.output;
    EXPECT_NE(outRun.output.find("heard 7"), std::string::npos) << outRun.output;
    // With -I. ahead of the package's flags, the outside project's folder is searched first. This
    // is the harder order for the engine's headers, and it needs the cd because the dot means the
    // working folder.
    Result outPc = Shell("cd " + outside.string() + " && c++ -std=c++20 -I. main.cpp -o " + (temp / "outside-pc") +
                         " $(" + pc + " --static --pure --cflags --libs tarn)");
    ASSERT_EQ(outPc.exitCode, 0) << outPc.output;
    Result outPcRun = Shell(temp / "outside-pc");
    EXPECT_EQ(outPcRun.exitCode, 0) << outPcRun.output;
}

}  // namespace
