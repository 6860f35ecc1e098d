// The frame visits only components with work in each phase, in creation order, and keeps that
// right while hooks enable, disable, make and destroy components during the frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

std::vector<std::string> g_log;

// Has every per-frame hook; `onUpdate` lets a test act from inside the Update pass.
class Busy : public Component {
public:
    std::string tag;
    std::function<void()> onUpdate;
    void Start() override { g_log.push_back(tag + ":Start"); }
    void FixedUpdate() override { g_log.push_back(tag + ":Fixed"); }
    void Update() override {
        g_log.push_back(tag + ":Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { g_log.push_back(tag + ":Late"); }
};

// Only a Start: it must still start where it stands in creation order.
class StartOnly : public Component {
public:
    std::string tag;
    void Start() override { g_log.push_back(tag + ":Start"); }
};

class Idle : public Component {};

template <class T>
T* Add(const std::string& tag) {
    auto* c = GameObject::Create(tag)->AddComponent<T>();
    c->tag = tag;
    return c;
}

class PhaseListTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // 1/50 s frames: exactly one fixed step each.
    void Frame() { rt.Step(0.02f); }
    Runtime rt;
};

}  // namespace

TEST_F(PhaseListTest, StartRunsInCreationOrderBetweenTheHooksOfOthers) {
    Add<Busy>("a");
    Add<StartOnly>("b");
    Add<Busy>("c");
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Start", "a:Fixed", "b:Start", "c:Start", "c:Fixed", "a:Update",
                                               "c:Update", "a:Late", "c:Late"}));
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Fixed", "c:Fixed", "a:Update", "c:Update", "a:Late", "c:Late"}));
}

TEST_F(PhaseListTest, ComponentsWithoutAHookLeaveThatPhase) {
    for (int i = 0; i < 50; ++i) GameObject::Create("idle")->AddComponent<Idle>();
    Add<Busy>("busy");
    auto* off = Add<Busy>("off");
    off->SetEnabled(false);
    Frame();
    Frame();
    // Objects' transforms and the idle components are gone from every phase, and the disabled
    // busy one is in none until it is enabled (it has not started).
    for (int list : {Runtime::kFixedList, Runtime::kUpdateList, Runtime::kLateList}) EXPECT_EQ(rt.PhaseListSize(list), 1u);
    EXPECT_EQ(rt.PhaseListSize(Runtime::kStartList), 0u);
    // A new idle one learns nothing again: its class is known to have no per-frame hook.
    GameObject::Create("idle")->AddComponent<Idle>();
    Frame();
    for (int list : {Runtime::kFixedList, Runtime::kUpdateList, Runtime::kLateList}) EXPECT_EQ(rt.PhaseListSize(list), 1u);
    off->SetEnabled(true);
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"busy:Fixed", "off:Start", "off:Fixed", "busy:Update", "off:Update",
                                               "busy:Late", "off:Late"}));
    EXPECT_EQ(rt.PhaseListSize(Runtime::kStartList), 0u);
}

TEST_F(PhaseListTest, ChangesDuringTheUpdatePassKeepTheOrderOfAFullWalk) {
    auto* first = Add<Busy>("first");
    auto* later = Add<Busy>("later");
    auto* gone = Add<Busy>("gone");
    auto* last = Add<Busy>("last");
    Frame();
    later->SetEnabled(false);
    g_log.clear();
    Busy* made = nullptr;
    first->onUpdate = [&] {
        // Enabled again before its turn: it updates this frame. Destroyed now: never again.
        // Made now: from the next frame (its Start too, as it was made after the pass began).
        later->SetEnabled(true);
        DestroyImmediate(gone->gameObject());
        made = Add<Busy>("made");
        last->SetEnabled(false);
        first->onUpdate = nullptr;
    };
    rt.Step(0.01f);  // no fixed step
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:Update", "later:Update", "first:Late", "later:Late"}));
    ASSERT_TRUE(made);
    g_log.clear();
    rt.Step(0.01f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:Fixed", "later:Fixed", "made:Start", "made:Fixed", "first:Update",
                                               "later:Update", "made:Update", "first:Late", "later:Late", "made:Late"}));
}

TEST_F(PhaseListTest, ADeferredDestroyStillUpdatesInItsFrameThenStops) {
    auto* a = Add<Busy>("a");
    auto* b = Add<Busy>("b");
    Frame();
    a->onUpdate = [&] { Destroy(b->gameObject()); };
    g_log.clear();
    rt.Step(0.01f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Update", "b:Update", "a:Late", "b:Late"}));
    a->onUpdate = nullptr;
    g_log.clear();
    rt.Step(0.01f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Fixed", "a:Update", "a:Late"}));
}

namespace {
struct Marker {
    virtual ~Marker() = default;
    int mark = 7;
};
// The component part sits after another base, so a cast moves the pointer.
class Mixed : public Marker, public Component {};
class MixedChild : public Mixed {};
}  // namespace

TEST_F(PhaseListTest, ComponentCastFindsBasesAndInterfacesByKind) {
    auto* go = GameObject::Create("go");
    auto* idle = go->AddComponent<Idle>();
    auto* mixed = go->AddComponent<MixedChild>();
    // Asked twice: the first answer is cast, the second read from the table.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(go->GetComponent<Idle>(), idle);
        EXPECT_EQ(go->GetComponent<Mixed>(), mixed);
        EXPECT_EQ(go->GetComponent<MixedChild>(), mixed);
        Marker* m = go->GetComponent<Marker>();
        ASSERT_EQ(m, static_cast<Marker*>(mixed));
        EXPECT_EQ(m->mark, 7);
        EXPECT_EQ(ComponentCast<Marker>(idle), nullptr);
        EXPECT_EQ(go->GetComponents<Component>().size(), 3u);
    }
    EXPECT_TRUE(mixed->Is<MixedChild>());
    EXPECT_FALSE(mixed->Is<Mixed>());
    EXPECT_TRUE(go->transform()->Is<Transform>());
}

TEST_F(PhaseListTest, InactiveObjectsAreInNoListUntilActivatedThenStartInCreationOrder) {
    auto* a = Add<Busy>("a");
    std::vector<GameObject*> asleep;
    for (int i = 0; i < 20; ++i) {
        auto* go = GameObject::Create("asleep");
        go->SetActive(false);
        go->AddComponent<Busy>()->tag = "z";
        asleep.push_back(go);
    }
    auto* c = Add<Busy>("c");
    Frame();
    for (int list : {Runtime::kFixedList, Runtime::kUpdateList, Runtime::kLateList}) EXPECT_EQ(rt.PhaseListSize(list), 2u);
    EXPECT_EQ(rt.PhaseListSize(Runtime::kStartList), 0u);
    // Woken during the pass by the first one: it stands between a and c and so runs there.
    asleep[3]->GetComponent<Busy>()->tag = "b";
    a->onUpdate = [&] {
        asleep[3]->SetActive(true);
        a->onUpdate = nullptr;
    };
    g_log.clear();
    rt.Step(0.01f);  // no fixed step
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Update", "b:Start", "b:Update", "c:Update", "a:Late", "b:Late", "c:Late"}));
    asleep[3]->SetActive(false);
    c->SetEnabled(false);
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:Fixed", "a:Update", "a:Late"}));
    (void)c;
}
