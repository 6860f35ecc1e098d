// Rules the shipped stage and gimmick tables and the tuning must keep (see content/LEVELS.md).
#include <gtest/gtest.h>

#include "tarn/game/GameSetup.h"

#include <map>
#include <set>
#include <string>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/level/StageModel.h"

using namespace Tarn;

namespace {

constexpr std::int32_t kBill = 1;
constexpr std::int32_t kGold = 2;

// Googletest builds a new fixture for each test, so the content is installed afresh every time. A
// failed ASSERT in SetUp skips the test body, which is why the tests use the three pointers
// without checking them again.
class LevelContent : public ::testing::Test {
protected:
    void SetUp() override {
        Tarn::RegisterGameComponents();  // the real configuration refers to sprites and templates
        Engine::Content::Install(rt, TARN_SOURCE_DIR "/content");
        MasterDataManager* manager = MasterDataManager::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->Stage(), nullptr);
        ASSERT_NE(manager->Gimmick(), nullptr);
        // Plain pointers borrowed from the manager's tables. They do not keep the tables alive, so
        // a test must not replace the master data while using them.
        stages = manager->Stage().get();
        gimmicks = manager->Gimmick().get();
        config = GameConfig::Instance();
        ASSERT_NE(config, nullptr);
    }

    // The (type, id) of every gimmick of the table with its highest level.
    std::map<std::pair<int, int>, int> MaxLevels() const {
        std::map<std::pair<int, int>, int> out;
        // One entry per (type, id) pair, whatever its number of levels. The tests use this map
        // both to walk the gimmicks and to look up the targets of conditions.
        for (const auto* first : GimmickMasterExtension::GetInitializeParams(*gimmicks))
            out[{first->type, first->id}] = GimmickMasterExtension::GetMaxLevel(*gimmicks, first->type, first->id);
        return out;
    }

    Engine::Runtime rt;
    const StageMaster* stages = nullptr;
    const GimmickMaster* gimmicks = nullptr;
    const GameConfig* config = nullptr;
};

// Wanted pairs: a type twice in one row could never be completed (only its first count fills).
void ExpectWants(const std::string& what, std::initializer_list<std::pair<int, int>> pairs, bool mustWant) {
    // Types seen so far in this row. It finds duplicates and, at the end, tells whether the row
    // wanted anything.
    std::set<int> types;
    for (auto [type, quantity] : pairs) {
        // Type 0 marks an unused slot, so its quantity is not looked at.
        if (type == 0) continue;
        EXPECT_TRUE(type == kBill || type == kGold) << what << " wants unknown item type " << type;
        EXPECT_GT(quantity, 0) << what << " wants no items of type " << type;
        // The second part of insert's result is false when the type was already there: {1, 5} with
        // {1, 3} fails here on the second pair.
        EXPECT_TRUE(types.insert(type).second) << what << " lists item type " << type << " twice";
    }
    // Stage rows must want something, since they make the goal. A gimmick row may want nothing,
    // and PlayThrough then never tries to build it.
    if (mustWant) EXPECT_FALSE(types.empty()) << what << " wants nothing";
}

