#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/BoxCollider.h"
#include "tarn/engine/physics/PhysicsWorld.h"
#include "tarn/engine/physics/Rigidbody.h"
#include "tarn/engine/physics/ShapeOverlap.h"
#include "tarn/engine/physics/SphereCollider.h"
#include "tarn/engine/physics/TriggerObservables.h"

using namespace Engine;

namespace {
// Writes every contact it is told about into a shared log: "<object> Enter <other object>".
std::vector<std::string>* g_log = nullptr;

class ContactLog : public Component {
public:
    void OnTriggerEnter(Collider& o) override { Write("Enter", o); }
    void OnTriggerStay(Collider& o) override { Write("Stay", o); }
    void OnTriggerExit(Collider& o) override { Write("Exit", o); }

private:
    void Write(const char* what, Collider& o) {
        if (g_log) g_log->push_back(gameObject()->Name() + " " + what + " " + o.gameObject()->Name());
    }
};

struct Fixture {
    RuntimeOptions Options() {
        RuntimeOptions o;
        o.fixedDeltaTime = 0.02f;
        return o;
    }
    Runtime rt{Options()};
    std::vector<std::string> log;
    GameObject* pile;
    GameObject* player;
    Fixture() {
        g_log = &log;
        pile = GameObject::Create("pile");
        pile->AddComponent<ContactLog>();  // before the collider: asleep first when deactivated
        pile->AddComponent<BoxCollider>()->SetIsTrigger(true);
        player = GameObject::Create("player");
        player->AddComponent<SphereCollider>()->SetRadius(0.5f);
        player->AddComponent<ContactLog>();
        player->transform()->SetPosition({5, 0, 0});
    }
    ~Fixture() { g_log = nullptr; }
    // One frame of exactly one fixed step; returns what was logged in it.
    std::vector<std::string> Frame(float dt = 0.02f) {
        log.clear();
        rt.Step(dt);
        return log;
    }
};
using Log = std::vector<std::string>;
}  // namespace

TEST(TriggerContacts, EnterThenStayThenExitToBothObjects) {
    Fixture f;
    EXPECT_EQ(f.Frame(), Log{});
    f.player->transform()->SetPosition({0.9f, 0, 0});  // sphere reaches x = 0.4, box ends at 0.5
    EXPECT_EQ(f.Frame(), (Log{"pile Enter player", "player Enter pile"}));
    EXPECT_EQ(f.Frame(), (Log{"pile Stay player", "player Stay pile"}));
    EXPECT_EQ(f.Frame(), (Log{"pile Stay player", "player Stay pile"}));
    f.player->transform()->SetPosition({1.0f, 0, 0});  // only touching: no longer overlapping
    EXPECT_EQ(f.Frame(), (Log{"pile Exit player", "player Exit pile"}));
    EXPECT_EQ(f.Frame(), Log{});
}

TEST(TriggerContacts, EveryFixedStepOfALongFrameCountsAndShortFramesMayHaveNone) {
    Fixture f;
    f.player->transform()->SetPosition({0, 0, 0});
    EXPECT_EQ(f.Frame(0.1f), (Log{"pile Enter player", "player Enter pile", "pile Stay player", "player Stay pile",
                                  "pile Stay player", "player Stay pile", "pile Stay player", "player Stay pile",
                                  "pile Stay player", "player Stay pile"}));
    EXPECT_EQ(f.Frame(0.01f), Log{});  // half a fixed step: no physics step this frame
    EXPECT_EQ(f.Frame(0.01f).size(), 2u);
}

