/*
 * Records the order in which component hooks run as objects are created, activated, moved,
 * destroyed and carried across scene loads. Probe components append "tag:hook" lines to a log
 * owned by the fixture, and the tests compare that log after stepping the runtime by hand. Several
 * effects wait for a step, such as Start, destruction and scene loads, so where a check stands
 * relative to rt.Step is part of what it tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

// Global because Awake can run inside AddComponent, before a test could hand the probe a log. Each
// test's Runtime is a local of the test body, so it is gone before TearDown clears this pointer.
std::vector<std::string>* g_log = nullptr;

class Probe : public Component {
public:
    std::string tag;
    int updates = 0;
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }

private:
    void Say(const char* what) {
        if (g_log) g_log->push_back(tag + ":" + what);
    }
};

class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
};

// The tag is set after the component is added. On an active object Awake and OnEnable therefore
// log an empty tag, while under an inactive parent they run later and carry it.
Probe* AddProbe(GameObject* go, std::string tag) {
    auto* p = go->AddComponent<Probe>();
    p->tag = std::move(tag);
    return p;
}

}  // namespace

TEST_F(LifetimeTest, HooksRunInOrderAndDestroyIsDeferredToFrameEnd) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* go = GameObject::Create("A");
    Probe* p = go->AddComponent<Probe>();
    // Awake and OnEnable run as the component is added; the tag is set after, so they log as ":".
    p->tag = "a";
    rt.Step(1 / 60.f);
    EXPECT_EQ(p->updates, 1);
    // Refs turn false once their object is destroyed; the raw pointers p and go must not be used
    // after the next step.
    Ref<Probe> ref(p);
    Ref<GameObject> goRef(go);

    class Killer : public Component {
    public:
        Ref<Probe> target;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            if (!target) return;
            Destroy(target->gameObject());
            // Read right after the Destroy call in the same Update, when the target must still be
            // alive.
            sawAliveAfterDestroy = static_cast<bool>(target);
            target = nullptr;
        }
    };
    auto* killer = GameObject::Create("K")->AddComponent<Killer>();
    killer->target = ref;
    rt.Step(1 / 60.f);
    EXPECT_TRUE(killer->sawAliveAfterDestroy) << "destruction waits for the end of the frame";
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    std::vector<std::string> expected{":Awake", ":OnEnable", "a:Start", "a:OnDisable", "a:OnDestroy"};
    EXPECT_EQ(log, expected);
}

TEST_F(LifetimeTest, ChildrenAreDestroyedWithTheirParentAndOnDestroyRunsOnce) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent->transform());
    auto* grandchild = GameObject::Create("G", child->transform());
    Probe* pc = AddProbe(child, "c");
    Probe* pg = AddProbe(grandchild, "g");
    Ref<Probe> rc(pc), rg(pg);
    rt.Step(1 / 60.f);
    // Drops the entries from waking, so that only what destruction logs is left.
    log.clear();
    // Destroying a parent and then its child in the same frame is harmless.
    bool done = false;
    // The system would run in every later frame too; the flag keeps it from touching the raw
    // pointers once their objects are gone.
    rt.AddSystem(FramePhase::Update, 0, [&] {
        if (done) return;
        done = true;
        Destroy(parent);
        Destroy(child);
    });
    rt.Step(1 / 60.f);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rg);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:OnDestroy"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "g:OnDestroy"), 1);
    // The parent was the only root, so none may remain.
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
}

TEST_F(LifetimeTest, InactiveObjectsWakeWhenActivatedAndStopUpdating) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* child = GameObject::Create("C", parent->transform());
    Probe* p = AddProbe(child, "c");
    rt.Step(1 / 60.f);
    EXPECT_TRUE(log.empty()) << "nothing wakes under an inactive parent";
    // Activating wakes the child; Start and the first Update come with the step. The count of 1
    // shows that the step taken while inactive did not update it.
    parent->SetActive(true);
    rt.Step(1 / 60.f);
    EXPECT_EQ(log, (std::vector<std::string>{"c:Awake", "c:OnEnable", "c:Start"}));
    EXPECT_EQ(p->updates, 1);
    parent->SetActive(false);
    rt.Step(1 / 60.f);
    EXPECT_EQ(p->updates, 1);
    EXPECT_EQ(log.back(), "c:OnDisable");
    // Reparenting under an active root wakes it again.
    child->transform()->SetParent(nullptr);
    EXPECT_EQ(log.back(), "c:OnEnable");
}

TEST_F(LifetimeTest, PersistentObjectsSurviveSingleModeLoads) {
    Runtime rt;
    rt.StartFirstScene("One");
    auto* keep = GameObject::Create("Keep");
    auto* child = GameObject::Create("KeepChild", keep->transform());
    DontDestroyOnLoad(child);  // moves the whole root
    auto* drop = GameObject::Create("Drop");
    Ref<GameObject> k(keep), d(drop);
    int loaded = 0;
    // Filtered by name, so that loads of other scenes do not count.
    rt.sceneLoaded.Add([&](Scene* s, LoadSceneMode) { if (s->name() == "Two") ++loaded; });
    SceneManager::LoadScene("Two");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One") << "loads wait for the next frame";
    rt.Step(1 / 60.f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
    EXPECT_TRUE(k);
    EXPECT_FALSE(d);
    EXPECT_EQ(rt.Find("KeepChild"), child);
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    rt.Step(1 / 60.f);
    // The single-mode load removed "One", which leaves "Two" and "Extra".
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two") << "additive loads keep the active scene";
}

TEST_F(LifetimeTest, ConstructionScopeDefersWakeUntilFieldsAreSet) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Probe* p = nullptr;
    {
        // Awake and OnEnable wait for this scope to end, so they already see the tag, unlike in
        // the first test.
        Runtime::ConstructionScope scope;
        auto* go = GameObject::Create("Built");
        p = go->AddComponent<Probe>();
        p->tag = "built";
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"built:Awake", "built:OnEnable"}));
}

TEST_F(LifetimeTest, ComponentsFoundThroughTheHierarchy) {
    Runtime rt;
    rt.StartFirstScene("Test");
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root->transform());
    auto* b = GameObject::Create("B", a->transform());
    Probe* pb = AddProbe(b, "b");
    Probe* pr = AddProbe(root, "r");
    // The search starts at the object itself: B finds its own probe, while A has none and goes up
    // to the root's.
    EXPECT_EQ(b->GetComponentInParent<Probe>(), pb);
    EXPECT_EQ(a->GetComponentInParent<Probe>(), pr);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
    // B stays active itself but sits under an inactive A, so the default search drops its probe
    // and passing true brings it back.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    // Path lookup still passes through A, although A is inactive at this point.
    EXPECT_EQ(root->transform()->Find("A/B"), b->transform());
    EXPECT_EQ(root->transform()->Find("A/X"), nullptr);
    EXPECT_EQ(rt.FindObjectsOfType<Probe>().size(), 1u);
}
