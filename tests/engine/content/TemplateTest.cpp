/*
 * Loads template JSON through the asset catalog, instantiates it and examines the objects that
 * result. The fixture writes the catalog and a Robot template, while the Arena, Bad and Loop files
 * are written by the tests that need them, before they load them. Loading rejects faults in the
 * structure, such as unknown keys or component types; instantiating fills the fields, resolves the
 * references and only then lets components wake. The failure tests compare object counts from
 * before and after, because a failed build must leave nothing in the scene.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ContentTestUtil.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

class TBody : public Component {
public:
    // Keeps this default when the JSON gives no value. In Robot the root's body stays at 1 and
    // Torso's gets 3, which tells the two apart.
    float mass = 1.f;
    // The string is the key expected under "fields", so a misspelling such as "mas" is reported as
    // an unknown field.
    template <class V>
    void VisitFields(V& v) { v("mass", mass); }
};

// Covers the kinds of reference a field can hold: a component, a transform, a whole object and a
// list. Its Awake records whether the single references were already set.
class TArm : public Component {
public:
    Ref<TBody> body;
    Ref<Transform> hand;
    Ref<GameObject> owner;
    std::vector<Ref<TArm>> peers;
    // Has to be recorded during Awake; a look after Instantiate returns could not tell whether the
    // references were set before or after waking.
    bool refsSetAtAwake = false;
    int awakeCount = 0;
    template <class V>
    void VisitFields(V& v) {
        v("body", body);
        v("hand", hand);
        v("owner", owner);
        v("peers", peers);
    }

protected:
    void Awake() override {
        ++awakeCount;
        refsSetAtAwake = body && hand && owner;
    }
};

// Pairs an asset reference, written as a catalog address, with an object reference, written as a
// path inside the template.
class TSpawner : public Component {
public:
    std::shared_ptr<const Template> spawn;
    Ref<TArm> enemyArm;
    template <class V>
    void VisitFields(V& v) {
        v("spawn", spawn);
        v("enemyArm", enemyArm);
    }
};

class TemplateTest : public ::testing::Test {
protected:
    // Arena, Bad and Loop are in the catalog from the start but have no files yet, so a test must
    // write its file before loading that address.
    void SetUp() override {
        auto& r = ComponentRegistry::Instance();
        r.Register<TBody>("TemplateTest.Body");
        r.Register<TArm>("TemplateTest.Arm");
        r.Register<TSpawner>("TemplateTest.Spawner");
        content.Write("catalog/test.json", R"({
            "Templates/Robot": "templates/Robot.json",
            "Templates/Arena": "templates/Arena.json",
            "Templates/Bad": "templates/Bad.json",
            "Templates/Loop": "templates/Loop.json"
        })");
        // Both the root and Torso carry a body, so a reference to "Torso" has a wrong candidate to
        // avoid. Hand is inactive, and its arm uses "Torso" and "." although it sits two levels
        // down, which shows that paths start at the template's root and not at the object holding
        // the field.
        content.Write("templates/Robot.json", R"({
            "name": "Robot", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
            "tag": "Player", "layer": 5,
            "components": [
                {"type": "TemplateTest.Arm", "fields": {"body": "Torso", "hand": "Torso/Hand", "owner": "",
                                                        "peers": [".", "Torso/Hand"]}},
                {"type": "TemplateTest.Body", "enabled": false}
            ],
            "children": [
                {"name": "Torso", "components": [{"type": "TemplateTest.Body", "fields": {"mass": 3}}],
                 "children": [{"name": "Hand", "active": false,
                               "components": [{"type": "TemplateTest.Arm",
                                               "fields": {"body": "Torso", "hand": ".", "owner": "."}}]}]}
            ]
        })");
        RuntimeOptions options;
        options.contentPath = content.root();
        rt = std::make_unique<Runtime>(options);
        rt->StartFirstScene("Test");
    }

    // gtest's ASSERT macros need a function returning void, so this records the failure and still
    // hands the null to its caller.
    std::shared_ptr<Template> LoadTemplate(const std::string& address) {
        std::string error;
        auto t = Assets::Load<Template>(address, error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // Inactive objects are included, so a leftover copy would be counted even if it had never been
    // activated.
    int ObjectCount() const { return static_cast<int>(rt->FindObjectsOfType<Transform>(true).size()); }

    // Declared before rt so that it is destroyed after the runtime using its root path.
    ContentTest::TempContent content;
    std::unique_ptr<Runtime> rt;
};

}  // namespace

TEST_F(TemplateTest, InstantiateSetsPlacementFieldsAndInTemplateReferencesBeforeAwake) {
    auto robot = LoadTemplate("Templates/Robot");
    ASSERT_TRUE(robot);
    // Without a placement argument, the template's own position, rotation and scale apply.
    GameObject* go = Instantiate(*robot);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Name(), "Robot");
    EXPECT_EQ(go->tag(), "Player");
    EXPECT_EQ(go->layer(), 5);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
    // Compared as an angle with a tolerance, since going from degrees to a quaternion rounds.
    EXPECT_LT(Angle(go->transform()->localRotation(), Euler(0, 90, 0)), 1e-3f);
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));

    auto* arm = go->GetComponent<TArm>();
    ASSERT_NE(arm, nullptr);
    Transform* torso = go->transform()->Find("Torso");
    Transform* hand = go->transform()->Find("Torso/Hand");
    ASSERT_TRUE(torso && hand);
    // The root has a TBody as well, so the pointer and the mass of 3 together prove that the path
    // was followed to Torso.
    EXPECT_EQ(arm->body.Get(), torso->gameObject()->GetComponent<TBody>());
    EXPECT_EQ(arm->body->mass, 3.f);
    EXPECT_EQ(arm->hand.Get(), hand);
    EXPECT_EQ(arm->owner.Get(), go);
    ASSERT_EQ(arm->peers.size(), 2u);
    // The path "." leads to the root and so back to this very arm. The second peer is on the
    // inactive Hand, so inactive objects can be reference targets too.
    EXPECT_EQ(arm->peers[0].Get(), arm);
    EXPECT_EQ(arm->peers[1].Get(), hand->gameObject()->GetComponent<TArm>());
    EXPECT_TRUE(arm->refsSetAtAwake);
    EXPECT_EQ(arm->awakeCount, 1);

    // "enabled": false and "active": false hold; the inactive child has not woken.
    EXPECT_FALSE(go->GetComponents<TBody>().empty());
    // The lookup finds the component although it is disabled.
    EXPECT_FALSE(go->GetComponent<TBody>()->enabled());
    auto* handArm = hand->gameObject()->GetComponent<TArm>();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(handArm->awakeCount, 0);
    // Paths are relative to the template's root wherever the field sits.
    EXPECT_EQ(handArm->owner.Get(), go);
    // The field's path is ".", which gives the root's transform and not that of Hand, where the
    // arm sits.
    EXPECT_EQ(handArm->hand.Get(), go->transform());

    // Each copy is independent and refers to its own objects.
    GameObject* second = Instantiate(*robot, go->transform());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->transform()->parent(), go->transform());
    EXPECT_EQ(second->GetComponent<TArm>()->owner.Get(), second);
    EXPECT_NE(second->GetComponent<TArm>()->body.Get(), arm->body.Get());
}

TEST_F(TemplateTest, WorldPlacementAndTypedInstantiate) {
    auto robot = LoadTemplate("Templates/Robot");
    auto* parent = GameObject::Create("Parent");
    // The offset separates world from local placement. To stand at world (0, 5, 0) under a parent
    // at x = 10, the copy needs a local x of -10; a position taken as local would end up at x =
    // 10.
    parent->transform()->SetLocalPosition({10, 0, 0});
    GameObject* go = Instantiate(*robot, Vector3(0, 5, 0), Euler(0, 0, 0), parent->transform());
    ASSERT_NE(go, nullptr);
    EXPECT_NEAR(glm::distance(go->transform()->position(), Vector3(0, 5, 0)), 0.f, 1e-5f);

    // The typed form returns the component of that type found on the new root.
    TArm* arm = Instantiate<TArm>(robot);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->gameObject()->Name(), "Robot");

    ContentTest::LogCapture log;
    // Taken after the successful copies, so that only the failed call can change it. No frame is
    // stepped before the second count, so the rejected copy has to be gone by the time the call
    // returns.
    int before = ObjectCount();
    EXPECT_EQ(Instantiate<TSpawner>(robot), nullptr);  // the root has no spawner
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(ObjectCount(), before);
}

TEST_F(TemplateTest, NestedTemplatesWithOverridesAndReferencesIntoThem) {
    // The first child overrides name, position and the active flag, the second nothing, so one
    // shows what an override replaces and the other what the placed template supplies.
    content.Write("templates/Arena.json", R"({
        "name": "Arena",
        "components": [{"type": "TemplateTest.Spawner",
                        "fields": {"spawn": "Templates/Robot", "enemyArm": "Enemy/Torso/Hand"}}],
        "children": [
            {"template": "Templates/Robot", "name": "Enemy", "position": [0, 0, 9], "active": true},
            {"template": "Templates/Robot"}
        ]
    })");
    auto arena = LoadTemplate("Templates/Arena");
    ASSERT_TRUE(arena);
    GameObject* go = Instantiate(*arena);
    ASSERT_NE(go, nullptr);
    ASSERT_EQ(go->transform()->childCount(), 2);
    GameObject* enemy = go->transform()->GetChild(0)->gameObject();
    GameObject* plain = go->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(enemy->Name(), "Enemy");
    EXPECT_EQ(enemy->transform()->localPosition(), Vector3(0, 0, 9));
    EXPECT_EQ(enemy->transform()->localScale(), Vector3(2, 2, 2));  // not overridden
    EXPECT_EQ(plain->Name(), "Robot");
    EXPECT_EQ(plain->transform()->localPosition(), Vector3(1, 2, 3));

    // The placed copy's own references are relative to its own root.
    EXPECT_EQ(enemy->GetComponent<TArm>()->owner.Get(), enemy);
    // The outer template reaches into the placed one by path.
    auto* spawner = go->GetComponent<TSpawner>();
    // The path uses the overriding name "Enemy"; the second copy, still called Robot, is not a
    // match.
    EXPECT_EQ(spawner->enemyArm.Get(), enemy->transform()->Find("Torso/Hand")->gameObject()->GetComponent<TArm>());
    // An asset reference is loaded through the cache and written back as its address.
    EXPECT_EQ(spawner->spawn, Assets::Load<Template>("Templates/Robot"));
    // The transform passed in is the root for writing paths, which is why the arm comes back as
    // "Enemy/Torso/Hand", the same text that was read.
    EXPECT_EQ(ComponentRegistry::Instance().FieldsToJson(*spawner, {go->transform()}),
              (nlohmann::json{{"spawn", "Templates/Robot"}, {"enemyArm", "Enemy/Torso/Hand"}}));
}

// The cycle is caught while loading, before any object exists, and the message points to the
// placement that closes it.
TEST_F(TemplateTest, TemplateThatPlacesItselfFailsInsteadOfRecursing) {
    content.Write("templates/Loop.json", R"({"name": "L", "children": [{"template": "Templates/Loop"}]})");
    std::string error;
    EXPECT_EQ(Assets::Load<Template>("Templates/Loop", error), nullptr);
    EXPECT_NE(error.find("refers back to itself"), std::string::npos) << error;
    EXPECT_NE(error.find("children[0].template"), std::string::npos) << error;
}

struct BadTemplate {
    const char* name;
    const char* json;
    const char* expected;  // the error after "<file>: "
    // True for faults found while parsing, such as an unknown type, an unknown key or a placed
    // template that cannot be loaded. False for faults in field values and references, which
    // appear only on instantiation.
    bool failsAtLoad;
};

// TemplateTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TemplateErrors : public TemplateTest, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(TemplateErrors, OneClearErrorAndNothingHalfBuiltRemains) {
    const BadTemplate& bad = GetParam();
    content.Write("templates/Bad.json", bad.json);
    std::string file = content.root() + "/templates/Bad.json";
    int before = ObjectCount();

    // Must exist before the load, because in half of the stages tested here it is the load that
    // logs the error.
    ContentTest::LogCapture log;
    // This overload takes no error string, so the failure is reported through the log.
    auto t = Assets::Load<Template>("Templates/Bad");
    if (bad.failsAtLoad) {
        EXPECT_EQ(t, nullptr);
    } else {
        ASSERT_TRUE(t);
        EXPECT_EQ(Instantiate(*t), nullptr);
    }
    // Exactly one line, whichever stage fails: one fault must not be reported again by the layers
    // above it.
    ASSERT_EQ(log.errors.size(), 1u);
    const std::string& line = log.errors[0];
    std::string expected = file + ": " + bad.expected;
    EXPECT_NE(line.find(expected), std::string::npos) << line << "\nexpected to contain: " << expected;
    // Counted at once and again after a frame, so neither a leftover nor an object that turns up
    // late goes unnoticed.
    EXPECT_EQ(ObjectCount(), before);
    rt->Step(1 / 60.f);
    EXPECT_EQ(ObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemplateErrors,
    ::testing::Values(
        BadTemplate{"UnknownComponentType",
                    R"({"children": [{}, {}, {"components": [{"type": "TemplateTest.Body"}, {"type": "Foo"}]}]})",
                    R"(children[2].components[1]: unknown component type "Foo")", true},
        BadTemplate{"WrongFieldType",
                    R"({"children": [{"name": "Torso", "components": [{"type": "TemplateTest.Body", "fields": {"mass": "heavy"}}]}]})",
                    "children[0].components[0].fields.mass: expected a number", false},
        BadTemplate{"UnknownField",
                    R"({"components": [{"type": "TemplateTest.Body", "fields": {"mas": 2}}]})",
                    "components[0].fields.mas: unknown field", false},
        BadTemplate{"MissingFieldTarget",
                    R"({"children": [{"name": "Torso"}], "components": [{"type": "TemplateTest.Arm", "fields": {"hand": "Torso/Hand"}}]})",
                    R"(components[0].fields.hand: missing field target "Torso/Hand")", false},
        BadTemplate{"TargetLacksTheComponent",
                    R"({"children": [{"name": "Torso"}], "components": [{"type": "TemplateTest.Arm", "fields": {"body": "Torso"}}]})",
                    R"(components[0].fields.body: missing field target "Torso" (the object there has no TemplateTest.Body))", false},
        BadTemplate{"MissingPlacedTemplate", R"({"children": [{"template": "Templates/Nowhere"}]})",
                    R"(children[0].template: cannot load "Templates/Nowhere": no asset at address "Templates/Nowhere")", true},
        BadTemplate{"MalformedJson", "{\"name\": \"x\",\n \"children\": [}", "parse error at line 2", true},
        BadTemplate{"UnknownNodeKey", R"({"children": [{"nmae": "x"}]})", "children[0].nmae: unknown key", true},
        BadTemplate{"BadPosition", R"({"position": [1, 2]})", "position: expected an array of 3 numbers", true},
        BadTemplate{"ChildrenBesidePlacement", R"({"children": [{"template": "Templates/Robot", "children": []}]})",
                    "children[0].children: not allowed beside \"template\"", true},
        BadTemplate{"BadAssetReference",
                    R"({"components": [{"type": "TemplateTest.Spawner", "fields": {"spawn": "Templates/Nowhere"}}]})",
                    R"(components[0].fields.spawn: cannot load "Templates/Nowhere": no asset at address)", false}),
    [](const ::testing::TestParamInfo<BadTemplate>& info) { return std::string(info.param.name); });

// Each level adds its own file and position in front of the inner message, so the text leads from
// Arena's second child to the field in Bad. Arena itself loads, because a wrong field value is
// found only when building.
TEST_F(TemplateTest, FailureInsideAPlacedTemplateNamesBothFiles) {
    content.Write("templates/Bad.json", R"({"components": [{"type": "TemplateTest.Body", "fields": {"mass": []}}]})");
    content.Write("templates/Arena.json", R"({"children": [{"name": "A"}, {"template": "Templates/Bad"}]})");
    auto arena = LoadTemplate("Templates/Arena");
    ASSERT_TRUE(arena);
    GameObject* out = nullptr;
    std::string error;
    int before = ObjectCount();
    // This form returns the message to the caller, and on failure out stays null.
    EXPECT_FALSE(TryInstantiate(*arena, nullptr, out, error));
    EXPECT_EQ(error, content.root() + "/templates/Arena.json: children[1]: template \"Templates/Bad\": " +
                         content.root() + "/templates/Bad.json: components[0].fields.mass: expected a number");
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ObjectCount(), before);
}