TEST(TriggerContacts, EndingAColliderInAnyWayExitsAtOnce) {
    struct Way {
        const char* name;
        void (*end)(Fixture&);
        Log heard;                  // right away, before any further step
        void (*restore)(Fixture&);  // null: gone for good
    } ways[] = {
        {"disable the collider", [](Fixture& f) { f.player->GetComponent<Collider>()->SetEnabled(false); },
         {"pile Exit player", "player Exit pile"}, [](Fixture& f) { f.player->GetComponent<Collider>()->SetEnabled(true); }},
        // The deactivated side hears its exit too, whatever the order of its components.
        {"deactivate the object", [](Fixture& f) { f.pile->SetActive(false); }, {"pile Exit player", "player Exit pile"},
         [](Fixture& f) { f.pile->SetActive(true); }},
        {"destroy the object", [](Fixture& f) { Destroy(f.player); }, {"pile Exit player", "player Exit pile"}, nullptr},
        {"destroy the collider", [](Fixture& f) { Destroy(f.pile->GetComponent<Collider>()); },
         {"pile Exit player", "player Exit pile"}, nullptr},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Fixture f;
        f.player->transform()->SetPosition({0, 0, 0});
        f.Frame();
        f.Frame();
        f.log.clear();
        way.end(f);
        EXPECT_EQ(f.log, way.heard);
        EXPECT_EQ(PhysicsWorld::Current().contactCount(), 0u);
        EXPECT_EQ(f.Frame(), Log{});
        if (way.restore) {
            way.restore(f);
            EXPECT_EQ(f.Frame(), (Log{"pile Enter player", "player Enter pile"}));
        }
    }
}

TEST(TriggerContacts, OnlyPairsWithATriggerOnDifferentBodiesReport) {
    Fixture f;
    f.pile->GetComponent<Collider>()->SetIsTrigger(false);
    f.player->transform()->SetPosition({0, 0, 0});
    EXPECT_EQ(f.Frame(), Log{});  // two solid colliders: nothing
    f.player->GetComponent<Collider>()->SetIsTrigger(true);
    EXPECT_EQ(f.Frame().size(), 2u);
    f.pile->GetComponent<Collider>()->SetIsTrigger(false);
    f.player->GetComponent<Collider>()->SetIsTrigger(false);
    EXPECT_EQ(f.Frame(), (Log{"pile Exit player", "player Exit pile"}));

    // Colliders of one body (on the body's object and below it) ignore each other.
    GameObject* body = GameObject::Create("body");
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<SphereCollider>()->SetIsTrigger(true);
    body->transform()->SetPosition({20, 0, 0});
    GameObject* part = GameObject::Create("part", body->transform());
    part->AddComponent<BoxCollider>();
    part->AddComponent<ContactLog>();
    EXPECT_EQ(f.Frame(), Log{});
    // Two colliders on one object ignore each other too.
    GameObject* twin = GameObject::Create("twin");
    twin->transform()->SetPosition({-20, 0, 0});
    twin->AddComponent<SphereCollider>()->SetIsTrigger(true);
    twin->AddComponent<BoxCollider>();
    twin->AddComponent<ContactLog>();
    EXPECT_EQ(f.Frame(), Log{});
}