TEST_F(LevelContent, TablesAndConfigurationAgree) {
    ASSERT_FALSE(stages->param.empty());
    EXPECT_GE(stages->param.size(), 10u);
    for (const auto& row : stages->param) {
        ExpectWants("stage " + std::to_string(row.id),
                    {{row.itemType1, row.itemQuantity1}, {row.itemType2, row.itemQuantity2},
                     {row.itemType3, row.itemQuantity3}},
                    true);
    }

    // Built once and used twice: as the list of gimmicks to check and as the index in which clear
    // conditions find their target.
    const auto maxLevels = MaxLevels();
    std::set<int> types;
    for (const auto& [key, maxLevel] : maxLevels) {
        const auto [type, id] = key;
        types.insert(type);
        const std::string name = "gimmick " + std::to_string(type) + "/" + std::to_string(id);
        EXPECT_GE(maxLevel, 1) << name << " has a single level";
        // Levels must run from 0 to the highest without a gap. The id and level of the returned
        // row are compared too, so a lookup that answers with a different row also fails.
        for (int level = 0; level <= maxLevel; ++level) {
            const auto* row = GimmickMasterExtension::GetParam(*gimmicks, type, id, level);
            ASSERT_TRUE(row && row->id == id && row->level == level) << name << " has no row for level " << level;
            const std::string at = name + " level " + std::to_string(level);
            ExpectWants(at,
                        {{row->itemType1, row->itemQuantity1}, {row->itemType2, row->itemQuantity2},
                         {row->itemType3, row->itemQuantity3}},
                        false);
            // PlayThrough::Supplies ignores a producer whose stock has no room, so such a row
            // would supply nothing there.
            if (row->produceItemType != 0) EXPECT_GT(row->produceItemMax, 0) << at << " produces into no room";
            if (type == static_cast<int>(GimmickType::Money) && row->produceItemType != 0)
                EXPECT_GT(row->speed, 0.f) << at << " would produce every frame";
            // For this condition, parameters 1 and 2 are the (type, id) key of the awaited gimmick
            // and parameter 3 is its level. With a highest level of 3, waiting for 3 passes and
            // waiting for 4 fails.
            if (row->conditionType == static_cast<int>(GimmickConditionType::GimmickClear)) {
                auto target = maxLevels.find({row->conditionParam1, row->conditionParam2});
                ASSERT_NE(target, maxLevels.end()) << at << " waits for a gimmick that does not exist";
                EXPECT_LE(row->conditionParam3, target->second) << at << " waits for a level that does not exist";
            }
            // Gold tuning is looked up by level and starts at 1, so the unbuilt level 0 needs no
            // entry. Adding a gold level to the table means adding its configuration as well.
            if (type == static_cast<int>(GimmickType::Gold) && level >= 1) {
                const auto* gold = config->Gimmick().GetGoldConfig(level);
                ASSERT_NE(gold, nullptr) << "no gold configuration for level " << level;
                EXPECT_GT(gold->NeedEnergy(), 0);
                EXPECT_GT(gold->DropStockCount(), 0);
            }
            // Machine tuning is looked up by id, not by level: one entry serves all levels of a
            // machine.
            if (type == static_cast<int>(GimmickType::RunningMachine)) {
                const auto* machine = config->Gimmick().GetRunningMachineConfig(id);
                ASSERT_NE(machine, nullptr) << "no running machine configuration for machine " << id;
                EXPECT_GT(machine->SpeedOffset(), 0.f);
            }
        }
    }
    // Comparing whole sets fails on an extra type as well as on a missing one, so a new kind of
    // gimmick has to be added here.
    EXPECT_EQ(types, (std::set<int>{2, 3, 4})) << "the goal is made from the stage row alone";
    // The goal opens when money gimmick 1 reaches level 1.
    ASSERT_TRUE(maxLevels.contains({static_cast<int>(GimmickType::Money), 1}));

    EXPECT_GT(config->Player().MaxItemStock(), 0);
    EXPECT_GT(config->Item().DefaultItemCount(), 0);
    EXPECT_GT(config->Item().MoveDelay(), 0.f);
}

TEST_F(LevelContent, EachStageIntroducesOneGimmickAtATimeStartingWithOneMoneyGimmick) {
    std::map<int, int> newGimmicks;  // unlock stage -> gimmicks it opens
    for (const auto* first : GimmickMasterExtension::GetInitializeParams(*gimmicks)) {
        if (first->type == static_cast<int>(GimmickType::Goal)) continue;
        // Unlock stages 0 and 1 both mean open from the start. One gimmick with 0 and another with
        // 1 therefore give stage 1 a count of 2, and the test fails. Stages that open nothing have
        // no entry and are not judged.
        ++newGimmicks[std::max(first->unlockStage, 1)];
    }
    for (const auto& [stage, count] : newGimmicks) EXPECT_EQ(count, 1) << "stage " << stage;

    StageModel first(1);
    int open = 0;
    // Index 0 holds the goal, so the count of open gimmicks starts at 1.
    for (std::size_t i = 1; i < first.Gimmicks().size(); ++i) {
        const auto& g = *first.Gimmicks()[i];
        if (g.IsLocked()) continue;
        ++open;
        EXPECT_EQ(g.Type(), GimmickType::Money);
        EXPECT_EQ(g.Id(), 1);
    }
    EXPECT_EQ(open, 1);
}

// Plays a stage on its models: builds whatever is open and can be paid for, cheapest first, then
// fills the goal. Bills come from the stage pile until something produces them; a built producer
// supplies its type without end (gold needs bills as energy).
struct PlayThrough {
    // The bills left to spend. Play lowers it by the cost of each build and nothing refills it;
    // once bills are endless, Cost stops charging for them.
    std::int64_t pileBills;
    // Item types some built gimmick produces. Types are only added, so a supply once opened lasts
    // for the rest of the stage.
    std::set<int> endless;
    // Why Play returned false; it stays empty when the stage is won.
    std::string blocked;

