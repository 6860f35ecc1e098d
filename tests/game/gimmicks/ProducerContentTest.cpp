/*
 * Runs the shipped gold mine and running machine against the shipped gimmick table and tuning, so
 * a bad edit to the content fails here rather than in play. The fixture installs the content,
 * registers the components, sets the configuration singletons and records logged warnings and
 * errors in a list that the behaviour tests expect to be empty at their end. Those tests build a
 * GimmickModel, place the controller from its template, initialise it with the model, then change
 * the model and step frames until the controller has followed. The last test only counts
 * triangles.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/anim/AnimatorController.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/gimmicks/DispChangeContoller.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/gimmicks/GimmickRunningMachineController.h"
#include "tarn/game/gimmicks/GoldWorkerController.h"
#include "tarn/game/gimmicks/HelicopterController.h"
#include "tarn/game/gimmicks/ProducerRegister.h"
#include "tarn/game/gimmicks/RunningPersonController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerRegister.h"

using namespace Tarn;

namespace {

constexpr float kFrame = 1.f / 60.f;

// The gold mine and the running machine as the game ships them: its content, its gimmick table and
// its tuning.
class ProducerContent : public ::testing::Test {
protected:
    ProducerContent() {
        // The content comes first because the configuration and table loads further down read from
        // it, and the components are registered before a test instantiates a template that holds
        // them.
        Engine::Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content");
        Engine::RegisterRenderComponents();
        RegisterPlayerComponents();
        RegisterGimmickComponents();
        RegisterProducerComponents();
        QV::BasicConfig::SetInstance(std::make_shared<QV::BasicConfig>());
        DebugConfig::SetInstance(std::make_shared<DebugConfig>());
        sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            // Warnings count as well as errors, so a test that ends by checking this list fails on
            // either.
            if (level >= Engine::LogLevel::Warning) problems.emplace_back(line);
        });

        nlohmann::json json;
        std::ifstream(std::string(TARN_SOURCE_DIR) + "/content/Resources/GameConfig.json") >> json;
        // The items' looks come with the items' own content; the gold bar is the one the mine needs.
        json["Item"]["Assets"] = nlohmann::json::array({{{"Type", 2}, {"Template", "Templates/Items/GoldBar"}}});
        auto config = std::make_shared<GameConfig>();
        std::string error;
        // The edited JSON goes through the same reader as content records; a field it refuses
        // shows up here with the reader's message.
        EXPECT_TRUE(Engine::FromJson(*config, json, error)) << error;
        GameConfig::SetInstance(config);
        table = Engine::Assets::Load<GimmickMaster>("MasterData/GimmickMaster");
        EXPECT_TRUE(table);
    }
    // The sink holds this pointer, so it has to go before the members are destroyed. The runtime
    // is torn down after this body, and a line logged then would otherwise land in a dead list.
    ~ProducerContent() override { Engine::Log::RemoveSink(sink); }

    template <class T>
    T* Place(const std::string& address) {
        // A missing template gives a failed expectation and a null result but does not end the
        // test, which is why callers assert on the pointer before using it.
        auto t = Engine::Assets::Load<Engine::Template>(address);
        EXPECT_TRUE(t) << address;
        return t ? Engine::Instantiate<T>(*t) : nullptr;
    }
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each step and once more after the last, so one that
        // already holds costs no frame. The limit is cut to whole frames: 10 s is about 600 steps.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            rt.Step(kFrame);
        }
        return done();
    }

    Engine::Runtime rt;
    std::shared_ptr<GimmickMaster> table;
    std::vector<std::string> problems;
    int sink = 0;
};

TEST_F(ProducerContent, EveryAnimatorOfTheProducersIsWellFormed) {
    for (const char* address : {"Animators/Gimmicks/GoldHelicopter", "Animators/Gimmicks/GoldWorker",
                                "Animators/Gimmicks/RunningMachine", "Animators/Gimmicks/RunningMachineRunner"}) {
        auto controller = Engine::Assets::Load<Engine::AnimatorController>(address);
        ASSERT_TRUE(controller) << address;
        std::string error;
        EXPECT_TRUE(controller->Validate(error)) << address << ": " << error;
    }
    auto* worker = Place<GoldWorkerController>("Templates/Gimmicks/GoldWorker");
    ASSERT_NE(worker, nullptr);
    // These states are looked up by hash in layer 0, so a renamed state in the animation content
    // fails here with its name.
    for (const char* state : {"Wait", "CarryMove", "CarryWait", "Move", "DownStair", "UpStair"})
        EXPECT_TRUE(worker->Anime()->HasState(0, Engine::Animator::StringToHash(state))) << state;
    auto* heli = Place<HelicopterController>("Templates/Gimmicks/GoldHelicopter");
    ASSERT_NE(heli, nullptr);
    EXPECT_TRUE(heli->Anime()->HasState(0, Engine::Animator::StringToHash(HelicopterController::MainState)));
    // The message after the arrows is evaluated only when the expectation fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Stage 10 of the shipped table lets the mine reach its second level.
TEST_F(ProducerContent, TheShippedMineTurnsEachLevelsEnergyIntoGoldOnItsPile) {
    // The model starts without a level; the first Levelup below is what brings the first worker.
    auto model = std::make_shared<GimmickModel>(table, 10, GimmickType::Gold, 1, 0);
    auto* mine = Place<GimmickGoldController>("Templates/Gimmicks/GoldMine");
    ASSERT_NE(mine, nullptr);
    mine->Initialize(model);
    ItemStockController* pile = mine->ItemStock();
    int delivered = 0;
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        model->Levelup();
        // The mine gets one frame to answer the new level before its workers are counted, one per
        // level.
        rt.Step(kFrame);
        ASSERT_EQ(mine->WorkerList().size(), static_cast<std::size_t>(level));
        const int need = GameConfig::Instance()->Gimmick().GetGoldConfig(level)->NeedEnergy();
        // Add has to accept each single item, so the import must have room for all the energy the
        // level needs.
        for (int i = 0; i < need; ++i) ASSERT_TRUE(model->EnergyItemImport()->Add(ItemModel(1, 1, 1)));
        // The pile is never emptied, so the target adds up over the levels, one gold for one
        // energy. If the levels needed 5 and 8, the pile would have to reach 5 and then 13.
        delivered += need;
        ASSERT_TRUE(StepUntil([&] { return pile->Model()->Quantity() == delivered; }, 180.f));
        // The next level starts from rest: the import takes energy again and the workers are back
        // in their waiting state. Levelling up earlier would mix two rounds of work.
        ASSERT_TRUE(StepUntil([&] { return !model->EnergyItemImport()->IsStop(); }, 10.f));
        for (GoldWorkerController* w : mine->WorkerList())
            ASSERT_TRUE(StepUntil([&] { return w->State() == GoldWorkerState::Wait; }, 20.f));
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ProducerContent, TheShippedMachineGetsItsRunnersOnceMoneyGimmickOneIsBuiltUp) {
    auto model = std::make_shared<GimmickModel>(table, 10, GimmickType::RunningMachine, 1, 0);
    auto* machine = Place<GimmickRunningMachineController>("Templates/Gimmicks/RunningMachine");
    ASSERT_NE(machine, nullptr);
    machine->Initialize(model);
    rt.Step(kFrame);
    // No runner may come before the unlock check below has seen the money gimmick.
    EXPECT_TRUE(machine->PesronList().empty());

    auto money = std::make_shared<GimmickModel>(table, 10, GimmickType::Money, 1, 2);
    // The unlock depends on the other gimmicks' models, which are passed in as a list; here it is
    // money gimmick 1, created with 2 as its last argument where the machine has 0.
    model->CheckUnlock(std::vector<std::shared_ptr<GimmickModel>>{money});
    rt.Step(kFrame);
    ASSERT_EQ(machine->PesronList().size(), 1u);
    // A runner is in the list as soon as it is hired but counts as running later, after it has
    // walked in, hence the wait of up to 10 s.
    ASSERT_TRUE(StepUntil([&] { return machine->RunningCount() == 1; }, 10.f));
    // One more frame lets the new count reach the model's speed offset before it is compared.
    rt.Step(kFrame);
    const float bonus = GameConfig::Instance()->Gimmick().GetRunningMachineConfig(1)->SpeedOffset();
    EXPECT_FLOAT_EQ(model->SpeedOffset(), bonus);
    model->Levelup();
    rt.Step(kFrame);
    ASSERT_TRUE(StepUntil([&] { return machine->RunningCount() == 2; }, 10.f));
    rt.Step(kFrame);
    // Each runner adds the same bonus, the one read from config 1: a bonus of 0.1 would give 0.1
    // with one runner and 0.2 with two.
    EXPECT_FLOAT_EQ(model->SpeedOffset(), 2 * bonus);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// A stage holds the goal, a handful of gimmicks and what they hire within well under 60k triangles;
// a mine with three workers and a machine with four runners stay near 16k together.
TEST_F(ProducerContent, EveryLookStaysWithinItsTriangleBudget) {
    // Sums the triangles of the renderers found without asking for switched-off parts, so the
    // result follows the look on display. A renderer without a mesh adds nothing.
    auto shown = [](Engine::GameObject* root) {
        int n = 0;
        for (auto* r : root->GetComponentsInChildren<Engine::MeshRenderer>())
            if (r->drawMesh()) n += r->drawMesh()->triangleCount();
        return n;
    };
    struct Case {
        const char* address;
        int budget;
    };
    // At these ceilings a mine with three workers takes 4500 + 3 * 1700 = 9600 triangles, and a
    // machine with four runners 1200 + 4 * 1700 = 8000.
    for (Case c : {Case{"Templates/Gimmicks/GoldMine", 4500}, Case{"Templates/Gimmicks/GoldHelicopter", 1600},
                   Case{"Templates/Gimmicks/GoldWorker", 1700}, Case{"Templates/Gimmicks/RunningMachine", 1200},
                   Case{"Templates/Gimmicks/RunningMachineRunner", 1700}}) {
        auto t = Engine::Assets::Load<Engine::Template>(c.address);
        ASSERT_NE(t, nullptr) << c.address;
        Engine::GameObject* go = Engine::Instantiate(t, nullptr);
        ASSERT_NE(go, nullptr) << c.address;
        // A template that shows nothing would pass the upper limit, so it must show at least one
        // triangle.
        EXPECT_GT(shown(go), 0) << c.address;
        EXPECT_LE(shown(go), c.budget) << c.address;
        if (auto* disp = go->GetComponent<DispChangeContoller>()) {
            // The looks replace one another, so each has to fit the whole budget by itself; they
            // are not added up.
            for (const MainSetting& look : disp->Settings()) {
                disp->Change(look.Id);
                EXPECT_LE(shown(go), c.budget) << c.address << " level " << look.Id;
            }
        }
    }
}

}  // namespace
