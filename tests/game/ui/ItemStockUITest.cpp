/*
 * Checks the marker shown over a full item pile: when it appears, where it stands, and what
 * happens once the pile is gone. The test holds on to the stock model shared with the pile's
 * controller and changes it directly; the marker sees this through the controller in the next
 * frame.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/stage/ItemStockModel.h"
#include "tarn/game/ui/ItemStockUI.h"
#include "tarn/tests/game/ui/ListsFixture.h"

using namespace Tarn;
using UiTest::ListsFixture;

class ItemStockUITest : public ListsFixture {
protected:
    // A template that fails to parse records a failure and gives null, so the caller asserts the
    // result before using it.
    ItemStockController* MakePile(std::shared_ptr<ItemStockModel> model) {
        std::string error;
        auto tmpl = Engine::Template::Parse(nlohmann::json::parse(R"({
            "name": "ProducePile",
            "components": [{"type": "ItemStockPositionGeneratorGridYXZ"},
                           {"type": "ItemStockController", "fields": {"generator": ""}}]})"),
                                            "ProducePile.json", error);
        EXPECT_TRUE(tmpl) << error;
        auto* pile = tmpl ? Engine::Instantiate<ItemStockController>(*tmpl) : nullptr;
        if (pile) pile->Initialize(std::move(model), false);
        return pile;
    }
};

TEST_F(ItemStockUITest, MarkerShowsWhileThePileIsFullAndFollowsIt) {
    auto model = std::make_shared<ItemStockModel>(false);
    model->SetNewItem(std::make_shared<ItemModel>(1, 0, 3));
    model->SetMax(3);
    ItemStockController* pile = MakePile(model);
    ASSERT_TRUE(pile);
    pile->transform()->SetPosition({3, 0, 2});
    auto* marker = Make<ItemStockUI>("Templates/UI/ItemStockUI", root->transform());
    ASSERT_TRUE(marker);
    marker->Initialize(pile, mainCamera, uiCamera);
    auto shown = [&] { return marker->gameObject()->activeSelf(); };

    Step();
    EXPECT_FALSE(shown());
    // Two of three is still short of full, so the marker must wait for the third.
    model->Add(1);
    model->Add(1);
    Step();
    EXPECT_FALSE(shown());
    model->Add(1);
    Step();
    EXPECT_TRUE(shown());
    auto* rect = marker->GetComponent<Engine::RectTransform>();
    Engine::Vector2 expected = Projected(pile->transform()->position()), onScreen = OnScreen(rect);
    EXPECT_NEAR(onScreen.x, expected.x, 0.5f);
    EXPECT_NEAR(onScreen.y, expected.y, 0.5f);

    // Only the pile moves here and the stock stays the same, so following can't depend on a change
    // of the model.
    pile->transform()->SetPosition({-2, 0, 4});
    Step();
    expected = Projected(pile->transform()->position());
    onScreen = OnScreen(rect);
    EXPECT_NEAR(onScreen.x, expected.x, 0.5f);
    EXPECT_NEAR(onScreen.y, expected.y, 0.5f);

    model->Remove(1);
    Step();
    EXPECT_FALSE(shown()) << "taken from: no longer full";

    // A pile that holds nothing is never "full", even when it may hold nothing either.
    while (!model->IsEmpty()) model->Remove(1);
    // Count and maximum are now both 0, so a bare comparison of the two would call the pile full.
    model->SetMax(0);
    Step();
    EXPECT_FALSE(shown());

    // The pile goes with its stage; the marker stays hidden and harmless.
    Engine::Destroy(pile->gameObject());
    // Destroy is deferred, so the frames cover both the removal and an update of the marker with
    // no pile left.
    Step(2);
    EXPECT_FALSE(shown());
}
