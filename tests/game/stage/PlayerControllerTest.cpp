/*
 * Tests how the player walks, pays, sits down at the end of a stage and is followed by the
 * companion. Scripted touches go in, frames are stepped by hand, and the tests compare positions,
 * facing and animator states with values worked out from the tuning. Frame counts matter
 * throughout: several results become visible only one frame after their cause. PlayerFixture
 * provides the player, the script and the configuration, while the helpers here fill the carried
 * stack and build imports to pay into.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemImportModel.h"
#include "tarn/tests/game/stage/PlayerFixture.h"

using namespace Tarn;
using namespace PlayerTest;
using Engine::Vector2;
using Engine::Vector3;

namespace {

class Player : public PlayerFixture {
protected:
    // Reads the parameter the controller has set, not the state being shown, which can lag behind
    // by a frame.
    int State(const PlayerController* p) const { return p->Anime()->GetInteger("State"); }

    // Fills the carried stack directly, in this order of types.
    void Carry(PlayerController* p, std::initializer_list<std::int32_t> types) {
        // Each type becomes one item of its own, so the first type listed lies at the bottom of
        // the stack and the last on top.
        for (std::int32_t t : types) p->ItemStock()->Add(ItemModel(t, 1, kUnlimited), false);
    }
    std::shared_ptr<ItemImportModel> Import(std::initializer_list<std::pair<int, int>> wants, bool infinite,
                                            int delivered = 0) {
        std::vector<std::shared_ptr<ItemModel>> items;
        // The delivered count applies to every wanted type alike: wants of 2 and 2 with 2
        // delivered make an import that is already full.
        for (auto [type, max] : wants) items.push_back(std::make_shared<ItemModel>(type, delivered, max));
        return std::make_shared<ItemImportModel>(items, nullptr, infinite);
    }
};

void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

}  // namespace

TEST_F(Player, DraggingWalksEveryFrameAndReleasingStopsOnTheNextFrame) {
    SetConfig(R"({"Player": {"ForwardAim": 1}})");
    PlayerController* p = MakePlayer();
    // The numbers 1, 2 and 21 are frames counted from Start. On frame 1 the finger has no offset,
    // so walking begins on frame 2. It then rests at 500 without further moves, and the player
    // must still walk on every frame up to 20.
    script->Down(1, {400, 300}).Move(2, {500, 300}).Up(21);
    script->Start();

    Step();
    EXPECT_EQ(State(p), 0);
    EXPECT_FALSE(p->IsMove());
    for (int f = 2; f <= 20; ++f) {
        const Vector3 before = p->transform()->position();
        Step();
        // A speed of 6 units per second over a sixtieth of a second gives 0.1. Measuring each
        // frame's difference catches a single skipped or doubled step that a total could hide.
        ExpectNear(p->transform()->position() - before, {0.1f, 0, 0}, "SwipeSpeed units per second, frame " + std::to_string(f));
        ExpectNear(p->transform()->forward(), {1, 0, 0}, "ForwardAim 1 faces the way at once");
        EXPECT_TRUE(p->IsMove());
        EXPECT_EQ(State(p), 1);
    }
    // Kept for exact comparison: after the release not even a small remainder of movement is
    // allowed.
    const Vector3 released = p->transform()->position();
    Step();  // the finger lifts: only the end of the swipe
    EXPECT_EQ(p->transform()->position(), released);
    EXPECT_EQ(State(p), 1);
    Step();  // no touch: a record of speed 0
    EXPECT_FALSE(p->IsMove());
    EXPECT_EQ(State(p), 0);
    EXPECT_EQ(p->transform()->position(), released);
}

TEST_F(Player, StepLengthAndTurningFollowTheTuning) {
    struct Case {
        const char* tuning;
        Vector2 drag;    // finger offset from where it went down
        Vector3 step;    // expected movement per frame
        Vector3 facing;  // expected forward after the first step, from facing +z
    };
    // The share of each axis in a diagonal of length 1, about 0.7071. ForwardAim 0.5 turns halfway
    // from +z to +x and so faces (h, 0, h). With MaxSpeed 0.05 the usual 0.1 is cut along the
    // diagonal, leaving about 0.035 on each axis. SwipeAccel 2 multiplies by the frame time twice:
    // 600 / 3600 is about 0.167, below its limit of 1.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {R"({"Player": {"ForwardAim": 0}})", {100, 0}, {0.1f, 0, 0}, {0, 0, 1}},
        {R"({"Player": {"ForwardAim": 0.5}})", {100, 0}, {0.1f, 0, 0}, {h, 0, h}},
        {R"({"Player": {"ForwardAim": 3}})", {0, -100}, {0, 0, -0.1f}, {0, 0, -1}},  // clamped to 1
        {R"({"Player": {"ForwardAim": 1}, "Input": {"MaxSpeed": 0.05}})", {-30, 30}, {-0.05f * h, 0, 0.05f * h}, {-h, 0, h}},
        {R"({"Player": {"ForwardAim": 1}, "Input": {"SwipeAccel": 2, "SwipeSpeed": 600, "MaxSpeed": 1}})", {0, 100},
         {0, 0, 600 * kDt * kDt}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Puts the tuned keys back to common values before the case sets its own. MaxSpeed 0.2
        // lies above the normal step of 0.1, so it limits nothing unless a case lowers it.
        SetConfig(R"({"Player": {"ForwardAim": 0.3}, "Input": {"SwipeSpeed": 6, "SwipeAccel": 1, "MaxSpeed": 0.2}})");
        SetConfig(c.tuning);
        PlayerController* p = MakePlayer();
        auto drag = Engine::ScriptedInput::Create();
        drag->Down(1, {400, 300}).Move(2, Vector2(400, 300) + c.drag).Up(5);
        drag->Start();
        // The first frame only puts the finger down and the second moves it, so the position
        // compared below is exactly one step from the origin.
        Step(1);
        Step(1);
        ExpectNear(p->transform()->position(), c.step, std::string(c.tuning) + " step", 1e-5f);
        ExpectNear(p->transform()->forward(), c.facing, std::string(c.tuning) + " facing");
        // Runs past frame 5, where the finger lifts, so that no touch is left over for the next
        // case.
        Step(5);
        // Fetched before the player is destroyed, because it is reached through the player. The
        // companion stands beside the player in the hierarchy, not under it, so it has to be
        // destroyed separately.
        Engine::GameObject* companion = p->Companion()->gameObject();
        Engine::Destroy(p->gameObject());  // at once: no frame is running
        Engine::Destroy(companion);
        Step(1);
    }
}

TEST_F(Player, PayingTakesTheTopmostWantedItemAndClosesTheGap) {
    PlayerController* p = MakePlayer();
    Carry(p, {kBill, kBill, kGold, kBill});
    // A copy of the list, so its indices keep naming the original items while the real stack
    // shrinks: 0 and 1 are bills, 2 is gold and 3 is the bill on top.
    const auto carried = p->ItemStock()->StockItemList();

    EXPECT_EQ(p->ImportItem(*Import({{kBill, 2}, {kGold, 2}}, false, 2)), nullptr)
        << "every wanted count of a finite import is full: nothing is taken";
    EXPECT_EQ(p->ImportItem(std::shared_ptr<ItemImportModel>()), nullptr);
    EXPECT_EQ(p->Model()->ItemStock()->Quantity(), 4);

    // Index 2 is taken from under the top bill, which then has to move down from slot 3 to slot 2.
    EXPECT_EQ(p->ImportItem(*Import({{kGold, 1}}, false)), carried[2].Get()) << "the only wanted type, below the top";
    ASSERT_EQ(p->ItemStock()->StockItemList().size(), 3u) << "the stack is realigned";
    EXPECT_EQ(p->ItemStock()->StockItemList()[2].Get(), carried[3].Get());
    EXPECT_EQ(carried[3]->transform()->localPosition(), p->ItemStock()->Positions()[2]);

    // No gold is left, so the bill is the only match. Three payments out of four items leave the
    // quantity of 1 checked at the end.
    EXPECT_EQ(p->ImportItem(*Import({{kBill, 1}, {kGold, 5}}, false)), carried[3].Get()) << "topmost first";
    EXPECT_EQ(p->ImportItem(*Import({{kBill, 1}}, true, 1)), carried[1].Get())
        << "an infinite import keeps taking its types when full";
    EXPECT_EQ(p->Model()->ItemStock()->Quantity(), 1);
}

TEST_F(Player, ResultMotionSeatsThePlayerAndCompletesOnceWhenSittingEnds) {
    PlayerController* p = MakePlayer({3, 0, 4});
    Carry(p, {kBill});
    Engine::GameObject* car = Engine::GameObject::Create("Car");
    // The car is moved and turned so that the seat's world pose differs from zero. A local
    // position and rotation of zero then prove that the player was really attached to the seat.
    car->transform()->SetPosition({10, 1, 10});
    car->transform()->SetRotation(Engine::Euler(0, 90, 0));
    Engine::Transform* seat = Engine::GameObject::Create("Seat", car->transform())->transform();
    seat->SetLocalPosition({0, 0.5f, 0});
    Step(20);

    int completed = 0;
    long completedFrame = 0;
    p->PlayResultMotion(seat, [&] {
        ++completed;
        completedFrame = Engine::Time::frameCount();
    });
    const long started = Engine::Time::frameCount();
    // No frame has run since the call, so everything checked up to the next step must happen
    // inside PlayResultMotion itself.
    EXPECT_FALSE(p->Collider()->enabled());
    EXPECT_EQ(p->transform()->parent(), seat);
    EXPECT_EQ(p->transform()->localPosition(), Vector3(0, 0, 0));
    // The scalar part comes first, so this is the identity rotation.
    EXPECT_EQ(p->transform()->localRotation(), Engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(p->Companion()->CurrentAnimeState(), CompanionController::AnimeState::Idle)
        << "the companion stands idle although it carries";
    EXPECT_EQ(p->Anime()->GetCurrentAnimatorStateInfo(0).name, "CarSiting");
    EXPECT_EQ(completed, 0);

    // The finger no longer moves the player.
    script->Down(1, {400, 300}).Move(2, {600, 300}).Up(60);
    script->Start();
    // Long enough for the sitting to end and for more frames to follow, so a callback fired twice
    // would show as a count of 2.
    Step(60);
    EXPECT_EQ(completed, 1);
    const auto sit = p->Anime()->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(sit.name, "CarSiting") << "the sitting pose holds";
    // Frames are whole, so the end may be off by one frame: a sitting of 0.5 seconds is 30 frames,
    // and 29 to 31 are accepted. The extra 1e-4 covers rounding.
    EXPECT_NEAR((completedFrame - started) * kDt, sit.length, kDt + 1e-4) << "on the frame the sitting ends";
    EXPECT_EQ(p->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(State(p), 0);
}

TEST_F(Player, ResultMotionWithoutASittingStateDoesNotWaitForEver) {
    PlayerController* p = MakePlayer();
    // A controller that knows only Idle, so there is no sitting whose end could be awaited. The
    // callback must still come, and within two frames.
    auto plain = std::make_shared<Engine::AnimatorController>();
    std::string error;
    ASSERT_TRUE(Engine::FromJson(*plain, nlohmann::json::parse(R"({"parameters": [{"name": "State", "type": "Int"}],
        "layers": [{"states": [{"name": "Idle"}]}]})"), error)) << error;
    p->Anime()->SetController(plain);
    int completed = 0;
    Engine::LogLevel console = Engine::Log::ConsoleLevel();
    // Silenced for this one call and restored right after it, so messages from the later steps are
    // still shown.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    p->PlayResultMotion(nullptr, [&] { ++completed; });
    Engine::Log::SetConsoleLevel(console);
    Step(2);
    EXPECT_EQ(completed, 1);
}

TEST_F(Player, CompanionFollowsAtItsRateAndCarriesOnlyAStackShownOnItself) {
    PlayerController* p = MakePlayer();
    CompanionController* c = p->Companion();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->transform()->parent(), playerRoot) << "made beside the player";
    Engine::Transform* point = p->CompanionPosition();
    // Puts the companion exactly one unit from its point, so the gap after each frame is simply a
    // power of 0.8.
    c->transform()->SetPosition(point->position() + Vector3(1, 0, 0));
    auto state = [&] { return c->gameObject()->GetComponentInChildren<Engine::Animator>()->GetInteger("State"); };

    EXPECT_EQ(state(), 1) << "set at once: the companion starts away from its point";
    for (int frame = 1; frame <= 14; ++frame) {
        Step();
        const float gap = glm::length(point->position() - c->transform()->position());
        // Frame 11 is judged by 0.8^10, about 0.107, and still walks. Frame 12 is judged by
        // 0.8^11, about 0.086, and stands.
        EXPECT_NEAR(gap, std::pow(0.8f, static_cast<float>(frame)), 1e-4) << frame;
        // The state of a frame is judged by the gap before that frame's step: 0.8^11 is the first at most 0.1.
        EXPECT_EQ(state(), frame <= 11 ? 1 : 0) << frame;
    }
    Step(60);
    ExpectNear(c->transform()->forward(), glm::normalize(p->transform()->position() - point->position()),
               "a resting companion turns toward the player", 0.05f);

    // The stack rides on the player's back: the companion goes on empty-handed.
    Engine::GameObject* carrier = c->transform()->Find("Body/Carrier")->gameObject();
    ASSERT_TRUE(carrier);
    // The stack still hangs on the player, so the item added next must not bring on any of the
    // carrying states.
    ASSERT_FALSE(c->CarriesStack());
    Carry(p, {kBill});
    Step();
    EXPECT_EQ(state(), static_cast<int>(CompanionController::AnimeState::Idle));
    EXPECT_FALSE(carrier->activeSelf()) << "no empty basket";
    // Two units is well beyond the resting distance of 0.1, so the companion has to walk again.
    // The 60 frames that follow bring it back to rest.
    c->transform()->SetPosition(point->position() + Vector3(0, 0, -2));
    Step();
    EXPECT_EQ(state(), static_cast<int>(CompanionController::AnimeState::Walk));
    Step(60);

    // Shown on the companion, the same stack sits in the basket and the companion carries it.
    c->ItemStock()->transform()->SetParent(c->transform(), false);
    // No item was added or moved between stocks: only the parent of the stack changed, and that
    // alone decides who carries it.
    ASSERT_TRUE(c->CarriesStack());
    Step();
    EXPECT_TRUE(carrier->activeSelf());
    EXPECT_EQ(state(), static_cast<int>(CompanionController::AnimeState::CarryIdle));
    c->transform()->SetPosition(point->position() + Vector3(0, 0, -2));
    Step();
    EXPECT_EQ(state(), static_cast<int>(CompanionController::AnimeState::CarryWalk));
    // The step closes a fifth of the 2 units, which leaves 1.6.
    ExpectNear(c->transform()->position(), point->position() + Vector3(0, 0, -1.6f), "a fifth of the gap per frame");
    Step();  // the animator takes the change in its next update
    EXPECT_EQ(c->gameObject()->GetComponentInChildren<Engine::Animator>()->GetCurrentAnimatorStateInfo(0).name, "CarryWalk");
}
