/*
 * Checks how the content folder is found: a folder named by the caller comes first, then one named
 * by the environment, then places worked out from the program's path. Each test builds a small
 * folder tree of its own and controls the environment variable, except the last, which looks at
 * the real build folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tarn/engine/content/ContentLocation.h"
#include "tarn/tests/engine/platform/EnvVar.h"
#include "tarn/tests/engine/platform/TempDir.h"

using Engine::ContentLocation;

namespace {

namespace fs = std::filesystem;

void MakeFolder(const std::string& p) { fs::create_directories(p); }
void MakeFile(const std::string& p) {
    fs::create_directories(fs::path(p).parent_path());
    // Writing an empty string leaves an empty file, closed at the end of the statement. Its
    // presence is all that counts.
    std::ofstream(p) << "";
}

TEST(ContentLocation, FoundBesideTheProgramOfAnInstallOrABuildFolder) {
    struct Case {
        const char* name;
        // Paths are relative to the temporary root, as are program and expected.
        std::vector<const char*> folders, files;
        const char* program;
        const char* expected;  // "" when none is found
    };
    // The fourth case has the same depth as the third but no CMakeCache.txt, so that file is what
    // marks a build folder. Most program files are never created: the search goes by the path
    // alone.
    const Case cases[] = {
        {"installed", {"usr/share/tarn/content"}, {"usr/bin/tarn"}, "usr/bin/tarn", "usr/share/tarn/content"},
        {"build folder, program one level down", {"build/share/tarn/content"}, {"build/CMakeCache.txt"},
         "build/app/tarn", "build/share/tarn/content"},
        {"build folder, program two levels down", {"build/share/tarn/content"}, {"build/CMakeCache.txt"},
         "build/tools/tarn-devserver/tarn-devserver", "build/share/tarn/content"},
        {"share folder of a folder that is no build folder is not taken",
         {"opt/share/tarn/content"}, {}, "opt/tools/x/x", ""},
        {"nothing", {}, {}, "bin/tarn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFs::TempDir root;
        // With null the environment names no folder, so only the program's place can decide the
        // result.
        TestFs::EnvVar env(ContentLocation::Environment, nullptr);
        for (const char* f : c.folders) MakeFolder(root / f);
        for (const char* f : c.files) MakeFile(root / f);
        std::string error;
        std::string found = ContentLocation::Find("", root / c.program, error);
        if (*c.expected) {
            EXPECT_EQ(found, root / c.expected) << error;
        } else {
            EXPECT_EQ(found, "");
            // The message has to tell the user which option names the folder.
            EXPECT_NE(error.find("--content"), std::string::npos) << error;
        }
    }
}

TEST(ContentLocation, TheNamedFolderComesFirstThenTheEnvironment) {
    TestFs::TempDir root;
    MakeFolder(root / "usr/share/tarn/content");
    MakeFolder(root / "given");
    MakeFolder(root / "from-env");
    const std::string program = root / "usr/bin/tarn";
    std::string error;
    {
        TestFs::EnvVar env(ContentLocation::Environment, (root / "from-env").c_str());
        // All three candidates exist at this point, so the results show the order of preference
        // and not just which folder was there.
        EXPECT_EQ(ContentLocation::Find(root / "given", program, error), root / "given");
        EXPECT_EQ(ContentLocation::Find("", program, error), root / "from-env");
    }
    {
        // A folder the user named that is missing is an error, not a reason to look elsewhere.
        TestFs::EnvVar env(ContentLocation::Environment, (root / "missing-env").c_str());
        // The installed folder beside the program exists and would be found if the search went on.
        EXPECT_EQ(ContentLocation::Find("", program, error), "");
        EXPECT_NE(error.find("missing-env"), std::string::npos) << error;
        EXPECT_EQ(ContentLocation::Find(root / "missing", program, error), "");
        EXPECT_NE(error.find("missing"), std::string::npos) << error;
    }
}

TEST(ContentLocation, ThisBuildsProgramsFindTheBuildsContentWithItsGeneratedSounds) {
    TestFs::EnvVar env(ContentLocation::Environment, nullptr);
    std::string error;
    // The macro is a string literal, so the compiler joins it with "/app/tarn". This is the case
    // of a program one level down in a build folder.
    std::string found = ContentLocation::Find("", TARN_BINARY_DIR "/app/tarn", error);
    ASSERT_EQ(found, TARN_BUILD_CONTENT_DIR) << error;
    EXPECT_TRUE(fs::is_regular_file(found + "/Resources/GameConfig.json"));
    EXPECT_TRUE(fs::is_regular_file(found + "/Sound/SE/bill.wav"));
    EXPECT_FALSE(fs::exists(TARN_SOURCE_DIR "/content/Sound")) << "the build writes nothing into the source tree";
}

}  // namespace
