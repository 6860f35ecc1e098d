/*
 * Runs the bundle tool on a small content tree and reads its results back. Three ways in are
 * covered: calling Build directly, running the program through a shell, and calling Inspect on a
 * manifest written by hand. A build goes from the build file and the content configuration to
 * bundle files and a manifest, which the tests then open to compare names, dependencies, hashes
 * and sizes. The fixture writes a fresh tree for its tests, and BuildFile adds the build
 * description that differs between them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"
#include "tarn/tests/framework/assets/AssetTestUtil.h"
#include "tarn/tools/tarn-bundle/BundleBuild.h"

using namespace AssetTest;
using QV::AssetBundle::CustomAssetBundleManifest;

namespace {

// A small content tree: "base" holds an image and a palette, "level" names them by path and by
// catalogue address.
struct ToolFixture : ::testing::Test {
    // Has to stay declared before content, whose initializer uses it.
    TempFolder dir;
    std::string content = dir / "content";
    void SetUp() override {
        // The folder name, version and manifest extension set here decide the output path:
        // out/AB/7/Linux with a manifest ending in .bin.
        WriteText(dir.path / "content/Resources/QV.AssetBundle.Config.json",
                  R"({"assetBundleFolderName": "AB", "defaultAssetVersion": "7", "customManifestExtension": ".bin"})");
        // Gives the palette a catalogue address that differs from its path, so Other.json can
        // refer to it in a second way.
        WriteText(dir.path / "content/catalog/art.json", R"({"Art/Palette": "art/base/Palette.json"})");
        WriteText(dir.path / "content/art/base/icon.png", "not really a png");
        WriteText(dir.path / "content/art/base/Palette.json", R"({"primary": "#ff8800"})");
        WriteText(dir.path / "content/art/level/Level.json", R"({"icon": "art/base/icon.png"})");
        WriteText(dir.path / "content/art/other/Other.json", R"({"palette": ["Art/Palette"]})");
    }
    // Overwrites the same build file at each call, so a test that builds several times uses the
    // latest body.
    std::string BuildFile(const std::string& body) {
        WriteText(dir.path / "content/bundles/bundles.json", body);
        return dir / "content/bundles/bundles.json";
    }
};

// No dependencies are written here, so the tool has to find them in the JSON files. "Level" has a
// capital letter to show that names come out in lower case.
const char* kTwo = R"({"bundles": [
    {"name": "Level", "sources": [{"folder": "art/level"}]},
    {"name": "base", "sources": [{"folder": "art/base"}], "byPlatform": true},
    {"name": "other", "sources": [{"folder": "art/other"}]}
]})";

}  // namespace

TEST_F(ToolFixture, BuildsBundlesWithFoundDependenciesIntoTheConfiguredFolder) {
    TarnBundle::BuildResult result;
    std::string error;
    ASSERT_TRUE(TarnBundle::Build(BuildFile(kTwo), dir / "out", result, error)) << error;
    EXPECT_EQ(result.folder, dir / "out/AB/7/Linux");
    EXPECT_EQ(result.manifest, dir / "out/AB/7/Linux/CustomLinuxManifest.bin");

    CustomAssetBundleManifest m(ReadBytes(result.manifest));
    // The manifest keeps the order of the build file, not an alphabetical one.
    EXPECT_EQ(m.GetAllAssetBundles(), (std::vector<std::string>{"level", "base", "other"}));
    EXPECT_EQ(m.GetDirectDependencies("level"), (std::vector<std::string>{"base"})) << "found by content path";
    EXPECT_EQ(m.GetDirectDependencies("other"), (std::vector<std::string>{"base"})) << "found by catalogue address";
    EXPECT_TRUE(m.GetAssetBundleByPlayformFlag("base"));
    // The content hash is the bundle file's own hash, the key its downloads are cached under.
    Engine::Bytes base = ReadBytes(dir.path / "out/AB/7/Linux/base");
    EXPECT_EQ(m.GetAssetBundleHash("base"), Engine::Hash128::Compute(base));
    EXPECT_EQ(m.GetAssetBundleFileSize("base"), static_cast<std::int64_t>(base.size()));

    Engine::Runtime rt;
    auto bundle = Engine::AssetBundle::LoadFromMemory(base);
    ASSERT_TRUE(bundle);
    // Asset names lose folder and extension. "Palette" comes first because capitals sort before
    // small letters in byte order.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Palette", "icon"}));

    // Rebuilding unchanged content gives the same hashes; a changed file changes only its bundle.
    TarnBundle::BuildResult again;
    // Adds a key but leaves the reference to the palette, so the dependencies stay as they were
    // and just the bytes of "other" differ.
    WriteText(dir.path / "content/art/other/Other.json", R"({"palette": ["Art/Palette"], "x": 1})");
    ASSERT_TRUE(TarnBundle::Build(dir / "content/bundles/bundles.json", dir / "out", again, error)) << error;
    // Results follow the build file's order: 0 is level, 1 is base and 2 is other.
    EXPECT_EQ(again.bundles[0].hash, result.bundles[0].hash);
    EXPECT_EQ(again.bundles[1].hash, result.bundles[1].hash);
    EXPECT_NE(again.bundles[2].hash, result.bundles[2].hash);
}

TEST_F(ToolFixture, BadBuildFilesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        const char* body;
        const char* reason;
    };
    // Some cases depend on how names and references are read. "a" and "A" count as one name
    // because names are lowered. The cycle is half written and half found: base lists level, while
    // level reaches base through the icon path in Level.json.
    const Case cases[] = {
        {"unknown key", R"({"bundles": [], "bundle": []})", "unknown key \"bundle\""},
        {"no bundles", R"({})", "bundles"},
        {"leaves the content", R"({"bundles": [{"name": "x", "sources": [{"folder": "../../etc"}]}]})", "leaves its folder"},
        {"path as name", R"({"bundles": [{"name": "/abs", "sources": [{"folder": "art/base"}]}]})", "not a bundle name"},
        {"name with a dot step", R"({"bundles": [{"name": "a/./b", "sources": [{"folder": "art/base"}]}]})",
         "\"a/./b\" is not a bundle name (write it \"a/b\")"},
        {"empty name", R"({"bundles": [{"name": "", "sources": [{"folder": "art/base"}]}]})", "is not a bundle name (empty)"},
        {"twice", R"({"bundles": [{"name": "a", "sources": [{"folder": "art/base"}]}, {"name": "A", "sources": [{"folder": "art/level"}]}]})", "listed twice"},
        {"missing folder", R"({"bundles": [{"name": "a", "sources": [{"folder": "art/none"}]}]})", "is not a folder"},
        {"unknown kind", R"({"bundles": [{"name": "a", "sources": [{"folder": "art/base", "kind": "Mesh"}]}]})", "Mesh"},
        {"unlisted dependency", R"({"bundles": [{"name": "a", "sources": [{"folder": "art/base"}], "dependencies": ["b"]}]})", "not listed"},
        {"file in two bundles", R"({"bundles": [{"name": "a", "sources": [{"folder": "art/base"}]}, {"name": "b", "sources": [{"folder": "art/base"}]}]})", "two bundles"},
        {"cycle", R"({"bundles": [{"name": "level", "sources": [{"folder": "art/level"}]}, {"name": "base", "sources": [{"folder": "art/base"}], "dependencies": ["level"]}]})", "depend on each other"},
        {"version with a path", R"({"version": "../1", "bundles": []})", "plain folder name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that a message left by an earlier one cannot satisfy the
        // check.
        TarnBundle::BuildResult result;
        std::string error;
        EXPECT_FALSE(TarnBundle::Build(BuildFile(c.body), dir / "out", result, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(ToolFixture, CommandLineBuildsAndInspectPrintsOneLinePerBundle) {
    const std::string tool = TARN_BUNDLE_TOOL;
    auto build = RunCommand(tool + " build --config " + BuildFile(kTwo) + " --out " + (dir / "out") + " 2>&1");
    ASSERT_EQ(build.exitCode, 0) << build.out;

    CustomAssetBundleManifest m(ReadBytes(dir / "out/AB/7/Linux/CustomLinuxManifest.bin"));
    // Rebuilds the line that inspect should print, from the manifest's own values: name, hash,
    // size, platform flag as 1 or 0, then the dependencies, with "-" for none.
    auto line = [&](const std::string& name, const std::string& deps) {
        return name + " " + m.GetAssetBundleHash(name).ToString() + " " + std::to_string(m.GetAssetBundleFileSize(name)) +
               " " + (m.GetAssetBundleByPlayformFlag(name) ? "1" : "0") + " " + deps + "\n";
    };
    auto inspect = RunCommand(tool + " inspect " + (dir / "out/AB/7/Linux/CustomLinuxManifest.bin"));
    EXPECT_EQ(inspect.exitCode, 0);
    EXPECT_EQ(inspect.out, line("level", "base") + line("base", "-") + line("other", "base"));

    // The build file is plain JSON, so reading it as a compressed manifest has to fail.
    auto bad = RunCommand(tool + " inspect " + BuildFile(kTwo) + " 2>&1");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.out.find("not a gzip stream"), std::string::npos) << bad.out;
    // A search that may start no later than position 0 finds the text just at the very beginning,
    // so this tests for a prefix.
    EXPECT_EQ(bad.out.rfind("tarn-bundle: ", 0), 0u) << "errors carry the program's name: " << bad.out;
    auto missing = RunCommand(tool + " inspect " + (dir / "no-such-manifest") + " 2>&1");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out.rfind("tarn-bundle: cannot open ", 0), 0u) << missing.out;
    // The shell takes the redirection away, which leaves --config without its value. Such a wrong
    // command line ends with 2, where a file that cannot be opened ends with 1.
    EXPECT_EQ(RunCommand(tool + " build --config 2>&1").exitCode, 2);
}

TEST(BundleToolInspect, ListsSeveralDependenciesCommaSeparatedAndNamesAsStored) {
    TempFolder dir;
    // Inspect needs nothing but the manifest, so no bundle files exist for these entries.
    CustomAssetBundleManifest m;
    m.Add("c", {}, Engine::Hash128::Compute("c"), 3, false);
    m.Add("B", {}, Engine::Hash128::Compute("b"), 2, true);
    // The dependencies are neither sorted nor in lower case, and must be printed just as given:
    // "c,B".
    m.Add("a", {"c", "B"}, Engine::Hash128::Compute("a"), 1, false);
    m.Save(dir / "m");
    std::ostringstream out, err;
    ASSERT_EQ(TarnBundle::Inspect(dir / "m", out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "c " + Engine::Hash128::Compute("c").ToString() + " 3 0 -\n" +
                         "B " + Engine::Hash128::Compute("b").ToString() + " 2 1 -\n" +
                         "a " + Engine::Hash128::Compute("a").ToString() + " 1 0 c,B\n");
}