// A collider keeps its world shape between steps while nothing it is made from changes: each of
// these changes, without the collider's own transform moving (or moving a long way at once), is
// seen on the next step.
TEST(TriggerContacts, ChangesWithoutMovingAndLongMovesAreSeen) {
    Fixture f;
    auto* pileBox = f.pile->GetComponent<BoxCollider>();
    auto* playerSphere = f.player->GetComponent<SphereCollider>();
    GameObject* rig = GameObject::Create("rig");
    const Log enter{"pile Enter player", "player Enter pile"}, stay{"pile Stay player", "player Stay pile"},
        exit{"pile Exit player", "player Exit pile"};
    struct Change {
        const char* name;
        void (*apply)(Fixture&, BoxCollider&, SphereCollider&, GameObject& rig);
        const Log* heard;
    } changes[] = {
        {"the box grows", [](Fixture&, BoxCollider& b, SphereCollider&, GameObject&) { b.SetSize({12, 1, 1}); }, &enter},
        {"nothing changes", [](Fixture&, BoxCollider&, SphereCollider&, GameObject&) {}, &stay},
        {"the box shrinks", [](Fixture&, BoxCollider& b, SphereCollider&, GameObject&) { b.SetSize({1, 1, 1}); }, &exit},
        {"the sphere grows", [](Fixture&, BoxCollider&, SphereCollider& s, GameObject&) { s.SetRadius(5); }, &enter},
        {"the sphere shrinks", [](Fixture&, BoxCollider&, SphereCollider& s, GameObject&) { s.SetRadius(0.5f); }, &exit},
        {"the box's center moves", [](Fixture&, BoxCollider& b, SphereCollider&, GameObject&) { b.SetCenter({4.5f, 0, 0}); }, &enter},
        {"and back", [](Fixture&, BoxCollider& b, SphereCollider&, GameObject&) { b.SetCenter({0, 0, 0}); }, &exit},
        {"a parent moves",
         [](Fixture& f, BoxCollider&, SphereCollider&, GameObject& rig) {
             f.player->transform()->SetParent(rig.transform());
             rig.transform()->SetPosition({-5, 0, 0});
         },
         &enter},
        {"the box joins the parent", [](Fixture& f, BoxCollider&, SphereCollider&, GameObject& rig) { f.pile->transform()->SetParent(rig.transform()); }, &stay},
        {"a body on the parent of both", [](Fixture&, BoxCollider&, SphereCollider&, GameObject& rig) { rig.AddComponent<Rigidbody>()->SetIsKinematic(true); }, &exit},
        {"the body goes", [](Fixture&, BoxCollider&, SphereCollider&, GameObject& rig) { Destroy(rig.GetComponent<Rigidbody>()); }, &enter},
        {"a long way off", [](Fixture& f, BoxCollider&, SphereCollider&, GameObject&) { f.player->transform()->SetPosition({4000, 0, -9000}); }, &exit},
        {"and back at once", [](Fixture& f, BoxCollider&, SphereCollider&, GameObject&) { f.player->transform()->SetPosition({0.2f, 0, 0}); }, &enter},
        {"then still", [](Fixture&, BoxCollider&, SphereCollider&, GameObject&) {}, &stay},
    };
    EXPECT_EQ(f.Frame(), Log{});
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(f, *pileBox, *playerSphere, *rig);
        EXPECT_EQ(f.Frame(), *change.heard);
    }
}

// Colliders leaving from the middle of the world leave the others findable, and a collider that
// comes back starts afresh.
TEST(TriggerContacts, CollidersLeavingAndComingBackAreFoundAfresh) {
    Fixture f;
    std::vector<GameObject*> row;
    for (int i = 0; i < 40; ++i) {
        GameObject* go = GameObject::Create("row" + std::to_string(i));
        go->transform()->SetPosition({10.f + 3.f * static_cast<float>(i), 0, 0});
        go->AddComponent<SphereCollider>()->SetIsTrigger(true);
        go->AddComponent<ContactLog>();
        row.push_back(go);
    }
    EXPECT_EQ(f.Frame(), Log{});
    Destroy(row[3]);
    row[7]->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(f.Frame(), Log{});
    // The last one made took a freed place without moving; one that moves to it meets it there.
    row[0]->transform()->SetPosition({127.3f, 0, 0});
    EXPECT_EQ(f.Frame(), (Log{"row0 Enter row39", "row39 Enter row0"}));
    row[39]->transform()->SetPosition({0.3f, 0, 0});
    EXPECT_EQ(f.Frame(), (Log{"row0 Exit row39", "row39 Exit row0", "pile Enter row39", "row39 Enter pile"}));
    // The disabled one comes back, moved while it was out, to where the others are.
    row[7]->transform()->SetPosition({0, 0, 0.2f});
    row[7]->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_EQ(f.Frame(), (Log{"pile Enter row7", "row7 Enter pile", "pile Stay row39", "row39 Stay pile", "row7 Enter row39",
                              "row39 Enter row7"}));
    EXPECT_EQ(PhysicsWorld::Current().contactCount(), 3u);
}

