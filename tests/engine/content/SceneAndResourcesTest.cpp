/*
 * Loads scenes, resources and configuration assets from a temporary content folder into a real
 * Runtime. The fixture registers two component types, writes a catalog, a template and a scene
 * named Boot, then installs the folder as the runtime's content. Scene tests start Boot, load a
 * further scene where needed and step one frame before looking at the outcome. Resource tests go
 * through Resources::Load and ConfigAsset, checking what is shared, what is tried again and how
 * often a failure reaches the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ContentTestUtil.h"
#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Resources.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

// Counts its Awake calls, so a test can tell that a component built from a template is woken once
// and not again when references are filled in.
class SLoadingView : public Component {
public:
    int awakeCount = 0;

protected:
    void Awake() override { ++awakeCount; }
};

class SLoader : public Component {
public:
    bool shouldLoading = false;
    float loadingTime = 3.f;
    std::vector<int> loadingSceneList;
    Ref<SLoadingView> loadingView;
    // Records whether the reference was already filled when Awake ran. Looking at loadingView
    // after the load could not show that order.
    bool viewSetAtAwake = false;
    template <class V>
    void VisitFields(V& v) {
        v("shouldLoading", shouldLoading);
        v("loadingTime", loadingTime);
        v("loadingSceneList", loadingSceneList);
        v("loadingView", loadingView);
    }

protected:
    void Awake() override { viewSetAtAwake = static_cast<bool>(loadingView); }
};

// Each file the tests write sets just one of the two fields, so the other shows whether defaults
// survive loading.
struct GameConfig {
    float swipeSpeed = 1.f;
    std::string title = "untitled";
    template <class V>
    void VisitFields(V& v) {
        v("swipeSpeed", swipeSpeed);
        v("title", title);
    }
};

// A type of its own, with no file behind it. ConfigAsset keeps assets by type, since Set takes no
// name, so this one does not mix with GameConfig.
struct Absent {
    int value = 3;
    template <class V>
    void VisitFields(V& v) {
        v("value", value);
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is a single shared instance, so tests run in one process register the same
        // names again. This has to come before a scene that names these types is loaded.
        ComponentRegistry::Instance().Register<SLoadingView>("SceneTest.LoadingView");
        ComponentRegistry::Instance().Register<SLoader>("SceneTest.Loader");
        // The catalog ties the name used in scenes, "Templates/View", to a file path.
        content.Write("catalog/scene.json", R"({"Templates/View": "templates/View.json"})");
        content.Write("templates/View.json",
                      R"({"name": "LoadingView", "components": [{"type": "SceneTest.LoadingView"}]})");
        // Loader comes before the Canvas it refers to, so its reference can only be found once
        // both roots are built. The last part of "Canvas/LoadingView" is the name given inside the
        // template file.
        content.Write("scenes/Boot.json", R"({"roots": [
            {"name": "Loader", "components": [{"type": "SceneTest.Loader",
                "fields": {"shouldLoading": true, "loadingSceneList": [1, 2], "loadingView": "Canvas/LoadingView"}}]},
            {"name": "Canvas", "children": [{"template": "Templates/View"}]}
        ]})");
        RuntimeOptions options;
        options.contentPath = "/nonexistent";  // Install's root wins
        rt = std::make_unique<Runtime>(options);
        Content::Install(*rt, content.root());
    }

    // Declared before rt, so it is destroyed after it: the runtime is gone before the temporary
    // folder's owner is.
    ContentTest::TempContent content;
    std::unique_ptr<Runtime> rt;
};

}  // namespace

TEST_F(SceneTest, SceneFileBuildsRootsWithReferencesAcrossRoots) {
    ASSERT_TRUE(rt->StartFirstScene("Boot"));
    Scene* scene = SceneManager::GetActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "Boot");
    ASSERT_EQ(scene->rootCount(), 2);
    auto* loader = rt->FindObjectOfType<SLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->shouldLoading);
    // The scene file does not give loadingTime, so this is the component's own default.
    EXPECT_EQ(loader->loadingTime, 3.f);
    EXPECT_EQ(loader->loadingSceneList, (std::vector<int>{1, 2}));
    // The path in the file names an object; the field's type selects the component on it.
    EXPECT_EQ(loader->loadingView.Get(), rt->FindObjectOfType<SLoadingView>());
    EXPECT_TRUE(loader->viewSetAtAwake);
    EXPECT_EQ(loader->loadingView->awakeCount, 1);
    EXPECT_EQ(Content::Root(), content.root());
}

TEST_F(SceneTest, SceneFileIsParsedOnceAndReloadsFromTheParsedForm) {
    ASSERT_TRUE(rt->StartFirstScene("Boot"));
    // With the file gone, the second load can only succeed from what was kept in memory.
    std::filesystem::remove(content.Path("scenes/Boot.json"));
    SceneManager::LoadScene("Boot");
    rt->Step(1 / 60.f);
    ASSERT_NE(SceneManager::GetSceneByName("Boot"), nullptr);
    // One loader, not two: the default load mode replaces the old Boot instead of adding to it.
    EXPECT_EQ(rt->FindObjectsOfType<SLoader>().size(), 1u);
}

// name also becomes part of the test's name, so it has to keep to letters, digits and underscores.
struct BadScene {
    const char* name;
    const char* json;  // null: no file
    const char* expected;
};

// Takes the parameter through WithParamInterface because SceneTest is already a Test;
// TestWithParam would bring in that base a second time.
class SceneErrors : public SceneTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrors, FailedSceneLoadLogsOneLineAndLeavesNothing) {
    const BadScene& bad = GetParam();
    if (bad.json) content.Write("scenes/Broken.json", bad.json);
    ASSERT_TRUE(rt->StartFirstScene("Boot"));
    // Capture starts after Boot has loaded, so the count below covers the broken scene alone.
    ContentTest::LogCapture log;
    // Additive loading keeps Boot in place, which lets the counts at the end show whether the
    // failed scene left objects behind.
    auto op = SceneManager::LoadScene("Broken", LoadSceneMode::Additive);
    rt->Step(1 / 60.f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    ASSERT_EQ(log.errors.size(), 1u);
    std::string expected = content.root() + "/scenes/Broken.json: " + bad.expected;
    EXPECT_NE(log.errors[0].find(expected), std::string::npos) << log.errors[0] << "\nexpected: " << expected;
    EXPECT_EQ(SceneManager::GetSceneByName("Broken"), nullptr);
    // Only the Boot scene's objects remain.
    EXPECT_EQ(rt->FindObjectsOfType<SLoader>(true).size(), 1u);
    EXPECT_EQ(rt->FindObjectsOfType<SLoadingView>(true).size(), 1u);
    // Boot has three objects: Loader, Canvas and the LoadingView under it.
    EXPECT_EQ(rt->FindObjectsOfType<Transform>(true).size(), 3u);
}

// Several rows put valid parts ahead of the bad one, so there is something half built to clear
// away. In the first, two empty children and one good component precede "Foo", giving
// children[2].components[1]. The malformed row gives only the start of the parser's message.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::testing::Values(
        BadScene{"UnknownComponentType",
                 R"({"roots": [{"name": "A", "children": [{}, {}, {"components": [{"type": "SceneTest.LoadingView"}, {"type": "Foo"}]}]}]})",
                 R"(roots[0].children[2].components[1]: unknown component type "Foo")"},
        BadScene{"MissingFieldTarget",
                 R"({"roots": [{"name": "Canvas", "children": [{"template": "Templates/View"}]},
                               {"components": [{"type": "SceneTest.Loader", "fields": {"loadingView": "Canvas/Nope"}}]}]})",
                 R"(roots[1].components[0].fields.loadingView: missing field target "Canvas/Nope")"},
        BadScene{"WrongFieldType",
                 R"({"roots": [{"template": "Templates/View"}, {"components": [{"type": "SceneTest.Loader", "fields": {"loadingTime": "long"}}]}]})",
                 "roots[1].components[0].fields.loadingTime: expected a number"},
        BadScene{"MalformedJson", "{\"roots\": [", "parse error at line 1"},
        BadScene{"UnknownTopLevelKey", R"({"root": []})", "root: unknown key"},
        BadScene{"Missing", nullptr, "file not found"}),
    [](const ::testing::TestParamInfo<BadScene>& info) { return std::string(info.param.name); });

TEST_F(SceneTest, SceneNamesCannotLeaveTheScenesFolder) {
    // The file really exists where "../secret" leads from the scenes folder, so the load has to
    // fail because of the name and not for want of a file.
    content.Write("secret.json", R"({"roots": [{"name": "Secret"}]})");
    ASSERT_TRUE(rt->StartFirstScene("Boot"));
    ContentTest::LogCapture log;
    auto op = SceneManager::LoadScene("../secret", LoadSceneMode::Additive);
    rt->Step(1 / 60.f);
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(rt->Find("Secret"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(SceneTest, ResourcesLoadConfigurationAssetsAndTemplatesByName) {
    content.Write("Resources/GameConfig.json", R"({"swipeSpeed": 2.5})");
    // The name itself has dots, so ".json" has to be added to it; replacing what looks like an
    // extension would give "QV.Basic.json".
    content.Write("Resources/QV.Basic.Config.json", R"({"title": "framework"})");
    content.Write("Resources/PopupManager.json", R"({"name": "PopupManager", "children": [{"name": "Holder"}]})");
    auto config = Resources::Load<GameConfig>("GameConfig");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->swipeSpeed, 2.5f);
    EXPECT_EQ(config->title, "untitled");
    // Compares pointers: a second request for the same name and type gives the same object, not an
    // equal copy.
    EXPECT_EQ(config, Resources::Load<GameConfig>("GameConfig"));
    EXPECT_EQ(Resources::Load<GameConfig>("QV.Basic.Config")->title, "framework");

    // The type asked for decides how a file is read: this one, in the same folder as the
    // configurations, becomes a template to instantiate.
    auto popup = Resources::Load<Template>("PopupManager");
    ASSERT_TRUE(popup);
    rt->StartFirstScene("Boot");
    GameObject* go = Instantiate(popup);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->transform()->Find("Holder"), nullptr);
}

TEST_F(SceneTest, ResourcesMissingOrBadGiveNullAndOneErrorLine) {
    content.Write("Resources/Bad.json", R"({"swipeSpeed": "fast"})");
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {Case{"Absent", "Resources/Absent.json: file not found"},
                          Case{"Bad", "Resources/Bad.json: swipeSpeed: expected a number"},
                          Case{"../catalog/scene", "bad resource name: path \"../catalog/scene\" leaves its folder"}}) {
        // A new capture for each case starts the count at zero, so every failure has to log its
        // own single line.
        ContentTest::LogCapture log;
        EXPECT_EQ(Resources::Load<GameConfig>(c.name), nullptr) << c.name;
        ASSERT_EQ(log.errors.size(), 1u) << c.name;
        EXPECT_NE(log.errors[0].find(c.expected), std::string::npos) << log.errors[0];
        // Besides the path and the reason, the line has to quote the name as the caller gave it.
        EXPECT_NE(log.errors[0].find(std::string("\"") + c.name + "\""), std::string::npos) << log.errors[0];
    }
}

// Every user of a broken asset asks for it again; the reason is in the log once, not once per ask.
TEST_F(SceneTest, AResourceThatCannotBeLoadedIsReportedOnce) {
    content.Write("Resources/Bad.json", R"({"swipeSpeed": "fast"})");
    ContentTest::LogCapture log;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Resources::Load<GameConfig>("Bad"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
    std::string error;
    // This overload returns the reason to the caller. The count at the end of the test, still 1,
    // shows that it adds no line to the log either.
    EXPECT_EQ(Resources::Load<GameConfig>("Bad", error), nullptr);
    EXPECT_NE(error.find("swipeSpeed"), std::string::npos) << "the reason is still given to whoever asks";
    // Fixed on disk, it loads: failures are not kept.
    content.Write("Resources/Bad.json", R"({"swipeSpeed": 3})");
    ASSERT_NE(Resources::Load<GameConfig>("Bad"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(SceneTest, ConfigurationAssetsAreLoadedOncePerRuntimeAndSetOnesEndWithIt) {
    content.Write("Resources/GameConfig.json", R"({"swipeSpeed": 2.5})");
    GameConfig* loaded = ConfigAsset<GameConfig>::Get("GameConfig");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->swipeSpeed, 2.5f);
    EXPECT_EQ(ConfigAsset<GameConfig>::Get("GameConfig"), loaded);

    // A missing asset: null (tried again next time), or the defaults where the caller asks for them.
    {
        ContentTest::LogCapture log;
        EXPECT_EQ(ConfigAsset<Absent>::Get("Absent"), nullptr);
        // Asking for defaults stores the object it makes, so the plain Get that follows returns
        // that same object instead of null.
        Absent* defaults = ConfigAsset<Absent>::Get("Absent", MissingAsset::Defaults);
        ASSERT_TRUE(defaults);
        EXPECT_EQ(defaults->value, 3);
        EXPECT_EQ(ConfigAsset<Absent>::Get("Absent"), defaults);
        EXPECT_EQ(log.errors.size(), 1u) << "the same missing file is reported once per runtime";
    }
    auto set = std::make_shared<GameConfig>();
    set->title = "set in code";
    // Takes the place of the asset already loaded from the file; from here Get ignores the file
    // until the set one is cleared.
    ConfigAsset<GameConfig>::Set(set);
    EXPECT_EQ(ConfigAsset<GameConfig>::Get("GameConfig"), set.get());
    {
        // While it lives, this runtime is the one ConfigAsset works with, and it starts with no
        // assets, so Get reads the file even though the outer runtime has one set.
        Runtime inner;
        Content::Install(inner, content.root());
        GameConfig* own = ConfigAsset<GameConfig>::Get("GameConfig");
        ASSERT_TRUE(own);
        EXPECT_NE(own, set.get()) << "a runtime inside another reads its own";
        EXPECT_EQ(own->swipeSpeed, 2.5f);
        // Clears only the inner runtime's asset; the check after the block would fail if it
        // reached the outer one.
        ConfigAsset<GameConfig>::Set(nullptr);
    }
    EXPECT_EQ(ConfigAsset<GameConfig>::Get("GameConfig"), set.get()) << "the outer runtime keeps the one it was given";
    ConfigAsset<GameConfig>::Set(nullptr);
    // The file gives only swipeSpeed, so the default title shows that the object set in code is no
    // longer used.
    EXPECT_EQ(ConfigAsset<GameConfig>::Get("GameConfig")->title, "untitled") << "cleared: read from the file again";
    rt.reset();
    EXPECT_EQ(ConfigAsset<GameConfig>::Get("GameConfig"), nullptr) << "no runtime, no asset";
}
