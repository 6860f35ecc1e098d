// The shipped player, companion, swipe manager and item templates and their catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Material.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/PlayerRegister.h"
#include "tarn/game/stage/StackSway.h"
#include "tarn/game/stage/SwipeManager.h"

using namespace Tarn;

namespace {

// Runs the shipped templates in a real runtime. The player components are registered before the
// content is installed, and templates are instantiated only after both.
class PlayerContent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlayerComponents();
        Engine::Content::Install(rt, TARN_SOURCE_DIR "/content");
    }
    // A failed load is recorded with its address but does not end the test. The caller gets null
    // and has to stop itself before using the result.
    template <class T>
    T* Root(const std::string& address) {
        auto t = Engine::Assets::Load<Engine::Template>(address);
        EXPECT_TRUE(t) << address;
        return t ? Engine::Instantiate<T>(t) : nullptr;
    }
    // Sets the animator's State parameter and returns the name of the state that layer 0 then
    // shows. The meaning of a number belongs to the controller: 1 gives Run on the player and Walk
    // on the companion.
    std::string StateAfter(Engine::Animator* a, int state) {
        a->SetInteger("State", state);
        // The animator takes up a changed parameter in its update, so frames have to run between
        // setting it and reading the state.
        rt.StepFrames(2, 1 / 60.f);
        return a->GetCurrentAnimatorStateInfo(0).name;
    }
    Engine::Runtime rt;
};

}  // namespace

TEST_F(PlayerContent, EveryAddressOfTheCatalogueLoads) {
    // The catalogue is read straight from disk, so the list of addresses does not depend on the
    // loader being tested.
    std::ifstream in(TARN_SOURCE_DIR "/content/catalog/player.json");
    const auto catalogue = nlohmann::json::parse(in);
    ASSERT_FALSE(catalogue.empty());
    for (auto& [address, file] : catalogue.items()) {
        std::string error;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Addresses with neither prefix are loaded as materials, so a new kind of
        // asset in the catalogue needs its own branch.
        if (address.rfind("Templates/", 0) == 0) EXPECT_TRUE(Engine::Assets::Load<Engine::Template>(address, error)) << address << ": " << error;
        else if (address.rfind("Animators/", 0) == 0) {
            auto controller = Engine::Assets::Load<Engine::AnimatorController>(address, error);
            ASSERT_TRUE(controller) << address << ": " << error;
            // Loading alone is not enough for a controller; it must also pass its own validation.
            // The ASSERT above guards this call, as the pointer would be null.
            EXPECT_TRUE(controller->Validate(error)) << address << ": " << error;
        } else {
            EXPECT_TRUE(Engine::Assets::Load<Engine::Material>(address, error)) << address << ": " << error;
        }
    }
}

TEST_F(PlayerContent, PlayerAndCompanionAreWiredAndAnimated) {
    auto* player = Root<PlayerController>("Templates/Player/Player");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->Anime(), nullptr);
    ASSERT_NE(player->Collider(), nullptr);
    EXPECT_TRUE(player->Collider()->isTrigger()) << "piles and import points are triggers the player walks into";
    ASSERT_NE(player->CompanionPosition(), nullptr);
    EXPECT_LT(player->CompanionPosition()->localPosition().z, 0.f) << "the companion walks behind";
    ASSERT_NE(player->StackPosition(), nullptr);
    EXPECT_LT(player->StackPosition()->localPosition().z, 0.f) << "the stack rides on the back";
    // Both offsets are negative, so smaller means further back: with the stack at -0.5 the
    // companion has to stand beyond -1.5.
    EXPECT_LT(player->CompanionPosition()->localPosition().z, player->StackPosition()->localPosition().z - 1.f)
        << "the companion keeps clear of a three-deep stack";

    Engine::Animator* anim = player->Anime();
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Idle");
    EXPECT_EQ(StateAfter(anim, 1), "Run");
    EXPECT_EQ(StateAfter(anim, 0), "Idle");
    // Enters the seat directly by name instead of through the State parameter. Setting State to 0
    // afterwards must not lead back to Idle, or the player would stand up during the result.
    anim->Play("CarSiting", 0);
    EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).loop) << "the result waits for the sitting to end";
    EXPECT_EQ(StateAfter(anim, 0), "CarSiting") << "nothing leads out of the seat";

    auto* companion = Root<CompanionController>("Templates/Player/Companion");
    ASSERT_NE(companion, nullptr);
    ASSERT_NE(companion->ItemStock(), nullptr);
    ASSERT_NE(companion->ItemStock()->Generator(), nullptr);
    // The 30 is written out here, not read from the configuration, so a change to the template's
    // slots has to be repeated in this line.
    EXPECT_EQ(companion->ItemStock()->Generator()->Create().size(), 30u) << "room for the shipped MaxItemStock";
    EXPECT_NE(companion->ItemStock()->gameObject()->GetComponent<StackSway>(), nullptr) << "the carried stack sways";
    auto* buddy = companion->gameObject()->GetComponentInChildren<Engine::Animator>();
    ASSERT_NE(buddy, nullptr);
    const char* names[] = {"Idle", "Walk", "CarryIdle", "CarryWalk", "Sit", "Idle"};
    // The state number is the index into the names. Starting at 1 makes the first step a real
    // change, and ending at 0 shows that the companion, unlike the player, can leave its seat.
    for (int s : {1, 2, 3, 4, 0}) EXPECT_EQ(StateAfter(buddy, s), names[s]) << s;

    auto* swipe = Root<SwipeManager>("Templates/Player/SwipeManager");
    EXPECT_NE(swipe, nullptr);
    // Instantiates each item on its own; the collider is required on both.
    for (const char* item : {"Templates/Items/Bill", "Templates/Items/GoldBar"}) {
        auto* c = Root<ItemController>(item);
        ASSERT_NE(c, nullptr) << item;
        EXPECT_NE(c->Collider(), nullptr) << item;
    }
}
