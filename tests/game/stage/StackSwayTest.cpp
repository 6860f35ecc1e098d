// The carried stack's sway: a look on top of the stack's slots that follows the carrier's moves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/StackSway.h"
#include "tarn/tests/game/gimmicks/GimmickFixture.h"

using namespace Tarn;
using namespace GimmickTest;

namespace {

// Both tests compare what Walk returns, so a change to its path or to its sampling shifts the
// numbers in each of them.
class StackSwayTest : public GimmickFixture {
protected:
    struct Sample {
        Engine::Vector3 lean;
        float topOffset, bottomOffset;  // of the top and bottom item from their slots, along x
    };
    // Walks a carrier of ten bills along +x at 6 units a second for half a second, then stands
    // still, stepping frames of `dt`; samples at the given times.
    std::vector<Sample> Walk(float dt, const std::vector<float>& at) {
        // Every call builds its own carrier and stack, so several walks in one test start from the
        // same state.
        PlayerController* player = MakePlayer({0, 0, 0});
        ItemStockController* stack = player->ItemStock();
        auto* sway = stack->gameObject()->AddComponent<StackSway>();
        sway->SetStock(stack);
        Carry(player, 1, 10);
        slotsBefore = stack->Positions();
        std::vector<Sample> out;
        float t = 0;
        std::size_t next = 0;
        while (next < at.size()) {
            t += dt;
            // The position follows from the time and not from the step, so the carrier stops at x
            // = 3 whatever dt is.
            player->transform()->SetPosition({6.f * std::min(t, 0.5f), 0, 0});
            rt.Step(dt);
            // Half a frame of slack absorbs rounding in the summed t. With dt = 1/60 the sixth
            // frame may land just under 0.1 and still has to count as the sample at 0.1 s. One
            // sample is taken per frame at most, so the times must ascend.
            if (t + dt * 0.5f >= at[next]) {
                const auto& items = stack->StockItemList();
                // Subtracting the slot leaves just the bend the sway added. Index 9 is the top of
                // the ten bills and index 0 the bottom.
                out.push_back({sway->Lean(), items[9]->transform()->localPosition().x - stack->Positions()[9].x,
                               items[0]->transform()->localPosition().x - stack->Positions()[0].x});
                ++next;
            }
        }
        slotsAfter = stack->Positions();
        // The companion is looked up while the player still exists, then destroyed on its own. The
        // extra frame separates this walk from the next one in the same test.
        Engine::GameObject* companion = player->Companion()->gameObject();
        Engine::Destroy(player->gameObject());
        Engine::Destroy(companion);
        rt.Step(dt);
        return out;
    }
    std::vector<Engine::Vector3> slotsBefore, slotsAfter;
};

TEST_F(StackSwayTest, TheTopLagsBehindAStartAndSettlesBackWhenTheCarrierStops) {
    // The samples fall during the start, at the moment of stopping, and 2.5 s after it.
    const std::vector<Sample> s = Walk(1 / 60.f, {0.1f, 0.5f, 3.f});
    EXPECT_LT(s[0].lean.x, -0.02f) << "a start leaves the top behind";
    EXPECT_LE(std::abs(s[0].lean.x), 0.3f + 1e-5f) << "within the largest lean";
    EXPECT_NEAR(s[0].lean.z, 0.f, 1e-5f);
    EXPECT_GT(std::abs(s[0].topOffset), 4 * std::abs(s[0].bottomOffset)) << "the higher items bend more";
    EXPECT_LT(glm::length(s[2].lean), 1e-3f) << "at rest it stands straight again";
    EXPECT_LT(std::abs(s[2].topOffset), 1e-3f);
    EXPECT_EQ(slotsBefore, slotsAfter) << "the slots themselves never move";
}

TEST_F(StackSwayTest, SwaysAlikeAtAnyFrameRateAndRepeatsExactly) {
    const std::vector<float> at{0.25f, 0.5f, 0.75f, 1.f};
    const std::vector<Sample> reference = Walk(1 / 60.f, at);
    // Different step lengths may differ by 0.02 in lean, since the motion is sampled at other
    // instants. The replay below uses the same dt and must match bit for bit.
    for (float fps : {30.f, 120.f}) {
        SCOPED_TRACE(fps);
        const std::vector<Sample> other = Walk(1 / fps, at);
        for (std::size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(other[i].lean.x, reference[i].lean.x, 0.02f) << "at " << at[i] << " s";
    }
    const std::vector<Sample> again = Walk(1 / 60.f, at);
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(again[i].lean, reference[i].lean) << "a replay sees the same sway";
}

}  // namespace
