/*
 * Runs animator controllers written as JSON text through a runtime that is stepped by hand, so
 * that a state change, event or pose can be checked on an exact frame. A test sets parameters or
 * calls Play between steps, lets Step carry out the update, then reads back layer 0's state, the
 * recorded callbacks or the transforms of the posed nodes. The later tests feed in faulty
 * controllers and build animators through the component registry and from content files on disk.
 * Object pointers here are raw and belong to the runtime, so they are used only while it lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/anim/Register.h"
#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/rx/FrameClock.h"

using namespace Engine;

namespace {
// One step of the 60 Hz clock: 15 steps make 0.25 s and 30 make 0.5 s, which is how the frame
// counts below are chosen.
constexpr float kDt = 1.f / 60.f;

// Reports a failed conversion as a test failure but still returns the controller. It does not call
// Validate, so a controller that reads well but makes no sense, such as one with a transition to a
// state that does not exist, comes through without complaint.
std::shared_ptr<AnimatorController> Controller(const char* json) {
    auto c = std::make_shared<AnimatorController>();
    std::string error;
    EXPECT_TRUE(FromJson(*c, nlohmann::json::parse(json), error, {true})) << error;
    return c;
}

// A vehicle: idles, drives off on "StartTrigger"; the integer "State" picks walk or idle from
// any state; "Sit" is a half-second state that ends and moves on to "Parked" by exit time.
const char* kVehicle = R"({
    "name": "Vehicle",
    "parameters": [
        {"name": "State", "type": "Int"},
        {"name": "StartTrigger", "type": "Trigger"},
        {"name": "Fast", "type": "Bool"},
        {"name": "Speed", "type": "Float"}
    ],
    "layers": [{
        "name": "Base",
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "transitions": [
                {"destination": "Drive", "conditions": [{"parameter": "StartTrigger"}]},
                {"destination": "Rush", "conditions": [{"parameter": "Fast", "mode": "If"},
                                                      {"parameter": "Speed", "mode": "Greater", "threshold": 2}]}
            ]},
            {"name": "Walk"},
            {"name": "Drive"},
            {"name": "Rush"},
            {"name": "Sit", "motion": {"length": 0.5}, "transitions": [
                {"destination": "Parked", "hasExitTime": true, "exitTime": 1}
            ]},
            {"name": "Parked"}
        ],
        "anyStateTransitions": [
            {"destination": "Walk", "conditions": [{"parameter": "State", "mode": "Equals", "threshold": 1}]},
            {"destination": "Idle", "conditions": [{"parameter": "State", "mode": "Equals", "threshold": 2}]}
        ]
    }]
})";

// Member order matters: the runtime is built first because the object and its animator are created
// inside it, and the constructor body sets the controller once all three exist. go and anim do not
// own what they point to.
struct Rig {
    Runtime rt;
    GameObject* go = GameObject::Create("rig");
    Animator* anim = go->AddComponent<Animator>();
    explicit Rig(const char* json) { anim->SetController(Controller(json)); }
    std::string State() { return anim->GetCurrentAnimatorStateInfo(0).name; }
};
}  // namespace

TEST(Animator, ParametersDriveTransitionsInTheFrameTheyAreSet) {
    Rig r(kVehicle);
    EXPECT_EQ(r.State(), "Idle");
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Idle");

    // Set between steps, the trigger waits for the next update, which takes the transition and
    // uses it up.
    r.anim->SetTrigger("StartTrigger");
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Drive");

    // Any-state transitions by an integer; they do not restart their own state.
    r.anim->SetInteger("State", 1);
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Walk");
    r.rt.StepFrames(3, kDt);
    // Walk has no motion, yet its clock runs as if it were one second long. The entry frame adds
    // nothing and the next three give 3/60 = 0.05; a restart while State is still 1 would keep
    // this near zero.
    EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 3 * kDt, 1e-5);
    // The hash and the name reach the same parameter: it is written by hash here and read by name
    // below.
    r.anim->SetInteger(Animator::StringToHash("State"), 2);
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Idle");
    EXPECT_EQ(r.anim->GetInteger("State"), 2);

    // The trigger was used up by the first transition: Idle stays.
    r.anim->SetInteger("State", 0);
    // With State at 0 neither any-state condition holds, so from here only Idle's own transitions
    // can move the machine.
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Idle");

    // All conditions must hold.
    r.anim->SetBool("Fast", true);
    // Greater is strict: Speed 2 against the threshold 2 does not pass, while 2.5 does.
    r.anim->SetFloat("Speed", 2);
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Idle");
    r.anim->SetFloat("Speed", 2.5f);
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Rush");

    // A trigger reset before the update is not taken.
    r.anim->Play("Idle", 0);
    // Speed is still 2.5, so leaving Fast on would send Idle to Rush again and hide what the
    // trigger does.
    r.anim->SetBool("Fast", false);
    r.anim->SetTrigger("StartTrigger");
    r.anim->ResetTrigger("StartTrigger");
    r.rt.Step(kDt);
    EXPECT_EQ(r.State(), "Idle");
}

TEST(Animator, AStatesEndIsSeenOnTheFrameItIsDue) {
    Rig r(kVehicle);
    std::vector<long> endFrames;
    r.anim->OnStateEndedAsObservable().Subscribe([&](const AnimatorStateEvent& e) {
        EXPECT_EQ(e.stateName, "Sit");
        endFrames.push_back(Time::frameCount());
    });
    // What game code watches: the first frame on which "Sit" has ended (or has been left).
    long watchedEnd = 0;
    r.rt.Step(kDt);
    // Play is called between frames, so the first frame that advances "Sit" is the next one, hence
    // the + 1.
    const long start = Time::frameCount() + 1;
    r.anim->Play("Sit", 0, 0);
    // Read before any step, to show that Play switches the state itself and does not wait for an
    // update.
    auto info = r.anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Sit"));  // at once
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.loop);
    EXPECT_EQ(info.normalizedTime, 0.f);
    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        r.rt.Step(kDt);
        auto now = r.anim->GetCurrentAnimatorStateInfo(0);
        seen.push_back(now.name);
        // Both halves are needed. The exit-time transition happens in the same update that ends
        // "Sit", so a poll after the step finds "Parked" and may never see "Sit" with a time of 1
        // or more. Zero stands for "not seen yet", and only the first match is kept.
        if (!watchedEnd && !(now.IsName("Sit") && now.normalizedTime < 1)) watchedEnd = Time::frameCount();
    }
    // Played during 30 frames of 1/60 s: its own frame and 29 more.
    EXPECT_EQ(endFrames, std::vector<long>{start + 29});
    EXPECT_EQ(watchedEnd, start + 29);
    // Index i is the state after i + 1 steps: 29 steps make 0.483 s, still short of the end, and
    // 30 make the full 0.5 s.
    EXPECT_EQ(seen[28], "Sit");
    EXPECT_EQ(seen[29], "Parked");  // the exit-time transition is taken in the same update
}

TEST(Animator, EventsCallTheirReceiversOnTheFrameTheyAreDue) {
    Rig r(R"({"parameters": [{"name": "Go", "type": "Trigger"}], "layers": [{"states": [
        {"name": "Wait", "transitions": [{"destination": "Fly", "conditions": [{"parameter": "Go"}]}]},
        {"name": "Fly", "motion": {"length": 0.5, "loop": true, "events": [
            {"time": 0, "functionName": "OnStart"},
            {"time": 0.25, "functionName": "OnPutGold", "intParameter": 7}
        ]}}
    ]}]})");
    std::vector<std::string> calls;
    auto frame = [] { return std::to_string(Time::frameCount()); };
    // The handle is kept because this receiver is removed later. The one for "OnPutGold" is
    // dropped at once and its receiver stays connected, so letting go of a handle does not
    // unsubscribe.
    auto start = r.anim->AddEventReceiver("OnStart", [&] { calls.push_back("start@" + frame()); });
    r.anim->AddEventReceiver("OnPutGold", [&](const AnimationEvent& e) {
        calls.push_back("put" + std::to_string(e.intParameter) + "@" + frame());
    });
    r.rt.Step(kDt);  // frame 1
    r.anim->SetTrigger("Go");
    // Ends at frame 41, before the second round's "OnPutGold", which would be due on 32 + 15 = 47.
    r.rt.StepFrames(40, kDt);  // frames 2..41
    // Entered on frame 2 by the transition: its time-0 event fires at once; 0.25 s is 15 frames
    // later, and the loop starts again 30 frames after the entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"start@2", "put7@17", "start@32"}));

    calls.clear();
    start.Dispose();
    // The last argument is a fraction of the length, not seconds: 0.5 of a 0.5 s clip starts it at
    // 0.25 s. An event lying exactly on the starting point still fires.
    r.anim->Play("Fly", 0, 0.5f);  // from the middle: the 0.25 s event is due at once
    r.rt.Step(kDt);
    EXPECT_EQ(calls, (std::vector<std::string>{"put7@" + frame()}));
}

TEST(Animator, AHandlerMayChangeOrEndTheAnimator) {
    Rig r(R"({"layers": [{"states": [
        {"name": "A", "motion": {"length": 1, "events": [
            {"time": 0.1, "functionName": "Jump"}, {"time": 0.1, "functionName": "Late"}]}},
        {"name": "B"}
    ]}]})");
    int late = 0;
    auto jump = r.anim->AddEventReceiver("Jump", [&] { r.anim->Play("B", 0); });
    r.anim->AddEventReceiver("Late", [&] { ++late; });
    // Ten steps are 0.167 s, enough to pass both events at 0.1 s.
    r.rt.StepFrames(10, kDt);
    EXPECT_EQ(r.State(), "B");
    EXPECT_EQ(late, 0);  // the rest of A's events are not due once B plays

    // Without this the old handler would still answer "Jump" by moving to B, mixing the first case
    // into the second.
    jump.Dispose();
    r.anim->Play("A", 0);
    // The Ref can be tested after the object is destroyed, while r.go and r.anim are then dangling
    // and must not be used. "Late" keeps its receiver, so its count would show an event that fired
    // after the destruction.
    Ref<GameObject> go(r.go);
    r.anim->AddEventReceiver("Jump", [&] { DestroyImmediate(r.go); });
    r.rt.StepFrames(10, kDt);  // destroyed from inside its own update: nothing more happens
    EXPECT_FALSE(go);
    EXPECT_EQ(late, 0);
}

TEST(Animator, ClipsPoseNodesFoundByPath) {
    Rig r(R"({"layers": [{"states": [{"name": "Spin", "motion": {"length": 1, "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 4, 0]}]},
        {"path": "Body/Rotor", "property": "localEulerAngles", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]},
        {"path": "", "property": "localScale", "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]},
        {"path": "Body/Light", "property": "active", "keys": [{"time": 0, "value": [0]}, {"time": 0.5, "value": [1]}]},
        {"path": "Missing", "property": "localPosition", "keys": [{"time": 0, "value": [1, 1, 1]}]}
    ]}}]}]})");
    // Nodes made after the controller was set are found once the state is bound again.
    auto* body = GameObject::Create("Body", r.go->transform());
    auto* rotor = GameObject::Create("Rotor", body->transform());
    auto* light = GameObject::Create("Light", body->transform());
    // Binds the curves to the new nodes and also applies the pose at time 0, so the light is off
    // before any step. The curve for "Missing" finds no node and leaves the others working.
    r.anim->Rebind();
    EXPECT_FALSE(light->activeSelf());
    r.rt.StepFrames(15, kDt);  // a quarter second
    // A quarter of the way from (0, 0, 0) to (2, 4, 0) is (0.5, 1, 0).
    EXPECT_NEAR(body->transform()->localPosition().x, 0.5f, 1e-4);
    EXPECT_NEAR(body->transform()->localPosition().y, 1.f, 1e-4);
    // A quarter turn, not the short way back: Euler keys turn through 360.
    EXPECT_NEAR(Angle(rotor->transform()->localRotation(), Euler(0, 90, 0)), 0.f, 0.05f);
    EXPECT_EQ(r.go->transform()->localScale(), Vector3(1, 1, 1));  // held before its first key
    // Halfway between the keys 0 and 1 the node is still off; "active" is a switch that has turned
    // on by the time the 0.5 s key is passed.
    EXPECT_FALSE(light->activeSelf());
    r.rt.StepFrames(30, kDt);  // 0.75 s
    // Three quarters of 360 is 270. Blending the two end rotations directly would give no turn at
    // all, since 0 and 360 degrees are the same orientation.
    EXPECT_NEAR(Angle(rotor->transform()->localRotation(), Euler(0, 270, 0)), 0.f, 0.05f);
    // 0.75 s lies halfway between the keys at 0.5 and 1, so the scale is halfway from 1 to 3.
    EXPECT_NEAR(r.go->transform()->localScale().x, 2.f, 1e-3);
    EXPECT_TRUE(light->activeSelf());
    r.rt.StepFrames(60, kDt);  // past the end: the last keys hold
    EXPECT_EQ(body->transform()->localPosition(), Vector3(2, 4, 0));
    EXPECT_EQ(r.go->transform()->localScale(), Vector3(3, 3, 3));
}

TEST(Animator, SpeedsScaleTimeAndZeroHolds) {
    Rig r(R"({"layers": [{"states": [{"name": "Run", "speed": 2, "motion": {"length": 1, "loop": true}}]}]})");
    r.rt.StepFrames(15, kDt);
    // The state's own speed of 2 doubles the time: 15 steps are 0.25 s and count as 0.5 of the
    // one-second clip.
    EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
    r.anim->SetSpeed(0);
    r.rt.StepFrames(15, kDt);
    EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
    r.anim->SetSpeed(1);
    // The animator's speed multiplies the state's: 45 steps at 1 × 2 add 1.5 to the held 0.5.
    r.rt.StepFrames(45, kDt);
    EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.f, 1e-4);  // loops count on
    // An inactive animator keeps its state and does not advance.
    r.go->SetActive(false);
    // Had it kept running, these ten steps would have added a third of a loop.
    r.rt.StepFrames(10, kDt);
    r.go->SetActive(true);
    EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.f, 1e-4);
}

// Faults show at three stages: a value that cannot be read fails in FromJson, a controller that
// contradicts itself fails in Validate, and one that is used all the same logs warnings while its
// sound parts go on.
TEST(Animator, FaultyControllersAndCallsAreReportedNotFatal) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"destination": "Nowhere", "hasExitTime": true}]}]}]})",
         "no state \"Nowhere\""},
        {R"({"parameters": [{"name": "On", "type": "Bool"}], "layers": [{"states": [{"name": "A", "transitions": [
            {"destination": "A", "conditions": [{"parameter": "On", "mode": "Greater"}]}]}]}]})",
         "does not suit"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"destination": "A"}]}]}]})", "conditions or an exit time"},
        {R"({"layers": [{"states": [{"name": "A", "motion": {"curves": [{"property": "colour", "keys": []}]}}]}]})",
         "unknown property"},
        {R"({"layers": [{"states": [{"name": "A", "motion": {"curves": [{"property": "localScale",
            "keys": [{"time": 0, "value": [1, 1]}]}]}}]}]})",
         "takes 3 numbers"},
        {R"({"layers": [{"defaultState": "B", "states": [{"name": "A"}]}]})", "no default state"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Controller expects the conversion to succeed, so these faults are left for Validate to
        // find. The message is matched by a fragment only.
        EXPECT_FALSE(Controller(c.json)->Validate(error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // An unknown type name already fails while reading, and the message names a type that would be
    // accepted.
    AnimatorController bad;
    std::string error;
    EXPECT_FALSE(FromJson(bad, nlohmann::json::parse(R"({"parameters": [{"name": "X", "type": "Colour"}]})"), error));
    EXPECT_NE(error.find("Trigger"), std::string::npos);

    // At run time: one warning per problem, and the rest of the controller works.
    std::vector<std::string> warnings;
    // The sink writes to a local vector by reference, so it has to be removed before that vector
    // goes away. It stays until the inner block has ended and thus also hears the rig being torn
    // down.
    int sink = Log::AddSink([&](LogLevel level, std::string_view m) {
        if (level >= LogLevel::Warning) warnings.emplace_back(m);
    });
    {
        Rig r(cases[0].json);
        r.anim->SetInteger("Nope", 1);
        r.anim->SetInteger("Nope", 2);
        r.anim->Play("Nowhere");
        // 1.5 s takes A past its end, where the transition to the unknown state could come up
        // again and again; A has to stay and the warning must not repeat.
        r.rt.StepFrames(90, kDt);
        EXPECT_EQ(r.State(), "A");
        // An animator without a controller accepts calls and reports a state with an empty name.
        Animator* bare = GameObject::Create("bare")->AddComponent<Animator>();
        bare->SetTrigger("Go");
        EXPECT_EQ(bare->GetCurrentAnimatorStateInfo(0).name, "");
    }
    Log::RemoveSink(sink);
    auto count = [&](const char* text) {
        return std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.find(text) != std::string::npos; });
    };
    // The prefix tells this warning from the one by Play, which names the same state.
    EXPECT_EQ(count("transitions[0]: no state \"Nowhere\""), 1);
    EXPECT_EQ(count("no parameter \"Nope\""), 1);
    EXPECT_EQ(count("Play: no state \"Nowhere\""), 1);
}

TEST(Animator, RegisteredAndConfiguredFromData) {
    Runtime rt;
    // Makes "Animator" known to the registry, which is asked for it by name below.
    RegisterAnimComponents();
    auto* go = GameObject::Create("machine");
    std::string error;
    auto* anim = dynamic_cast<Animator*>(ComponentRegistry::Instance().Create(*go, "Animator", {{"speed", 0}}, error));
    ASSERT_TRUE(anim) << error;
    EXPECT_EQ(anim->speed(), 0.f);
    anim->SetController(Controller(R"({"layers": [{"states": [{"name": "Main", "motion": {"length": 1}}]}]})"));
    // Half a second at the speed 0 given in the data: the time stays at 0 although the controller
    // came later.
    rt.StepFrames(30, kDt);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    EXPECT_TRUE(anim->HasState(0, Animator::StringToHash("Main")));
    EXPECT_EQ(anim->layerCount(), 1);
}

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tarn/engine/content/Assets.h"

TEST(Animator, ControllerAndClipLoadByAddress) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path root = fs::temp_directory_path() / ("tarn_anim_" + std::to_string(::getpid()));
    fs::create_directories(root / "catalog");
    fs::create_directories(root / "anim");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // runtime reads it.
    auto write = [&](const fs::path& p, const char* text) { std::ofstream(root / p) << text; };
    write("catalog/anim.json", R"({"Anim/Heli": "anim/heli.json", "Anim/HeliMain": "anim/heli_main.json"})");
    // The state names its clip by address instead of holding a motion, so loading the controller
    // has to bring in a second file.
    write("anim/heli.json", R"({"name": "Heli", "layers": [{"states": [{"name": "Main", "clip": "Anim/HeliMain"}]}]})");
    write("anim/heli_main.json", R"({"length": 2, "curves": [{"path": "", "property": "localPosition",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 10, 0]}]}]})");
    {
        // The options must be filled in before the runtime is built from them. The block ends the
        // runtime before its content directory is deleted.
        RuntimeOptions o;
        o.contentPath = root.string();
        Runtime rt(o);
        RegisterAnimComponents();
        auto* go = GameObject::Create("heli");
        std::string error;
        auto* anim = dynamic_cast<Animator*>(
            ComponentRegistry::Instance().Create(*go, "Animator", {{"controller", "Anim/Heli"}}, error));
        ASSERT_TRUE(anim) << error;
        rt.StepFrames(60, kDt);
        // One second into the two-second clip is half of the rise to 10.
        EXPECT_NEAR(go->transform()->localPosition().y, 5.f, 1e-3);
        EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 2.f);
        // An unknown controller address makes the whole creation fail with null, and the error
        // names the address.
        EXPECT_FALSE(ComponentRegistry::Instance().Create(*go, "Animator", {{"controller", "Anim/None"}}, error));
        EXPECT_NE(error.find("Anim/None"), std::string::npos);
    }
    fs::remove_all(root);
}
