/*
 * Checks the reactive streams: how subjects deliver values, how operators chain, how subscriptions
 * end, and how a FrameClock turns frames into streams. Delivery happens inside OnNext and
 * TickUpdate, so tests push values and then read what the callbacks recorded. Clock tests call
 * BeginFrame with a rising number before each TickUpdate, because a subscription made with
 * EveryUpdate hears only frames after its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/rx/Subject.h"

using namespace Engine;

TEST(SubjectTest, ObserversAddedOrRemovedDuringDeliveryFollowTheSnapshot) {
    Subject<int> s;
    std::vector<int> a, b;
    // Declared ahead of the subscription so that the callback can capture it and end itself.
    Disposable subA;
    subA = s.Subscribe([&](const int& v) {
        a.push_back(v);
        // The returned Disposable is dropped, yet the observer goes on hearing 2 and 3: only
        // Dispose ends a subscription, not losing its handle.
        if (v == 1) s.Subscribe([&](const int& w) { b.push_back(w); });
        // The observer leaves while handling 2; the other one still gets that value, and 3 reaches
        // only the other.
        if (v == 2) subA.Dispose();
    });
    s.OnNext(1);
    s.OnNext(2);
    s.OnNext(3);
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{2, 3})) << "a late observer does not see the value being delivered";
    s.OnCompleted();
    bool completedLate = false;
    // Subscribing to a finished subject reports completion at once.
    s.Subscribe([](const int&) {}, {}, [&] { completedLate = true; });
    EXPECT_TRUE(completedLate);
}

TEST(ObservableTest, OperatorsComposeAndStopAfterCompletion) {
    Subject<int> s;
    std::vector<int> out;
    bool done = false;
    s.AsObservable()
        .Where([](const int& v) { return v % 2 == 0; })
        .Select([](const int& v) { return v * 10; })
        .DistinctUntilChanged()
        .Take(3)
        .Subscribe([&](const int& v) { out.push_back(v); }, {}, [&] { done = true; });
    // The evens 2, 2, 4, 6, 8, 10 become 20, 20, 40, 60 and so on. The repeated 20 is dropped
    // before Take counts, so 60 is the third value and completes the stream; 8 and 10 find no
    // observer.
    for (int v : {1, 2, 2, 3, 4, 6, 8, 10}) s.OnNext(v);
    EXPECT_EQ(out, (std::vector<int>{20, 40, 60}));
    EXPECT_TRUE(done);
    EXPECT_FALSE(s.HasObservers()) << "completion releases the upstream subscription";
}

TEST(ObservableTest, ColdStreamsRunPerSubscriptionAndFirstFailsWhenEmpty) {
    int runs = 0;
    // The function runs anew for each subscriber, so the first sees run 1 and the second run 2. It
    // finishes at once and has nothing to release, hence the empty Disposable.
    auto cold = Observable<int>::Create([&](Observer<int> o) {
        ++runs;
        o.onNext(runs);
        o.onCompleted();
        return Disposable::Empty();
    });
    int a = 0, b = 0;
    cold.Subscribe([&](const int& v) { a = v; });
    cold.Subscribe([&](const int& v) { b = v; });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    bool failed = false;
    // First has no value to give when the stream ends empty, so it reports an error instead of
    // completing.
    Rx::Empty<int>().First().Subscribe([](const int&) {}, [&](Error) { failed = true; });
    EXPECT_TRUE(failed);
    std::vector<int> merged;
    Subject<int> x, y;
    Observable<int>::Merge({x.AsObservable(), y.AsObservable()}).Subscribe([&](const int& v) { merged.push_back(v); });
    x.OnNext(1);
    y.OnNext(2);
    EXPECT_EQ(merged, (std::vector<int>{1, 2}));
}

TEST(ObservableTest, CompositeClearEndsEverythingAndStaysUsable) {
    Subject<int> s;
    int count = 0;
    CompositeDisposable cd;
    s.Subscribe([&](const int&) { ++count; }).AddTo(cd);
    s.OnNext(1);
    // Clear ends what the composite holds but lets it take more, so 1 and 3 are counted and 2 is
    // not. After Dispose the composite is finished for good, and 4 is not counted either.
    cd.Clear();
    s.OnNext(2);
    s.Subscribe([&](const int&) { ++count; }).AddTo(cd);
    s.OnNext(3);
    cd.Dispose();
    s.Subscribe([&](const int&) { ++count; }).AddTo(cd);  // added after Dispose: ended at once
    s.OnNext(4);
    EXPECT_EQ(count, 2);
}

TEST(FrameStreamTest, TickSubscribersAddedOrRemovedDuringATickAndAtTheClocksEnd) {
    std::vector<std::string> heard;
    bool detached = false;
    {
        // The inner scope ends the clock before the final checks, while the late subscription is
        // still open.
        FrameClock clock;
        clock.BeginFrame(1);
        Disposable late, second;
        auto first = Rx::EveryUpdate().Subscribe([&] {
            // Frame 2 records "first", adds "late" and ends "second". Frame 3 records "first" and
            // "late". Frame 4 comes after "first" is disposed, so only "late" is heard.
            heard.push_back("first");
            if (!late) late = Rx::EveryUpdate().Subscribe([&] { heard.push_back("late"); });
            second.Dispose();
        });
        second = Rx::EveryUpdate().Subscribe([&] { heard.push_back("second"); });
        // The fourth callback is separate from value, error and completion; here it runs when the
        // clock lets the listener go.
        clock.UpdateTicks().Subscribe(Observer<FrameClock::Tick>{[](const FrameClock::Tick&) {}, {}, {}, [&] { detached = true; }});
        clock.TickUpdate({1 / 60.f, 1 / 60.f, 1});  // the subscription's own frame: nothing for EveryUpdate
        clock.BeginFrame(2);
        clock.TickUpdate({1 / 60.f, 1 / 60.f, 2});
        clock.BeginFrame(3);
        clock.TickUpdate({1 / 60.f, 1 / 60.f, 3});
        first.Dispose();
        clock.BeginFrame(4);
        clock.TickUpdate({1 / 60.f, 1 / 60.f, 4});
        EXPECT_FALSE(detached);
    }
    // "second" was ended by "first" in the same tick, before its turn; "late" starts a frame later.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late", "late"}));
    EXPECT_TRUE(detached) << "a clock that ends lets go of its listeners";
}

// A subscriber that leaves during a tick is let go after the tick, once the list is whole again:
// what it held may end another subscription then, and those still listening keep their order.
TEST(FrameStreamTest, LeavingSubscribersAreLetGoOnceTheListIsWhole) {
    // Its destructor ends another subscription, so letting go of one callback changes the
    // subscriber list again.
    struct EndsWhenLetGo {
        Disposable* other = nullptr;
        ~EndsWhenLetGo() {
            if (other) other->Dispose();
        }
    };
    std::vector<std::string> heard;
    FrameClock clock;
    clock.BeginFrame(1);
    // The name and the extra action are captured by copy, since the callback outlives this call.
    auto every = [&](std::string name, std::function<void()> also = {}) {
        return clock.Every(FrameClock::Phase::Update, [&heard, name, also](const FrameClock::Tick&) {
            heard.push_back(name);
            if (also) also();
        }, 1);
    };
    Disposable a, b, c, d, e;
    auto held = std::make_shared<EndsWhenLetGo>();
    held->other = &d;
    a = every("a", [&] { b.Dispose(); });
    b = every("b", [held] {});
    // Now only b's callback holds the object, so its destructor runs exactly when the clock lets
    // go of b.
    held.reset();
    c = every("c");
    d = every("d");
    e = every("e");
    // All five subscribed during frame 1, so the first tick given is that of frame 2.
    for (long frame = 2; frame <= 4; ++frame) {
        clock.BeginFrame(frame);
        clock.TickUpdate({1 / 60.f, 1 / 60.f, frame});
    }
    // Frame 2: b leaves before its turn, and letting it go after the tick ends d.
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c", "d", "e", "a", "c", "e", "a", "c", "e"}));
}

TEST(FrameStreamTest, ThrottleFirstFrameDropsClicksForTheWindow) {
    FrameClock clock;
    Subject<Unit> clicks;
    int passed = 0;
    ThrottleFirstFrame(clicks.AsObservable(), 30).Subscribe([&](const Unit&) { ++passed; });
    // As in the frame loop, clicks arrive before the frame's update tick.
    long frame = 0;
    auto frameWithClick = [&] {
        ++frame;
        clock.BeginFrame(frame);
        clicks.OnNext();
        clock.TickUpdate({1 / 60.f, 1 / 60.f, frame});
    };
    frameWithClick();  // passes
    for (int i = 0; i < 30; ++i) frameWithClick();  // dropped for the next 30 frames
    EXPECT_EQ(passed, 1);
    // This is frame 32. The click of frame 1 passed, so frames 2 to 31 were the 30 dropped ones.
    frameWithClick();
    EXPECT_EQ(passed, 2);
}