    // Delivers one item at a time, as play does, so that each Add has to be accepted. The inner
    // loop relies on an accepted Add raising Quantity. Completion is asked of the import itself
    // instead of being inferred from the counts.
    static bool Fill(ItemImportModel& import) {
        for (const auto& item : import.Items()) {
            while (item->Quantity() < item->Max()) {
                if (!import.Add(ItemModel(item->Type(), 1, 1))) return false;
            }
        }
        return import.IsCompleted();
    }

    // Bills taken from the pile, or -1 when some wanted type cannot be had.
    std::int64_t Cost(const ItemImportModel& import) const {
        // With 30 bills and 5 gold missing, the result is -1 while gold has no producer. Once gold
        // is endless it is 30, or -1 if the pile holds only 20. A result of 0 means the import can
        // be filled for free.
        std::int64_t bills = 0;
        for (const auto& item : import.Items()) {
            const std::int64_t missing = item->Max() - item->Quantity();
            if (missing <= 0 || endless.contains(item->Type())) continue;
            if (item->Type() != kBill) return -1;
            bills += missing;
        }
        return bills <= pileBills ? bills : -1;
    }

    void Supplies(const StageModel& stage) {
        // A gold gimmick may stand in the list before the one that produces bills. The first pass
        // would skip it, and the second finds bills already endless.
        for (int pass = 0; pass < 2; ++pass) {  // gold counts once bills are endless
            for (std::size_t i = 1; i < stage.Gimmicks().size(); ++i) {
                const auto& g = *stage.Gimmicks()[i];
                const int type = g.ProduceItemType();
                // Level 0 is not built yet. The type is tested before the stock is read, so the
                // stock of a gimmick that produces nothing is never touched.
                if (g.Level() < 1 || type == 0 || g.ItemStock()->Max() <= 0) continue;
                if (g.Type() == GimmickType::Gold) {
                    const auto& energy = g.EnergyItemImport();
                    if (!energy || energy->Items().empty() || !endless.contains(kBill)) continue;
                }
                endless.insert(type);
            }
        }
    }

    bool Play(StageModel& stage) {
        // Gimmicks that start at level 1 or higher supply their items before anything is bought.
        Supplies(stage);
        for (;;) {
            GimmickModel* next = nullptr;
            std::int64_t nextCost = 0;
            for (std::size_t i = 1; i < stage.Gimmicks().size(); ++i) {
                auto& g = *stage.Gimmicks()[i];
                if (g.IsLocked() || !g.Condition()->IsCompleted() || g.ItemImport()->Items().empty()) continue;
                const std::int64_t cost = Cost(*g.ItemImport());
                // A cost of 0 counts as affordable, and the strict comparison keeps the earlier
                // gimmick on a tie: of 20, 10 and 10 the second is built.
                if (cost >= 0 && (!next || cost < nextCost)) {
                    next = &g;
                    nextCost = cost;
                }
            }
            if (!next) break;
            if (!Fill(*next->ItemImport())) {
                blocked = "a gimmick's import does not complete when filled";
                return false;
            }
            // Uses the cost worked out before Fill; asked again now, Cost would find nothing
            // missing and return 0.
            pileBills -= nextCost;
            // The level has to rise first, because both following calls depend on it: CheckUnlock
            // lets the next round see newly opened gimmicks, and Supplies counts only levels from
            // 1 up.
            next->Levelup();
            stage.CheckUnlock();
            Supplies(stage);
        }
        auto& goal = *stage.Gimmicks()[0];
        if (!goal.Condition()->IsCompleted()) {
            blocked = "the goal never opens";
            return false;
        }
        // The -1 also covers a goal that wants more bills than the pile still holds.
        if (Cost(*goal.ItemImport()) < 0) {
            blocked = "the goal wants items nothing on the stage supplies";
            return false;
        }
        if (!Fill(*goal.ItemImport())) {
            blocked = "the goal's import does not complete when filled";
            return false;
        }
        return true;
    }
};

TEST_F(LevelContent, EveryStageIsWinnable) {
    const int last = stages->param.back().id;
    for (int number = 1; number <= last + 1; ++number) {  // one past the table plays the last row
        StageModel stage(number);
        // Every stage starts with a full pile and no producers, so nothing is carried over from
        // the stage before.
        PlayThrough play{config->Item().DefaultItemCount(), {}, {}};
        EXPECT_TRUE(play.Play(stage)) << "stage " << number << ": " << play.blocked;
    }
}

}  // namespace