TEST(TriggerContacts, ABodyMovesByItsVelocityOnEachStep) {
    Fixture f;
    auto* body = f.player->AddComponent<Rigidbody>();
    body->SetVelocity({-50, 0, 0});  // one unit per step
    f.player->transform()->SetPosition({2.5f, 0, 0});
    EXPECT_EQ(f.Frame(), Log{});  // at 1.5 the sphere reaches 1.0, the box ends at 0.5
    EXPECT_FLOAT_EQ(body->position().x, 1.5f);
    EXPECT_EQ(f.Frame(), (Log{"pile Enter player", "player Enter pile"}));
    body->SetIsKinematic(true);
    f.Frame();
    EXPECT_FLOAT_EQ(body->position().x, 0.5f);
}

TEST(TriggerContacts, HandlersMayEndContactsWhileTheyAreDelivered) {
    Fixture f;
    // The pile's first component switches the player's collider off on entering: the player then
    // hears only the exit, and nobody hears a stay or enter after it.
    class Closer : public Component {
    public:
        Collider* target = nullptr;
        void OnTriggerEnter(Collider&) override { target->SetEnabled(false); }
    };
    auto* closer = f.pile->AddComponent<Closer>();
    closer->target = f.player->GetComponent<Collider>();
    f.player->transform()->SetPosition({0, 0, 0});
    EXPECT_EQ(f.Frame(), (Log{"pile Enter player", "pile Exit player", "player Exit pile"}));
    EXPECT_EQ(f.Frame(), Log{});
}

