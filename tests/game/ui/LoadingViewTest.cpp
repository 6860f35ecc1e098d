/*
 * Drives the loading view through the scene loader's own template. A showing without a time lasts
 * until it is hidden, while a timed one returns a stream that gives one value when the showing
 * ends. Step moves the frames on, 60 to a second, and Result counts what the stream delivered.
 * Running out, hiding, replacing and destroying must each end a timed showing with exactly one
 * value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/ui/LoadingView.h"
#include "tarn/tests/game/ui/UiFixture.h"

using namespace Tarn;
using UiTest::UiFixture;

class LoadingViewTest : public UiFixture {
protected:
    // The scene loader's template as the game starts it, with the loading view inside.
    void SetUp() override {
        auto loaderTemplate = Engine::Assets::Load<Engine::Template>("Templates/System/SceneLoader");
        ASSERT_TRUE(loaderTemplate);
        loader = Engine::Instantiate<SceneLoader>(*loaderTemplate);
        ASSERT_TRUE(loader);
        view = loader->loadingView.Get();
        ASSERT_TRUE(view);
        dots = view->transform()->Find("Dots")->gameObject()->GetComponent<Engine::UI::Text>();
        ASSERT_TRUE(dots);
    }

    struct Result {
        int values = 0;
        bool completed = false;
    };
    static void Watch(const Engine::Observable<Engine::Unit>& stream, Result& r) {
        // The callbacks write into r by reference, so the Result has to outlive the subscription.
        stream.Subscribe([&r](const Engine::Unit&) { ++r.values; }, {}, [&r] { r.completed = true; });
    }

    SceneLoader* loader = nullptr;
    LoadingView* view = nullptr;
    Engine::UI::Text* dots = nullptr;
};

TEST_F(LoadingViewTest, SceneLoaderShowsAndHidesTheView) {
    EXPECT_FALSE(view->gameObject()->activeSelf());
    view->ShowLoading();
    EXPECT_TRUE(view->IsShowing());
    EXPECT_TRUE(view->gameObject()->activeInHierarchy());
    Step(200);
    EXPECT_TRUE(view->IsShowing()) << "an untimed view stays until hidden";
    view->HideLoading();
    EXPECT_FALSE(view->IsShowing());
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(LoadingViewTest, TimedViewRunsTheDotsEveryHalfSecondAndClosesAtTheEnd) {
    Result r;
    Watch(view->ShowLoading(3.f), r);
    std::vector<std::string> labels{dots->text()};
    // Labels are read at frames 0, 30, 60, 90, 120 and 150, which covers two full turns of the
    // three labels.
    for (int half = 1; half <= 5; ++half) {
        Step(30);
        labels.push_back(dots->text());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"..", "...", ".", "..", "...", "."}));
    // 150 + 29 = 179 frames leave the view open; the 180th, at 3 s, closes it.
    Step(29);
    EXPECT_TRUE(view->IsShowing()) << "still open just before 3 s";
    EXPECT_EQ(r.values, 0);
    Step();
    EXPECT_FALSE(view->IsShowing());
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_EQ(r.values, 1);
    EXPECT_TRUE(r.completed);
    Step(60);
    EXPECT_EQ(r.values, 1) << "the timer ended with the showing";
    EXPECT_EQ(dots->text(), ".");
}

TEST_F(LoadingViewTest, ZeroTimeClosesAtOnceAndTellsALateSubscriber) {
    // The showing is over before Watch subscribes, so the stream has to repeat its value and
    // completion for a late subscriber.
    auto stream = view->ShowLoading(0.f);
    EXPECT_FALSE(view->IsShowing());
    Result r;
    Watch(stream, r);
    EXPECT_EQ(r.values, 1);
    EXPECT_TRUE(r.completed);
}

TEST_F(LoadingViewTest, TimedViewEndsEarlyWhenHiddenReplacedOrDestroyed) {
    Result hidden, replaced, destroyed;
    Watch(view->ShowLoading(3.f), hidden);
    Step(10);
    view->HideLoading();
    EXPECT_EQ(hidden.values, 1);

    Watch(view->ShowLoading(3.f), replaced);
    Step(10);
    // ShowLoading is evaluated before Watch, so the replaced stream ends before the new one has a
    // subscriber.
    Watch(view->ShowLoading(3.f), destroyed);
    EXPECT_EQ(replaced.values, 1) << "a new timed showing ends the previous one";
    EXPECT_EQ(dots->text(), "..");
    Engine::Destroy(loader->gameObject());
    Step();
    EXPECT_EQ(destroyed.values, 1);
    EXPECT_TRUE(destroyed.completed);
}
