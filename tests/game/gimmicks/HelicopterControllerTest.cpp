/*
 * Flies the helicopter from the small test content on a runtime stepped frame by frame and follows
 * the gold pile: hung on the helicopter, released to the drop point on the way, gliding there,
 * then reported through the drop observable. Both tests keep the same order: fetch pile and drop
 * point, give the pile its model, initialise the helicopter with the two, then call Play. The
 * first flies twice to show that the cycle repeats, the second uses a flight that never signals
 * its set-down.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/game/gimmicks/HelicopterController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/services/SEName.h"
#include "tarn/game/services/SoundManager.h"
#include "tarn/tests/game/gimmicks/ProducerFixture.h"
#include "tarn/tests/game/ui/SoundTestClips.h"

using namespace Tarn;
using namespace ProducerTest;
using Engine::Vector3;

namespace {

class HelicopterTest : public ProducerFixture {
protected:
    HelicopterTest() {
        shelf.Add("Sound/SE/" + SEName::Helicopter, 0.01f, 10.f);
        sound = Engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        // An empty gimmick section still installs a GameConfig, with the item timings that the
        // fixture writes beside it.
        SetGimmickConfig("{}");
    }

    static ItemStockController* PileOf(HelicopterController* heli) {
        return heli->transform()->Find("Pile")->gameObject()->GetComponent<ItemStockController>();
    }
    // The test helicopters carry their drop point; it must stay when the helicopter hides.
    static Engine::Transform* DropPointOf(HelicopterController* heli) {
        // This works once per helicopter: after the detach the point is no longer a child that
        // Find could return.
        Engine::Transform* point = heli->transform()->Find("DropPoint");
        point->SetParent(nullptr, true);
        return point;
    }

    bool HeriPlaying() const {
        // A source counts when it is playing and holds this clip, so another sound does not pass
        // for the rotor.
        for (auto& s : sound->SeSourceList())
            if (s->isPlaying() && s->clip() && s->clip()->Name() == SEName::Helicopter) return true;
        return false;
    }

    SoundTest::ClipShelf shelf;
    SoundManager* sound = nullptr;
};

// The flight of the test content: 2 s, set down at 1 s.
TEST_F(HelicopterTest, FlightCarriesThePileSetsItDownAndLeaves) {
    auto* heli = Place<HelicopterController>("Test/Gold/Helicopter");
    ASSERT_NE(heli, nullptr);
    ItemStockController* pile = PileOf(heli);
    Engine::Transform* dropPoint = DropPointOf(heli);
    pile->Initialize(std::make_shared<ItemStockModel>(false), false);
    int drops = 0;
    heli->OnDropAsObservable().Subscribe([&] { ++drops; });

    heli->Initialize(pile, dropPoint);
    EXPECT_FALSE(heli->gameObject()->activeSelf()) << "hidden until it flies";
    EXPECT_FALSE(heli->IsIdle()) << "not idle before the first flight has ended";

    // The second round starts with the pile lying on the drop point, so Play has to fetch it back
    // under the helicopter first.
    for (int flight = 1; flight <= 2; ++flight) {
        SCOPED_TRACE(flight);
        heli->Play();
        EXPECT_TRUE(heli->gameObject()->activeSelf());
        EXPECT_FALSE(heli->IsIdle());
        EXPECT_EQ(pile->transform()->parent(), heli->ItemStockPosition());
        EXPECT_EQ(pile->transform()->localPosition(), Vector3(0, 0, 0));
        EXPECT_LT(Engine::Angle(pile->transform()->localRotation(), Engine::Euler(0, 90, 0)), 0.01f);
        rt.StepFrames(3, kFrame);
        EXPECT_TRUE(HeriPlaying());

        // Set down at 1 s: the pile keeps its place in the world and glides onto the drop point.
        ASSERT_TRUE(StepUntil([&] { return pile->transform()->parent() == dropPoint; }, 2.f));
        // Taken on the frame the parent changes, so it is about the whole way to glide. With a
        // start of 2 units the check below accepts 0.95 to 1.05; a start under 0.1 would make it
        // meaningless.
        const Vector3 start = pile->transform()->localPosition();
        EXPECT_GT(glm::length(start), 0.1f);
        rt.StepSeconds(0.25f, kFrame);
        EXPECT_NEAR(glm::length(pile->transform()->localPosition()), glm::length(start) * 0.5f, 0.05f)
            << "a linear glide is half way after half the time";
        EXPECT_EQ(drops, flight - 1) << "the drop comes once the pile lies there";
        ASSERT_TRUE(StepUntil([&] { return drops == flight; }, 0.5f));
        EXPECT_EQ(pile->transform()->localPosition(), Vector3(0, 0, 0));
        EXPECT_TRUE(heli->gameObject()->activeSelf()) << "still flying off";
        EXPECT_TRUE(HeriPlaying());

        ASSERT_TRUE(StepUntil([&] { return heli->IsIdle(); }, 1.f));
        EXPECT_FALSE(heli->gameObject()->activeSelf());
        EXPECT_FALSE(HeriPlaying());
        EXPECT_EQ(pile->transform()->parent(), dropPoint) << "the pile stays when the helicopter leaves";
        // Another second after landing would show a drop that is reported twice.
        rt.StepSeconds(1.f, kFrame);
        EXPECT_EQ(drops, flight);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(HelicopterTest, AFlightWithoutItsSetDownEventStillLeavesTheGold) {
    auto* heli = Place<HelicopterController>("Test/Gold/SilentHelicopter");
    ASSERT_NE(heli, nullptr);
    ItemStockController* pile = PileOf(heli);
    Engine::Transform* dropPoint = DropPointOf(heli);
    pile->Initialize(std::make_shared<ItemStockModel>(false), false);
    int drops = 0;
    heli->OnDropAsObservable().Subscribe([&] { ++drops; });
    heli->Initialize(pile, dropPoint);
    heli->Play();
    ASSERT_TRUE(StepUntil([&] { return heli->IsIdle(); }, 3.f));
    EXPECT_EQ(pile->transform()->parent(), dropPoint);
    // Exactly one error: the lost set-down is reported, and not again on each frame.
    EXPECT_EQ(errors.size(), 1u);
    // The pile is handed over by the time the helicopter is idle, but its glide may still be
    // running, hence the extra second.
    ASSERT_TRUE(StepUntil([&] { return drops == 1; }, 1.f));
    EXPECT_EQ(pile->transform()->localPosition(), Vector3(0, 0, 0));
}

}  // namespace