// Who hears a contact is decided at each event, as handlers of earlier events in the same step
// may change it for later ones: here the first object's handler does something to the next ones
// while the step delivers the stays of three objects on the pile, in the order they were made.
TEST(TriggerContacts, HandlersChangingWhoHearsAreSeenByTheNextEvents) {
    class Meddler : public Component {
    public:
        std::function<void()> once;
        void OnTriggerStay(Collider& o) override {
            if (g_log) g_log->push_back(gameObject()->Name() + " Stay " + o.gameObject()->Name());
            if (auto act = std::exchange(once, nullptr)) act();
        }
    };
    struct Scene {
        GameObject *a, *b, *c, *far, *holder, *shelf;
    };
    struct Case {
        const char* name;
        void (*setUp)(Scene&);  // may be null
        void (*act)(Scene&);
        Log heard, next;
    };
    const Log all{"pile Stay a", "a Stay pile", "pile Stay b", "b Stay pile", "pile Stay c", "c Stay pile"};
    const Log withoutB{"pile Stay a", "a Stay pile", "pile Stay b", "pile Stay c", "c Stay pile"};
    const Log bLeft{"pile Stay a", "a Stay pile", "pile Exit b", "b Exit pile", "pile Stay c", "c Stay pile"};
    const Log bGone{"pile Stay a", "a Stay pile", "pile Stay c", "c Stay pile"};
    const Case cases[] = {
        {"a listener is added", [](Scene& s) { Destroy(s.c->GetComponent<ContactLog>()); },
         [](Scene& s) { s.c->AddComponent<ContactLog>(); }, all, all},
        {"a listener is destroyed at once", nullptr, [](Scene& s) { DestroyImmediate(s.b->GetComponent<ContactLog>()); },
         withoutB, withoutB},
        {"a listener is disabled", nullptr, [](Scene& s) { s.b->GetComponent<ContactLog>()->SetEnabled(false); }, withoutB,
         withoutB},
        {"a listener is enabled", [](Scene& s) { s.b->GetComponent<ContactLog>()->SetEnabled(false); },
         [](Scene& s) { s.b->GetComponent<ContactLog>()->SetEnabled(true); }, all, all},
        {"an object is deactivated", nullptr, [](Scene& s) { s.b->SetActive(false); }, bLeft, bGone},
        {"its parent is deactivated", [](Scene& s) { s.b->transform()->SetParent(s.holder->transform()); },
         [](Scene& s) { s.holder->SetActive(false); }, bLeft, bGone},
        {"it moves under an inactive parent", nullptr, [](Scene& s) { s.b->transform()->SetParent(s.shelf->transform()); },
         bLeft, bGone},
        // Not yet gone: the pile still hears it until the frame ends, the object itself nothing.
        {"it is to be destroyed", nullptr, [](Scene& s) { Destroy(s.b); },
         {"pile Stay a", "a Stay pile", "pile Stay b", "pile Stay c", "c Stay pile", "pile Exit b"}, bGone},
        {"a collider out of contact leaves", nullptr, [](Scene& s) { s.far->GetComponent<Collider>()->SetEnabled(false); },
         all, all},
        {"a later listener of the same object is disabled",
         [](Scene& s) { s.a->AddComponent<ContactLog>(); },
         [](Scene& s) { s.a->GetComponents<ContactLog>()[0]->SetEnabled(false); }, all, all},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture f;
        Scene s;
        auto make = [](const char* name, Vector3 at) {
            GameObject* go = GameObject::Create(name);
            go->transform()->SetPosition(at);
            go->AddComponent<SphereCollider>()->SetRadius(0.5f);
            return go;
        };
        s.a = make("a", {0.2f, 0, 0});
        auto* meddler = s.a->AddComponent<Meddler>();
        s.b = make("b", {0, 0, 0.2f});
        s.b->AddComponent<ContactLog>();
        s.far = make("far", {50, 0, 0});  // made before c, so that c takes its place when it leaves
        s.c = make("c", {-0.2f, 0, 0});
        s.c->AddComponent<ContactLog>();
        s.holder = GameObject::Create("holder");
        s.shelf = GameObject::Create("shelf");
        s.shelf->SetActive(false);
        if (test.setUp) test.setUp(s);
        for (int i = 0; i < 3; ++i) f.Frame();  // the enters, then stays as every step has them
        meddler->once = [&] { test.act(s); };
        EXPECT_EQ(f.Frame(), test.heard);
        EXPECT_EQ(f.Frame(), test.next);
    }
}

// A contact that an exit's handler ends (by switching a collider off) had its exit: the step's
// later events leave it out.
TEST(TriggerContacts, AContactEndedByAnExitHandlerHearsNoMoreInThatStep) {
    class Closer : public Component {
    public:
        Collider* target = nullptr;
        void OnTriggerExit(Collider&) override { target->SetEnabled(false); }
    };
    Fixture f;
    f.player->transform()->SetPosition({0.2f, 0, 0});
    GameObject* other = GameObject::Create("other");
    other->AddComponent<SphereCollider>()->SetRadius(0.5f);
    other->AddComponent<ContactLog>();
    f.player->AddComponent<Closer>()->target = other->GetComponent<Collider>();
    f.Frame();
    f.player->transform()->SetPosition({5, 0, 0});
    EXPECT_EQ(f.Frame(), (Log{"pile Exit player", "player Exit pile", "pile Exit other", "other Exit pile"}));
    EXPECT_EQ(f.Frame(), Log{});
}

