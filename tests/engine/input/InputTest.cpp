/*
 * Checks how submitted input events become the state that game code reads during a frame. Events
 * go in through Input::Submit, a step of the runtime takes them up, and the static queries then
 * describe that frame. Presses and releases show for one frame, while held state lasts until the
 * release. Mouse and touch feed each other: the left button acts as a finger, and the first finger
 * acts as the left button.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"

using namespace Engine;
namespace ev = Engine::InputEvents;

namespace {
constexpr float kDt = 1.f / 60.f;

// Submits the events in list order and then steps, so they belong to the frame being stepped. An
// empty list is a frame without input, which is what moves a touch from Began on to Stationary.
void Frame(Runtime& rt, std::initializer_list<InputEvent> events = {}) {
    for (const auto& e : events) Input::Submit(e);
    rt.Step(kDt);
}
}  // namespace

TEST(Input, MouseDragIsTouchZeroThroughItsPhases) {
    Runtime rt;
    Frame(rt, {ev::MouseDown({100, 50})});
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 50));
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Frame(rt);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Frame(rt, {ev::MouseMove({110, 50}), ev::MouseMove({130, 60})});
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(130, 60));
    // Moves within one frame merge into one delta, from the last frame's position to the newest:
    // (130, 60) - (100, 50).
    EXPECT_EQ(t.deltaPosition, Vector2(30, 10));
    EXPECT_EQ(Input::mousePosition(), Vector2(130, 60));

    // Moving away and back within one frame is no movement.
    Frame(rt, {ev::MouseMove({140, 60}), ev::MouseMove({130, 60})});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Frame(rt, {ev::MouseUp({135, 60})});
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    // A release carries a position too, and its last bit of movement, 135 - 130, is still reported
    // along with the Ended phase.
    EXPECT_EQ(t.deltaPosition, Vector2(5, 0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));

    // An ended touch stays readable for the frame of its release and is gone in the next.
    Frame(rt);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));

    // Hovering and other buttons make no touch.
    Frame(rt, {ev::MouseMove({10, 10}), ev::MouseDown({10, 10}, 1)});
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST(Input, APressAndReleaseInOneFrameIsSeenOverTwoFrames) {
    Runtime rt;
    // A button or key changes at most once per frame here, and an event that has to wait holds
    // back those behind it. Frame one takes the mouse press, frame two the mouse release and the
    // press of A, frame three the release of A.
    Frame(rt, {ev::MouseDown({5, 5}), ev::MouseUp({5, 5}), ev::KeyDown(KeyCode::A), ev::KeyUp(KeyCode::A)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));  // queued behind the release, so order is kept
    Frame(rt);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    Frame(rt);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST(Input, FingersGetSmallIdsAndTheFirstDrivesTheMouse) {
    Runtime rt;
    Frame(rt, {ev::TouchDown(9001, {10, 10})});
    // The platform's ids 9001 and 4242 become 0 and 1. The mouse stays with the first finger, so
    // its position is (20, 10) and not (300, 10).
    Frame(rt, {ev::TouchDown(4242, {300, 10}), ev::TouchMove(9001, {20, 10})});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(20, 10));

    Frame(rt, {ev::TouchUp(9001, {20, 10})});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame(rt);
    ASSERT_EQ(Input::touchCount(), 1);
    // The index is a place in the list, not the finger's id: finger 1 moves up to index 0 but
    // keeps its id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_FALSE(Input::GetMouseButton(0));  // the second finger does not take over the mouse

    Frame(rt, {ev::TouchDown(77, {50, 50})});  // the free id 0 is used again
    // The new finger takes id 0 yet comes second in the list, behind the one that was already
    // down.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    Frame(rt, {ev::TouchCancel(4242, {300, 10})});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame(rt);
    EXPECT_EQ(Input::touchCount(), 1);
    // An index out of range gives a touch with the id -1 instead of failing.
    EXPECT_EQ(Input::GetTouch(-1).fingerId, -1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
}

TEST(Input, QuickTapsOnOneSpotCountUp) {
    Runtime rt;
    Frame(rt, {ev::TouchDown(1, {100, 100})});
    Frame(rt, {ev::TouchUp(1, {100, 100})});
    Frame(rt, {ev::TouchDown(1, {105, 100})});
    // The second press is 5 units from the first and comes two frames later, which is near and
    // soon enough to count as the same series.
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    Frame(rt, {ev::TouchUp(1, {105, 100})});
    rt.StepFrames(30, kDt);  // half a second later it is a new first tap
    Frame(rt, {ev::TouchDown(1, {105, 100})});
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
}

TEST(Input, KeysTextAndWheel) {
    Runtime rt;
    Frame(rt, {ev::KeyDown(KeyCode::LeftShift), ev::Text("H"), ev::Text("\xC3\xA9"), ev::Wheel({0, 1}), ev::Wheel({0, 2})});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(Input::anyKeyDown());
    // Text pieces join in the order they came. The second is one character of two UTF-8 bytes,
    // which must arrive whole.
    EXPECT_EQ(Input::inputString(), "H\xC3\xA9");
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));

    Frame(rt, {ev::KeyDown(KeyCode::LeftShift, true), ev::KeyDown(KeyCode::Backspace, true)});
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftShift));  // a repeat is not a new press
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    // Backspace had no first press, and a repeat alone does not make a key held.
    EXPECT_FALSE(Input::GetKey(KeyCode::Backspace));
    EXPECT_EQ(Input::frameEvents().size(), 2u);  // but repeats are visible to text fields
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));

    Frame(rt, {ev::KeyUp(KeyCode::LeftShift)});
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(Input::anyKey());

    EXPECT_EQ(KeyCodeFromName(KeyCodeName(KeyCode::F12)), KeyCode::F12);
    EXPECT_EQ(KeyCodeFromName("Alpha7"), KeyCode::Alpha7);
    EXPECT_EQ(KeyCodeFromName("Q"), KeyCode::Q);
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), KeyCode::None);
}

TEST(Input, LosingFocusLetsGoOfEverything) {
    Runtime rt;
    Frame(rt, {ev::TouchDown(3, {10, 10}), ev::KeyDown(KeyCode::W)});
    Frame(rt, {ev::Focus(false)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    // The only finger also held the left button, so cancelling the touch must release that too.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame(rt, {ev::TouchUp(3, {10, 10})});  // the platform's late release changes nothing
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// No runtime exists in this test, so the static queries have no state to read and must answer as
// if nothing were pressed.
TEST(Input, WithoutARuntimeQueriesAnswerEmpty) {
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    Input::Submit(ev::MouseDown({1, 1}));  // dropped, not crashed
}
