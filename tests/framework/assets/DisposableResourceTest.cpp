/*
 * Fixes when a resource is released and what its handles still give afterwards. The tests count
 * disposals and expect one for a resource, however many handles or calls are involved. A
 * reference-counted resource has a primary handle and dependents taken from it; the source goes
 * when the primary and its dependents have been disposed, or at once with DisposeForce. The last
 * tests cover handles that destroy an engine object and a loader made of two functions.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/assets/AnonymousResourceLoader.h"
#include "tarn/framework/assets/DisposableResource.h"

using namespace QV::AssetBundle;
using Engine::Disposable;

namespace {

struct Counted {
    int disposals = 0;
    // The disposal keeps a pointer to this counter, so the counter is declared before the handles
    // that use it and outlives them.
    Disposable Make() {
        return Disposable([this] { ++disposals; });
    }
};

std::shared_ptr<std::string> Text(const char* s) { return std::make_shared<std::string>(s); }

}  // namespace

TEST(DisposableResource, EachKindDisposesOnceAndKeepsOrDropsItsValue) {
    auto value = Text("v");
    struct Case {
        const char* what;
        bool valueAfterDispose;
    };
    Counted c;
    // The anonymous handle gets its value from a function and drops it on disposal. The other
    // three hold a given value and still return it afterwards.
    std::vector<std::pair<Case, ResourceHandle<std::string>>> handles = {
        {{"anonymous", false}, DisposableResource::Create<std::string>([&] { ++c.disposals; }, [value] { return value; })},
        {{"from value", true}, DisposableResource::Create(c.Make(), value)},
        {{"plus action", true}, DisposableResource::DoOnDispose<std::string>(DisposableResource::Create(Disposable::Empty(), value),
                                                                            [&] { ++c.disposals; })},
        {{"ref count", true}, DisposableResource::RefCount<std::string>(DisposableResource::Create(c.Make(), value))},
    };
    for (auto& [info, h] : handles) {
        SCOPED_TRACE(info.what);
        // The cases share one counter, so it starts from zero for each.
        c.disposals = 0;
        EXPECT_EQ(h->Value(), value);
        h->Dispose();
        h->Dispose();
        EXPECT_EQ(c.disposals, 1);
        EXPECT_EQ(h->Value() != nullptr, info.valueAfterDispose);
    }
}

TEST(DisposableResource, OnlyTheAnonymousHandleActsWhenReclaimedUndisposed) {
    Counted c;
    // The returned handle is not kept, so it is destroyed at the end of this statement, and that
    // alone runs its disposal.
    DisposableResource::Create<std::string>([&] { ++c.disposals; }, [] { return Text("v"); });
    EXPECT_EQ(c.disposals, 1);
    DisposableResource::Create(c.Make(), Text("v"));
    // Dropped undisposed like the one before, but these two kinds leave the source alone, and the
    // count stays at 1.
    DisposableResource::RefCount<std::string>(DisposableResource::Create(c.Make(), Text("v")));
    EXPECT_EQ(c.disposals, 1);
}

TEST(DisposableResource, DoOnDisposeDisposesTheSourceFirst) {
    std::vector<std::string> order;
    auto src = DisposableResource::Create(Disposable([&] { order.push_back("src"); }), Text("v"));
    DisposableResource::DoOnDispose<std::string>(src, [&] { order.push_back("act"); })->Dispose();
    EXPECT_EQ(order, (std::vector<std::string>{"src", "act"}));
}

TEST(RefCountDisposableResource, SourceGoesWithTheLastHolderInEitherOrder) {
    for (bool firstDependentFirst : {true, false}) {
        SCOPED_TRACE(firstDependentFirst);
        Counted c;
        auto primary = DisposableResource::RefCount<std::string>(DisposableResource::Create(c.Make(), Text("v")));
        auto a = primary->GetDisposableResource();
        auto b = primary->GetDisposableResource();
        primary->Dispose();
        // IsDisposed tells about the source, not about the call on the primary: two dependents
        // still hold it.
        EXPECT_FALSE(primary->IsDisposed());
        (firstDependentFirst ? a : b)->Dispose();
        // One of two dependents is gone; the other still keeps the source.
        EXPECT_EQ(c.disposals, 0);
        (firstDependentFirst ? b : a)->Dispose();
        EXPECT_EQ(c.disposals, 1);
        EXPECT_TRUE(primary->IsDisposed());
    }
}

TEST(RefCountDisposableResource, PrimaryWithoutDependentsDisposesAtOnceAndLaterDependentsDoNothing) {
    Counted c;
    auto primary = DisposableResource::RefCount<std::string>(DisposableResource::Create(c.Make(), Text("v")));
    primary->Dispose();
    EXPECT_EQ(c.disposals, 1);
    // Taking a dependent after the source was released is allowed. It still gives the value, and
    // disposing it does not count again.
    auto late = primary->GetDisposableResource();
    EXPECT_EQ(*late->Value(), "v");
    late->Dispose();
    EXPECT_EQ(c.disposals, 1);

    // DisposeAndGetDisposableResouce hands the one reference over to a dependent.
    Counted d;
    auto shared = RefCountDisposableResource<std::string>::Create([&] { ++d.disposals; }, Text("w"));
    // Disposes the primary but takes a dependent in the same call, so the count does not reach
    // zero in between and the source survives.
    auto only = shared->DisposeAndGetDisposableResouce();
    EXPECT_EQ(d.disposals, 0);
    only->Dispose();
    EXPECT_EQ(d.disposals, 1);
}

TEST(RefCountDisposableResource, DisposeForceIgnoresHolders) {
    Counted c;
    auto primary = DisposableResource::RefCount<std::string>(DisposableResource::Create(c.Make(), Text("v")));
    auto holder = primary->GetDisposableResource();
    // Releases the source although a dependent is still held. The disposals that follow, of old
    // and new handles alike, must leave the count at 1.
    primary->DisposeForce();
    EXPECT_EQ(c.disposals, 1);
    auto after = primary->GetDisposableResource();
    EXPECT_EQ(*after->Value(), "v");
    after->Dispose();
    holder->Dispose();
    primary->Dispose();
    EXPECT_EQ(c.disposals, 1);
}

#ifndef __EMSCRIPTEN__  // the browser build has no threads
TEST(RefCountDisposableResource, DependentsDisposedOnManyThreadsLoseNoCount) {
    std::atomic<int> disposals{0};
    auto primary = DisposableResource::RefCount<std::string>(
        DisposableResource::Create(Disposable([&] { ++disposals; }), Text("v")));
    std::vector<ResourceHandle<std::string>> holders;
    for (int i = 0; i < 4000; ++i) holders.push_back(primary->GetDisposableResource());
    // The primary goes first, so the release has to come from whichever thread disposes the last
    // dependent.
    primary->Dispose();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes the holders t, t + 8, t + 16 and so on, 500 of the 4000. No two
            // threads touch the same handle, so what they compete for is the shared count. A lost
            // decrement would leave disposals at 0.
            for (std::size_t i = t; i < holders.size(); i += 8) holders[i]->Dispose();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(disposals.load(), 1);
    EXPECT_TRUE(primary->IsDisposed());
}
#endif

TEST(DisposableResource, DestructionUponDisposalDestroysAnObjectThatStillExists) {
    Engine::Runtime rt;
    // A null object gives a null handle, not a handle around nothing.
    EXPECT_EQ(DisposableResource::CreateDestructionUponDisposal(std::shared_ptr<Engine::Object>()), nullptr);
    struct Asset : Engine::Object {};
    auto asset = std::make_shared<Asset>();
    auto handle = DisposableResource::CreateDestructionUponDisposal(asset);
    EXPECT_EQ(handle->Value(), asset);
    handle->Dispose();
    // The test's own shared_ptr keeps the memory, so the object can still be asked after it was
    // destroyed.
    EXPECT_FALSE(asset->IsAlive());

    auto gone = std::make_shared<Asset>();
    auto late = DisposableResource::CreateDestructionUponDisposal(gone);
    // Destroys the object without the handle's knowledge, so the handle has to notice this when it
    // is disposed.
    Engine::DestroyImmediate(gone.get());
    late->Dispose();  // nothing left to destroy
    EXPECT_FALSE(gone->IsAlive());
}

TEST(AnonymousResourceLoader, ForwardsToItsTwoFunctions) {
    auto value = Text("x");
    // The two functions answer differently, a value for LoadAsync and null for Load, so calling
    // the wrong one would show.
    AnonymousResourceLoader<std::string> loader(
        [value](const std::string& name) {
            return Engine::Rx::Return<ResourceHandle<std::string>>(DisposableResource::Create(Disposable::Empty(), value));
        },
        [](const std::string&) { return ResourceHandle<std::string>(); });
    EXPECT_EQ(loader.Load("a"), nullptr);
    ResourceHandle<std::string> got;
    loader.LoadAsync("a").Subscribe([&](const ResourceHandle<std::string>& h) { got = h; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Value(), value);
}