TEST(TriggerContacts, ContactStreamsOfAnObjectEndWithIt) {
    Fixture f;
    Log seen;
    bool completed = false;
    OnTriggerEnterAsObservable(f.pile).Subscribe([&](Collider* c) { seen.push_back("enter " + c->gameObject()->Name()); },
                                                 {}, [&] { completed = true; });
    OnTriggerStayAsObservable(f.pile).Subscribe([&](Collider*) { seen.push_back("stay"); });
    OnTriggerExitAsObservable(f.pile->GetComponent<Collider>()).Subscribe([&](Collider*) { seen.push_back("exit"); });
    f.player->transform()->SetPosition({0, 0, 0});
    f.Frame();
    f.Frame();
    f.player->transform()->SetPosition({9, 0, 0});
    f.Frame();
    EXPECT_EQ(seen, (Log{"enter player", "stay", "exit"}));
    EXPECT_FALSE(completed);
    Destroy(f.pile);
    f.Frame();
    EXPECT_TRUE(completed);
    bool emptyDone = false;
    OnTriggerEnterAsObservable(static_cast<GameObject*>(nullptr)).Subscribe({}, {}, [&] { emptyDone = true; });
    EXPECT_TRUE(emptyDone);
}

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/physics/CapsuleCollider.h"
#include "tarn/engine/physics/Register.h"

