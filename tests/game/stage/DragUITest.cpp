/*
 * Feeds scripted touches to a draggable UI element and collects the deltas it publishes. The
 * runtime plays one script across several phases, so each StepFrames call must end between two
 * gestures, and the collected deltas are cleared or checked before the next one starts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/input/ScriptedInput.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/stage/DragUI.h"

using namespace Engine;

TEST(DragUI, PressOnTheElementReportsFrameDeltasWhileOneFingerStaysDown) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Screen::SetPlatformSize(800, 600);
    auto* canvas = RectTransform::Create("Canvas");
    canvas->gameObject()->AddComponent<Canvas>();
    auto* box = RectTransform::Create("Pad", canvas);
    // Anchors and pivot at zero put the pad's corner on the canvas corner, so it covers 0 to 200
    // on both axes: (50, 50) hits it and (500, 500) misses.
    box->SetAnchors({0, 0}, {0, 0});
    box->SetPivot({0, 0});
    box->SetSizeDelta({200, 200});
    box->gameObject()->AddComponent<UI::Image>();
    auto* drag = box->gameObject()->AddComponent<Tarn::DragUI>();
    std::vector<Vector2> deltas;
    drag->DragAsObservable().Subscribe([&](const Vector2& d) { deltas.push_back(d); });

    auto script = ScriptedInput::Create();
    script->Down(1, {50, 50}).Move(2, {60, 50}).Up(3)                      // before Initialize: nothing
        .Down(10, {50, 50}).Move(11, {60, 50}).Move(12, {90, 70}).Up(14)   // a drag
        .Down(20, {500, 500}).Move(21, {520, 500}).Up(22)                  // outside the element
        .Down(30, {50, 50}).Move(31, {70, 50}).Down(32, {300, 300}, 1).Move(33, {90, 50}).Up(34).Up(35, 1);
    script->Start();
    rt.StepFrames(5);
    EXPECT_TRUE(deltas.empty());

    drag->Initialize();
    rt.StepFrames(10);  // to frame 15
    // From (50, 50) the moves give (10, 0) and (30, 20); the idle frame 13 and the release in
    // frame 14 add a zero delta each.
    EXPECT_EQ(deltas, (std::vector<Vector2>{{10, 0}, {30, 20}, {0, 0}, {0, 0}}))
        << "one delta per frame from the press, the frame of the release included";
    deltas.clear();
    rt.StepFrames(10);
    EXPECT_TRUE(deltas.empty()) << "a press elsewhere starts no drag";
    rt.StepFrames(10);
    // The move in frame 31 gives 20; after the second finger lands in frame 32, the first finger's
    // move to 90 adds nothing.
    EXPECT_EQ(deltas, (std::vector<Vector2>{{20, 0}})) << "a second finger ends the drag silently";
}
