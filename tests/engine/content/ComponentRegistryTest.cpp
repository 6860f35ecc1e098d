/*
 * Checks that components can be built from a type name and JSON fields, that the fields can be
 * read back, and that a failed creation leaves no component behind. Registrations go into one
 * instance shared by these tests, so each test registers the types it needs and repeating that
 * must do no harm.
 */
#include <gtest/gtest.h>

#include "ContentTestUtil.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

class Mover : public Component {
public:
    float speed = 1.f;
    std::vector<int> path;
    // Copied from speed in Awake. A value of -1 would mean Awake has not run, and 1 that it ran
    // before the fields were set; the test wants 4.5.
    float speedAtAwake = -1.f;
    template <class V>
    void VisitFields(V& v) {
        v("speed", speed);
        v("path", path);
    }

protected:
    void Awake() override { speedAtAwake = speed; }
};

class Marker : public Component {};
// Serves only to claim the name that Marker already has.
class OtherMarker : public Component {};

void RegisterTestTypes() {
    auto& r = ComponentRegistry::Instance();
    r.Register<Mover>("RegistryTest.Mover");
    r.Register<Marker>("RegistryTest.Marker");
}

}  // namespace

TEST(ComponentRegistry, CreatesByNameWithFieldsSetBeforeAwake) {
    RegisterTestTypes();
    Runtime rt;
    auto* go = GameObject::Create("A");
    std::string error;
    Component* c = ComponentRegistry::Instance().Create(*go, "RegistryTest.Mover", {{"speed", 4.5}, {"path", {1, 2}}}, error);
    ASSERT_NE(c, nullptr) << error;
    auto* mover = dynamic_cast<Mover*>(c);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->speed, 4.5f);
    EXPECT_EQ(mover->speedAtAwake, 4.5f);
    EXPECT_TRUE(mover->isActiveAndEnabled());

    // The same registry writes the fields back, and applies changes to a live component.
    EXPECT_EQ(ComponentRegistry::Instance().FieldsToJson(*mover), (nlohmann::json{{"speed", 4.5}, {"path", {1, 2}}}));
    ASSERT_TRUE(ComponentRegistry::Instance().ApplyFields(*mover, {{"speed", 2}}, error)) << error;
    EXPECT_EQ(mover->speed, 2.f);

    // A component without fields has none to set.
    EXPECT_NE(ComponentRegistry::Instance().Create(*go, "RegistryTest.Marker", nullptr, error), nullptr) << error;
    // Null means no fields and is accepted above; one unknown key is enough to refuse the
    // creation.
    EXPECT_EQ(ComponentRegistry::Instance().Create(*go, "RegistryTest.Marker", {{"x", 1}}, error), nullptr);
    EXPECT_EQ(error, "x: unknown field (this component has no fields)");
}

TEST(ComponentRegistry, FailedCreationLeavesNothingOnTheObject) {
    RegisterTestTypes();
    Runtime rt;
    auto* go = GameObject::Create("A");
    std::string error;
    EXPECT_EQ(ComponentRegistry::Instance().Create(*go, "Nope", nullptr, error), nullptr);
    EXPECT_EQ(error, "unknown component type \"Nope\"");
    // The type is known here and only the value is wrong, so this covers a failure in the fields
    // and not in the name lookup.
    EXPECT_EQ(ComponentRegistry::Instance().Create(*go, "RegistryTest.Mover", {{"speed", "fast"}}, error), nullptr);
    EXPECT_EQ(error, "speed: expected a number");
    EXPECT_EQ(go->GetComponent<Mover>(), nullptr);
    EXPECT_EQ(go->Components().size(), 1u);  // the Transform only
}

TEST(ComponentRegistry, RegisteringAgainIsHarmlessAndANameKeepsItsFirstType) {
    RegisterTestTypes();
    RegisterTestTypes();
    ContentTest::LogCapture log;
    ComponentRegistry::Instance().Register<OtherMarker>("RegistryTest.Marker");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("RegistryTest.Marker"), std::string::npos);
    auto* entry = ComponentRegistry::Instance().Find("RegistryTest.Marker");
    ASSERT_NE(entry, nullptr);
    // The conflicting call was logged and otherwise ignored, so the name still leads to Marker.
    EXPECT_EQ(entry->type, std::type_index(typeid(Marker)));
    EXPECT_EQ(ComponentRegistry::Instance().Find(std::type_index(typeid(Mover)))->name, "RegistryTest.Mover");
}
