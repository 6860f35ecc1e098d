/*
 * Checks the pool that a component gets by deriving from PreloadTemplate. One Coin in the scene
 * acts as the template: GetInstance hands out copies of it, Release parks them for reuse, Load
 * makes copies ahead of time and UnloadAll destroys them. The tests follow copies through this
 * cycle by pointer identity, active state, parent and the length of LoadedLists.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/assets/PreloadTemplate.h"

namespace PoolTest {

class Coin : public QV::PreloadTemplate<Coin> {
public:
    // The fixture sets 7 on the template, so a copy that shows 1 was default-built and not copied.
    int value = 1;
    template <class V>
    void VisitFields(V& v) {
        v("value", value);
    }
};

}  // namespace PoolTest

using PoolTest::Coin;

namespace {

// Builds a template with a position, a changed field and a child, so that a copy can be checked
// for all three, plus a separate object under which idle copies are parked.
struct Pool : ::testing::Test {
    Engine::Runtime rt;
    Coin* coin = nullptr;
    Engine::Transform* parking = nullptr;
    void SetUp() override {
        Engine::ComponentRegistry::Instance().Register<Coin>("PoolTestCoin");
        auto* go = Engine::GameObject::Create("Coin");
        go->transform()->SetPosition({1, 2, 3});
        coin = go->AddComponent<Coin>();
        coin->value = 7;
        Engine::GameObject::Create("Sparkle", go->transform());
        parking = Engine::GameObject::Create("Parking")->transform();
    }
};

}  // namespace

TEST_F(Pool, NewCopiesAreNumberedAndCarryTheTemplatesFieldsAndChildren) {
    Coin* a = coin->GetInstance();
    Coin* b = coin->GetInstance();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->gameObject()->Name(), "PoolTest.Coin(0)");
    EXPECT_EQ(b->gameObject()->Name(), "PoolTest.Coin(1)");
    EXPECT_EQ(a->value, 7);
    EXPECT_EQ(a->Origin(), coin);
    EXPECT_TRUE(a->transform()->Find("Sparkle"));
    EXPECT_EQ(a->transform()->position(), Engine::Vector3(1, 2, 3));
    EXPECT_TRUE(a->gameObject()->activeSelf());
}

TEST_F(Pool, AReleasedCopyIsParkedAndHandedOutAgain) {
    coin->SetParentObj(parking);
    Coin* a = coin->GetInstance();
    // The copy is released without naming the pool; it finds its way back through its origin.
    a->Release();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->parent(), parking);
    EXPECT_EQ(coin->GetInstance(), a);
    EXPECT_TRUE(a->gameObject()->activeSelf());

    // Not from this pool: untouched.
    auto* stranger = Engine::GameObject::Create("Stranger")->AddComponent<Coin>();
    // A Coin that did not come from this template must stay active and keep its lack of a parent.
    coin->Release(stranger);
    EXPECT_TRUE(stranger->gameObject()->activeSelf());
    EXPECT_EQ(stranger->transform()->parent(), nullptr);
}

TEST_F(Pool, PreloadedCopiesComeFirstThenNewOnes) {
    // Makes three inactive copies under the given parent.
    coin->Load(parking, 3, false);
    ASSERT_EQ(coin->LoadedLists().size(), 3u);
    for (auto& s : coin->LoadedLists()) {
        EXPECT_FALSE(s.instance->gameObject()->activeSelf());
        EXPECT_EQ(s.instance->transform()->parent(), parking);
    }
    std::vector<Coin*> got;
    // Three requests use up the preloaded copies in list order, and the fourth has to create one.
    // The list keeps copies that are in use, so it grows to four, and numbering continues at 3.
    for (int i = 0; i < 4; ++i) got.push_back(coin->GetInstance());
    EXPECT_EQ(got[0], coin->LoadedLists()[0].instance.Get());
    EXPECT_EQ(got[2], coin->LoadedLists()[2].instance.Get());
    EXPECT_EQ(coin->LoadedLists().size(), 4u);
    EXPECT_EQ(got[3]->gameObject()->Name(), "PoolTest.Coin(3)");
}

TEST_F(Pool, CopiesDestroyedFromOutsideAreDroppedAndUnloadAllDestroysTheRest) {
    coin->Load(2);
    Coin* first = coin->LoadedLists()[0].instance.Get();
    // Destroys a copy behind the pool's back. The next request must drop the dead entry and return
    // the second copy, which leaves one entry.
    Engine::DestroyImmediate(first->gameObject());
    Coin* next = coin->GetInstance();
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(coin->LoadedLists().size(), 1u);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Engine::Ref<Coin> keep(next);
    coin->UnloadAll();
    EXPECT_TRUE(coin->LoadedLists().empty());
    EXPECT_FALSE(keep);
}