TEST(PhysicsRegistration, CollidersAndBodiesAreMadeFromData) {
    Runtime rt;
    RegisterPhysicsComponents();
    auto* go = GameObject::Create("made");
    std::string error;
    auto& reg = ComponentRegistry::Instance();
    auto* box = dynamic_cast<BoxCollider*>(
        reg.Create(*go, "BoxCollider", {{"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 3, 4}}}, error));
    ASSERT_TRUE(box) << error;
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), Vector3(2, 3, 4));
    EXPECT_EQ(box->bounds().center, Vector3(0, 1, 0));
    auto* cap = dynamic_cast<CapsuleCollider*>(
        reg.Create(*go, "CapsuleCollider", {{"radius", 0.25}, {"height", 1.5}, {"direction", 2}}, error));
    ASSERT_TRUE(cap) << error;
    EXPECT_EQ(cap->direction(), 2);
    ASSERT_TRUE(reg.Create(*go, "SphereCollider", {{"radius", 2}}, error)) << error;
    auto* body = dynamic_cast<Rigidbody*>(reg.Create(*go, "Rigidbody", {{"isKinematic", true}}, error));
    ASSERT_TRUE(body) << error;
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(reg.Create(*go, "SphereCollider", {{"radius", "big"}}, error));
    EXPECT_NE(error.find("radius"), std::string::npos);
}

// The broad phase must miss no pair and report none twice, whatever the sizes: a crowd of small
// colliders, a few large ones spanning many cells, a flat one, and ones far from the rest.
TEST(TriggerContacts, EveryOverlappingPairIsFoundOnceAmongManySizes) {
    Runtime rt;
    std::vector<Collider*> all;
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65535.f;
    };
    for (int i = 0; i < 400; ++i) {
        auto* go = GameObject::Create("c" + std::to_string(i));
        go->transform()->SetPosition({next() * 40.f - 20.f, next() * 2.f, next() * 40.f - 20.f});
        go->transform()->SetRotation(Euler(0, next() * 360.f, 0));
        Collider* c;
        if (i % 2) {
            auto* b = go->AddComponent<BoxCollider>();
            b->SetSize({0.2f + next() * 2.f, 0.5f, 0.2f + next() * 2.f});
            c = b;
        } else {
            auto* s = go->AddComponent<SphereCollider>();
            s->SetRadius(0.1f + next());
            c = s;
        }
        c->SetIsTrigger(i % 3 != 0);
        all.push_back(c);
    }
    const Vector3 large[] = {{30, 1, 30}, {12, 3, 1}, {50, 0.01f, 50}};
    for (int i = 0; i < 3; ++i) {
        auto* b = GameObject::Create("large" + std::to_string(i))->AddComponent<BoxCollider>();
        b->SetSize(large[i]);
        b->SetIsTrigger(true);
        all.push_back(b);
    }
    auto* far = GameObject::Create("far")->AddComponent<SphereCollider>();
    far->transform()->SetPosition({5000, -300, 1e5f});
    far->SetIsTrigger(true);
    auto* farToo = GameObject::Create("farToo")->AddComponent<SphereCollider>();
    farToo->transform()->SetPosition({5000.5f, -300, 1e5f});
    all.push_back(far);
    all.push_back(farToo);

    auto& world = PhysicsWorld::Current();
    // Checks one step against every pair; returns the number of contacts. The step looks again
    // only at pairs with a collider in `changed` (all of them when empty).
    std::set<const Collider*> changed;
    auto check = [&](const std::vector<Collider*>& in) {
        world.Step(0.02f);
        std::size_t expected = 0, boundsMeet = 0, lookedAt = 0;
        for (std::size_t i = 0; i < in.size(); ++i)
            for (std::size_t j = i + 1; j < in.size(); ++j) {
                Collider* a = in[i];
                Collider* b = in[j];
                bool touch = (a->isTrigger() || b->isTrigger()) && ShapesOverlap(a->ComputeWorldShape(), b->ComputeWorldShape());
                EXPECT_EQ(world.InContact(*a, *b), touch) << a->gameObject()->Name() << " / " << b->gameObject()->Name();
                expected += touch;
                const Bounds p = a->bounds(), q = b->bounds();
                const bool meet = glm::all(glm::lessThanEqual(p.min(), q.max())) && glm::all(glm::lessThanEqual(q.min(), p.max()));
                boundsMeet += meet && (a->isTrigger() || b->isTrigger());
                lookedAt += meet && (a->isTrigger() || b->isTrigger()) && (changed.empty() || changed.count(a) || changed.count(b));
            }
        EXPECT_EQ(world.contactCount(), expected);
        // The broad phase on its own finds the same pairs as the step did, and no contact changes.
        EXPECT_EQ(world.lastCandidatePairs(), lookedAt);
        EXPECT_EQ(world.CountCandidatePairs(), boundsMeet);
        EXPECT_EQ(world.contactCount(), expected);
        return expected;
    };
    {
        SCOPED_TRACE("spread along every axis");
        EXPECT_GT(check(all), 100u);
        EXPECT_TRUE(world.InContact(*far, *farToo));
    }
    // Without the far ones the world is a few cells thick, as a stage on the ground is; some
    // colliders move, so the next step starts from the order the last one left.
    far->SetEnabled(false);
    farToo->SetEnabled(false);
    all.resize(all.size() - 2);
    for (std::size_t i = 0; i < all.size(); i += 7) {
        all[i]->transform()->Translate({next() * 30.f - 15.f, 0, next() * 30.f - 15.f});
        changed.insert(all[i]);
    }
    {
        SCOPED_TRACE("a flat world");
        EXPECT_GT(check(all), 100u);
        EXPECT_FALSE(world.InContact(*far, *farToo));
    }
    // Small moves keep most of a collider's cells; a crowd on one spot fills a cell beyond what
    // it holds in place, and thins out again as its members walk off in small steps.
    changed.clear();
    for (int i = 0; i < 12; ++i) {
        auto* s = GameObject::Create("crowd" + std::to_string(i))->AddComponent<SphereCollider>();
        s->SetRadius(0.3f);
        s->SetIsTrigger(true);
        s->transform()->SetPosition({-30.f + 0.01f * static_cast<float>(i), 0, -30.f});
        all.push_back(s);
        changed.insert(s);
    }
    {
        SCOPED_TRACE("a crowd");
        check(all);
    }
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE("walking off, step " + std::to_string(step));
        changed.clear();
        for (std::size_t i = 0; i < all.size(); i += 5) {
            all[i]->transform()->Translate({0.35f, 0, 0.2f});
            changed.insert(all[i]);
        }
        for (std::size_t i = all.size() - 12; i < all.size(); i += 1 + step % 3) {
            all[i]->transform()->Translate({0.4f, 0, 0.1f * static_cast<float>(i % 4)});
            changed.insert(all[i]);
        }
        check(all);
    }
}
