// A gimmick kind added the way docs/adding-a-gimmick.md says: its type value, its controller, one
// registration and its content (gimmick table rows), and nothing else touched. The game's code
// that treats kinds differently (table checks, the buy list's heading, the stage's speed bonus,
// level-ups) must take it in from the registration alone.
#include <gtest/gtest.h>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/gimmicks/GimmickKinds.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/level/StageModel.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/tests/game/stage/ModelFixture.h"

using namespace Tarn;
using namespace ModelTest;

namespace {

// 1. The type value. In the game it is a new member of GimmickType; a test cannot add one, so it
//    takes a value no kind has.
constexpr GimmickType Fountain = static_cast<GimmickType>(50);

// 2. The controller: what the installation does on the stage.
class GimmickFountainController final : public GimmickControllerBase {
public:
    int splashes = 0;
    void Initialize(std::shared_ptr<GimmickModel> m) override {
        GimmickControllerBase::Initialize(std::move(m));
        OnLevelupAsObservable().Subscribe([this](GimmickType) { ++splashes; }).AddTo(BindingDisposable());
    }
};

class ExtraGimmickKind : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // 3. The one registration: its traits and its controller.
        GimmickKind traits;
        traits.label = "fountain";
        traits.buildHeading = "BUILD FOUNTAIN";
        traits.givesSpeedOffset = true;
        GimmickKinds::Add(GimmickKindOf<GimmickFountainController>(Fountain, "Fountain", "GimmickFountainController", traits));
    }
    void TearDown() override { GimmickKinds::Remove(static_cast<std::int32_t>(Fountain)); }

    // 4. Its content: rows in the gimmick table (two levels), beside a money gimmick.
    std::shared_ptr<GimmickMaster> table = GimmickTable({
        {.type = 2, .id = 1, .level = 0, .unlockStage = 1, .t1 = 1, .q1 = 10},
        {.type = 2, .id = 1, .level = 1, .unlockStage = 1, .produceItemType = 1, .produceItemMax = 20, .speed = 2},
        {.type = 50, .id = 1, .level = 0, .unlockStage = 1, .t1 = 1, .q1 = 5},
        {.type = 50, .id = 1, .level = 1, .unlockStage = 1, .t1 = 1, .q1 = 8},
    });
};

TEST_F(ExtraGimmickKind, TheTableTheStageTheBuyListAndTheContentRegistryTakeItIn) {
    std::string error;
    EXPECT_TRUE(table->CheckValues(error)) << error;
    auto unknown = GimmickTable({{.type = 51, .id = 1, .level = 0}});
    EXPECT_FALSE(unknown->CheckValues(error));
    EXPECT_NE(error.find("51 is not a gimmick type"), std::string::npos) << error;
    EXPECT_NE(error.find("50: Fountain"), std::string::npos) << "the message lists the kinds there are: " << error;

    StageModel stage(1, StageTable(3), table);
    ASSERT_EQ(stage.Gimmicks().size(), 3u);
    const auto& money = stage.Gimmicks()[1];
    const auto& fountain = stage.Gimmicks()[2];
    ASSERT_EQ(fountain->Type(), Fountain);
    EXPECT_FALSE(fountain->IsLocked());
    ASSERT_EQ(money->ObserveGimmicks().size(), 1u) << "its speed bonus goes to the money gimmick";
    EXPECT_EQ(money->ObserveGimmicks()[0], fountain);

    EXPECT_EQ(ImportItemList::Heading(Fountain, 0), "BUILD FOUNTAIN");
    EXPECT_EQ(ImportItemList::Heading(Fountain, 1), "LEVEL 2");

    // Templates name the controller like any other component.
    RegisterGimmickComponents();
    auto* go = Engine::GameObject::Create("Fountain");
    auto* made = Engine::ComponentRegistry::Instance().Create(*go, "GimmickFountainController", nullptr, error);
    ASSERT_NE(made, nullptr) << error;
    auto* controller = dynamic_cast<GimmickFountainController*>(made);
    ASSERT_NE(controller, nullptr);
    controller->Initialize(fountain);
    fountain->Levelup();
    EXPECT_EQ(fountain->Level(), 1);
    ASSERT_EQ(fountain->ItemImport()->Items().size(), 1u);
    EXPECT_EQ(fountain->ItemImport()->Items()[0]->Max(), 8) << "the next level's wants come from its table row";
}

TEST_F(ExtraGimmickKind, TheGameKindsAreThereWithoutAnyRegistration) {
    // Models and table checks are used before (and without) the content registry.
    for (auto [type, name] : {std::pair{GimmickType::Goal, "Goal"}, {GimmickType::Money, "Money"},
                              {GimmickType::Gold, "Gold"}, {GimmickType::RunningMachine, "RunningMachine"}}) {
        const GimmickKind* kind = GimmickKinds::Find(static_cast<std::int32_t>(type));
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(kind->name, name);
        EXPECT_EQ(kind->isGoal, type == GimmickType::Goal) << name;
    }
    EXPECT_EQ(GimmickKinds::Find(0), nullptr) << "Invalid is no kind";
}

}  // namespace
