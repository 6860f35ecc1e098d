/*
 * Runs TemplateCheck and a real build over the same JSON and requires the same verdict and the
 * same error text from both. SetUp fills a temporary content folder with shared templates, then
 * each table row writes one more file that the test loads, checks, steps a frame past and finally
 * builds. Components count their Awake calls in a file-level counter, and objects are counted
 * around the check, so anything the check leaves behind or wakes is noticed. The check has to come
 * before the build, because a build that succeeds does create objects and wake them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ContentTestUtil.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/SceneFile.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/content/TemplateCheck.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

// Outlives the fixture, so SetUp must reset it for every case; CBase::Awake raises it for both
// component types here.
int awakened = 0;

// Not registered under a name of its own. It serves as the type of a reference field that any
// derived component on the target object can satisfy.
class CBase : public Component {
protected:
    void Awake() override { ++awakened; }
};

class CPart : public CBase {
public:
    float mass = 1.f;
    template <class V>
    void VisitFields(V& v) { v("mass", mass); }
};

class CHolder : public CBase {
public:
    // A target with a CPart is enough, although the field asks for the base type. A target with
    // neither derived component fails, as the "Plain" object does in the table.
    Ref<CBase> base;
    Ref<Transform> tip;
    // Read from an array of paths, one for each element, and the object at each path needs a
    // CPart.
    std::vector<Ref<CPart>> parts;
    template <class V>
    void VisitFields(V& v) {
        v("base", base);
        v("tip", tip);
        v("parts", parts);
    }
};

// A template or scene file, and whether the check should pass it.
struct Case {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* file;  // templates/Case.json or scenes/Case.json
    const char* json;
    // Only a fragment of the message, which leaves out the temporary folder's path; the whole text
    // is compared between check and build instead.
    const char* inError;  // "" when it builds
};

class TemplateCheckTest : public ::testing::TestWithParam<Case> {
protected:
    // The catalog lists Templates/Case although its file is written only later, by the test body.
    // The component names are registered again for each case, so the registry has to accept a
    // repeat.
    void SetUp() override {
        auto& r = ComponentRegistry::Instance();
        r.Register<CPart>("CheckTest.Part");
        r.Register<CHolder>("CheckTest.Holder");
        content.Write("catalog/check.json", R"({
            "Templates/Part": "templates/Part.json",
            "Templates/PartAtRoot": "templates/PartAtRoot.json",
            "Templates/BadPart": "templates/BadPart.json",
            "Templates/BadLink": "templates/BadLink.json",
            "Templates/Case": "templates/Case.json"
        })");
        // Two children share the name Tip and only the second has an End. That makes "Tip/End"
        // fail for a search that settles on the first match, and succeed for one that tries the
        // others.
        content.Write("templates/Part.json", R"({"name": "Part", "components": [{"type": "CheckTest.Part"}],
                                                  "children": [{"name": "Tip"}, {"name": "Tip", "children": [{"name": "End"}]}]})");
        // The root is itself a placement, so the CPart found on "Outer" comes from Templates/Part.
        content.Write("templates/PartAtRoot.json", R"({"template": "Templates/Part", "name": "Outer"})");
        // Wrong field values do not stop a template from loading; they surface when it is checked
        // or built, which is why cases placing this one still pass the load assertions.
        content.Write("templates/BadPart.json", R"({"components": [{"type": "CheckTest.Part", "fields": {"mass": "x"}}]})");
        content.Write("templates/BadLink.json",
                      R"({"components": [{"type": "CheckTest.Holder", "fields": {"tip": "Nowhere"}}]})");
        RuntimeOptions options;
        options.contentPath = content.root();
        rt = std::make_unique<Runtime>(options);
        rt->StartFirstScene("Test");
        // Reset last, so that whatever happens while the runtime starts is not held against the
        // check.
        awakened = 0;
    }

    int ObjectCount() const { return static_cast<int>(rt->FindObjectsOfType<Transform>(true).size()); }

    // Declared before rt and therefore destroyed after it, so the content outlives the runtime
    // that was given its root.
    ContentTest::TempContent content;
    std::unique_ptr<Runtime> rt;
};

}  // namespace

// The check gives the verdict and the very message that building gives, and makes nothing that
// stays or wakes.
TEST_P(TemplateCheckTest, GivesTheVerdictAndMessageOfABuild) {
    const Case& c = GetParam();
    content.Write(c.file, c.json);
    const bool scene = std::string_view(c.file).starts_with("scenes/");
    std::shared_ptr<Template> t;
    std::shared_ptr<SceneFile> sceneFile;
    std::string loadError;
    if (scene) {
        nlohmann::json doc;
        // Scenes are read and parsed directly here, while templates go through the catalog and
        // Assets.
        ASSERT_TRUE(ReadJsonFile(content.Path(c.file), doc, loadError)) << loadError;
        sceneFile = SceneFile::Parse(doc, content.Path(c.file), loadError);
        ASSERT_TRUE(sceneFile) << loadError;
    } else {
        t = Assets::Load<Template>("Templates/Case", loadError);
        ASSERT_TRUE(t) << loadError;
    }

    const int before = ObjectCount();
    std::string checkError;
    bool checked;
    {
        // The inner block destroys the check before the objects are counted, so the count shows
        // what outlasts it.
        TemplateCheck check;
        checked = scene ? check.Check(*sceneFile, checkError) : check.Check(t, checkError);
        // A second look at the same template gives the same answer.
        std::string again;
        if (!scene) EXPECT_EQ(check.Check(t, again), checked);
        if (!scene) EXPECT_EQ(again, checkError);
    }
    EXPECT_EQ(ObjectCount(), before);
    // A wake that was put off until the next frame would happen in this step, so the counter is
    // read after it.
    rt->Step(1 / 60.f);
    EXPECT_EQ(awakened, 0);

    std::string buildError;
    bool built;
    if (scene) {
        // Holds back Awake until the block ends, when the scene's fields and references have been
        // set.
        Runtime::ConstructionScope construction;
        built = sceneFile->Build(buildError);
    } else {
        GameObject* out = nullptr;
        built = TryInstantiate(*t, nullptr, out, buildError);
    }
    EXPECT_EQ(checked, built) << checkError << "\n" << buildError;
    EXPECT_EQ(checkError, buildError);
    if (*c.inError) {
        EXPECT_FALSE(checked);
        EXPECT_NE(checkError.find(c.inError), std::string::npos) << checkError;
    } else {
        EXPECT_TRUE(checked) << checkError;
    }
}

// Fields are read before references are resolved, so a bad mass in a child is reported ahead of an
// earlier bad tip. A placed template resolves its own references first, so BadLink's fault comes
// before the outer "Nowhere". Name lookup does not backtrack: "P/Tip/End" stops at the first Tip,
// which has no End, and "A/Tip" stops at the first root A, which has no children.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateCheckTest,
    ::testing::Values(
        // References reach into placed templates under their overriding names, find a component by
        // a base type, and take the first child of a name.
        Case{"ReferencesIntoPlacedTemplates", "templates/Case.json", R"({
            "components": [{"type": "CheckTest.Holder", "fields": {"base": "Renamed", "tip": "./Renamed//Tip",
                                                                    "parts": ["Outer", "Renamed"]}}],
            "children": [{"template": "Templates/Part", "name": "Renamed"}, {"template": "Templates/PartAtRoot"}],
            "name": "Case"})",
             ""},
        Case{"PlacedNamesAreTheOverridingOnes", "templates/Case.json", R"({
            "components": [{"type": "CheckTest.Holder", "fields": {"tip": "Part/Tip"}}],
            "children": [{"template": "Templates/Part", "name": "Renamed"}]})",
             R"(missing field target "Part/Tip")"},
        Case{"FirstChildOfANameOnly", "templates/Case.json", R"({
            "components": [{"type": "CheckTest.Holder", "fields": {"tip": "P/Tip/End"}}],
            "children": [{"template": "Templates/Part", "name": "P"}]})",
             R"(missing field target "P/Tip/End")"},
        Case{"TargetWithoutTheType", "templates/Case.json", R"({
            "children": [{"name": "Plain"}],
            "components": [{"type": "CheckTest.Holder", "fields": {"base": "Plain"}}]})",
             "(the object there has no"},
        Case{"AFieldFaultLaterWinsOverAnEarlierReference", "templates/Case.json", R"({
            "components": [{"type": "CheckTest.Holder", "fields": {"tip": "Nowhere"}}],
            "children": [{"components": [{"type": "CheckTest.Part", "fields": {"mass": true}}]}]})",
             "children[0].components[0].fields.mass: expected a number"},
        Case{"TheFirstBadReferenceIsNamed", "templates/Case.json", R"({
            "components": [{"type": "CheckTest.Holder", "fields": {"tip": "First"}}],
            "children": [{"components": [{"type": "CheckTest.Holder", "fields": {"tip": "Second"}}]}]})",
             R"(missing field target "First")"},
        Case{"AFaultInsideAPlacedTemplate", "templates/Case.json",
             R"({"children": [{"name": "A"}, {"template": "Templates/BadPart"}, {"template": "Templates/BadPart"}]})",
             "children[1]: template \"Templates/BadPart\": "},
        Case{"ABadReferenceInsideAPlacedTemplateComesFirst", "templates/Case.json", R"({
            "components": [{"type": "CheckTest.Holder", "fields": {"tip": "Nowhere"}}],
            "children": [{"template": "Templates/BadLink"}]})",
             "children[0]: template \"Templates/BadLink\": "},
        Case{"ReferencesAcrossSceneRoots", "scenes/Case.json", R"({"roots": [
            {"name": "A", "components": [{"type": "CheckTest.Holder", "fields": {"base": "B", "tip": "B/Tip", "parts": ["C"]}}]},
            {"template": "Templates/Part", "name": "B"},
            {"template": "Templates/PartAtRoot", "name": "C"}]})",
             ""},
        Case{"ASceneLooksOnlyInTheFirstRootOfAName", "scenes/Case.json", R"({"roots": [
            {"name": "A", "components": [{"type": "CheckTest.Holder", "fields": {"tip": "A/Tip"}}]},
            {"template": "Templates/Part", "name": "A"}]})",
             R"(missing field target "A/Tip")"},
        Case{"ASceneFieldFault", "scenes/Case.json", R"({"roots": [
            {"name": "A", "components": [{"type": "CheckTest.Holder", "fields": {"tip": "Nowhere"}}]},
            {"template": "Templates/BadPart"}]})",
             "roots[1]: template \"Templates/BadPart\": "}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
