/*
 * Checks asset loading straight from the resources folder, without bundles, and the form of the
 * manifest URL. The fixture writes two small JSON files, starts a runtime on that folder and
 * selects LoadType::ResourcesLoad, after which the static AssetLoader calls go to
 * AssetLoaderFromResources. Loads are asynchronous, so Run steps frames until one answers.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Content.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetLoaderFromResources.h"
#include "tarn/tests/framework/assets/AssetTestUtil.h"
#include "tarn/tests/framework/assets/LoaderTestUtil.h"

using namespace QV::AssetBundle;
using namespace AssetTest;
using Json = nlohmann::json;

namespace {

// Members are destroyed in reverse order, so the runtime is gone before the temporary folder it
// reads from.
struct ResourcesSource : ::testing::Test {
    TempFolder dir;
    std::unique_ptr<Engine::Runtime> rt;
    void SetUp() override {
        WriteText(dir.path / "content/Resources/ui/icon.json", R"({"who": "ui/icon"})");
        WriteText(dir.path / "content/Resources/a.p/b/c.json", R"({"who": "a.p/b/c"})");
        Engine::RuntimeOptions options;
        options.contentPath = dir / "content";
        rt = std::make_unique<Engine::Runtime>(options);
        Engine::Content::Install(*rt);
        DebugLogs();
        auto config = std::make_shared<AssetBundleConfig>();
        config->loadType = LoadType::ResourcesLoad;
        AssetBundleConfig::SetInstance(config);
    }
    // A load that answers with neither a value nor an error within the frame limit leaves both
    // fields unset, so tests check the one they expect.
    struct Result {
        std::shared_ptr<Json> value;
        bool failed = false;
    };
    Result Run(Engine::Observable<std::shared_ptr<Json>> load) {
        Result r;
        bool done = false;
        load.Subscribe([&](const std::shared_ptr<Json>& v) { r.value = v, done = true; }, [&](Engine::Error) { r.failed = done = true; });
        for (int i = 0; i < 50 && !done; ++i) rt->Step(1 / 60.f);
        return r;
    }
};

}  // namespace

TEST_F(ResourcesSource, LoadsByPathWithoutBundles) {
    bool initialized = false;
    AssetLoader::Initialize([&] { initialized = true; }, {});
    EXPECT_TRUE(initialized) << "nothing to fetch";
    EXPECT_NE(dynamic_cast<AssetLoaderFromResources*>(AssetLoader::CurrentLoader()), nullptr);

    // Bundle and asset name are joined to the path ui/icon; the form with one argument takes that
    // path directly.
    auto byAsset = Run(AssetLoader::LoadAsObservable<Json>("ui", "icon"));
    ASSERT_TRUE(byAsset.value);
    EXPECT_EQ((*byAsset.value)["who"], "ui/icon");
    auto main = Run(AssetLoader::LoadAsObservable<Json>("ui/icon"));
    ASSERT_TRUE(main.value);
    EXPECT_FALSE(AssetLoader::IsLoading());
    // With nothing to download, progress counts as complete even for an unknown name, yet no
    // bundle is reported as downloaded.
    EXPECT_EQ(AssetLoader::DownloadProgress("anything"), 1.f);
    EXPECT_FALSE(AssetLoader::IsAlreadyDownloaded("ui"));
}

TEST_F(ResourcesSource, AMissingResourceFailsAfterTheVariantSearch) {
    auto plain = Run(AssetLoader::LoadAsObservable<Json>("ui", "none"));
    EXPECT_TRUE(plain.failed);
    auto lines = AssetBundleLog::Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<color=red>Null: ui/none</color>"), 1);

    // For each variant the plain path is tried, then the suffix on each part in turn, and the
    // plain path once more at the end: 2 * (1 + 3) + 1 = 9 paths.
    EXPECT_EQ(AssetLoaderFromResources::VariantPaths("a/b/c", {"p", "q"}),
              (std::vector<std::string>{"a/b/c", "a.p/b/c", "a/b.p/c", "a/b/c.p", "a/b/c", "a.q/b/c", "a/b.q/c", "a/b/c.q",
                                        "a/b/c"}));
    AssetLoader::SetVariants({"p", "q"});
    // There is no plain a/b/c, so the second path, a.p/b/c, supplies the value.
    auto variant = Run(AssetLoader::LoadAsObservable<Json>("a/b/c"));
    ASSERT_TRUE(variant.value);
    EXPECT_EQ((*variant.value)["who"], "a.p/b/c");
    EXPECT_TRUE(Run(AssetLoader::LoadAsObservable<Json>("x/y/z")).failed);
    // Names that would leave the resources folder find nothing.
    EXPECT_TRUE(Run(AssetLoader::LoadAsObservable<Json>("../Resources/ui", "icon")).failed);
}

TEST(PlatformManifestUrl, EverySecondGetsAUrlOfItsOwn) {
    std::time_t t = 1700000000;
    const std::string a = OptimizedAssetLoaderBase::ManifestBundleUrl("http://h/Linux", t);
    // One second later the stamp must differ, so an HTTP cache holding the earlier URL cannot
    // answer for it. The stamp has a fixed length of 14 characters.
    const std::string b = OptimizedAssetLoaderBase::ManifestBundleUrl("http://h/Linux", t + 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.starts_with("http://h/Linux?t=")) << a;
    EXPECT_EQ(a.size(), std::string("http://h/Linux?t=").size() + 14);
}
