/*
 * Checks the loaders that wrap another loader to share, cache, route or combine its results, and
 * those that read from bundles and resource folders. The wrapper tests put a FakeSource
 * underneath, whose counters show how often the wrapped loader was asked and how often a result
 * was given back. Sharing comes in two forms: with reference counts the last holder releases the
 * resource, with the cache the first handle does. The bundle tests run on a Runtime and step
 * frames where results arrive later.
 */
#include <gtest/gtest.h>

#include <map>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/rx/Subject.h"
#include "tarn/framework/assets/ResourceLoader.h"
#include "tarn/framework/assets/ResourceLoaderFromAssetBundle.h"
#include "tarn/framework/assets/ResourcesDirLoader.h"
#include "tarn/tests/framework/assets/AssetTestUtil.h"
#include "tarn/tests/framework/assets/LoaderTestUtil.h"

using namespace QV::AssetBundle;
using namespace AssetTest;
using Handle = ResourceHandle<std::string>;
using Handles = std::vector<Handle>;
using Strings = std::vector<std::string>;

namespace {

// A source of text resources that counts loads and disposals; with `deferred`, each load waits
// until the test finishes it.
struct FakeSource : IResourceLoader<std::string> {
    std::map<std::string, int> loads, disposals;
    // Names in missing give a null handle as a normal result; names in failing end LoadAsync with
    // an error.
    std::set<std::string> missing, failing;
    bool deferred = false;
    // Holds deferred loads in the order they were started, which is the index Finish takes.
    std::vector<std::pair<Handle, std::shared_ptr<Engine::Subject<Handle>>>> waiting;

    // Numbers the values by load, so the second load of "x" gives "x#2" and a test can tell which
    // load a handle came from. A missing name returns before it is counted. The disposal refers to
    // this source, which therefore has to outlive its handles.
    Handle Make(const std::string& name) {
        if (missing.contains(name)) return nullptr;
        int n = ++loads[name];
        return DisposableResource::Create<std::string>(Engine::Disposable([this, name] { ++disposals[name]; }),
                                                       std::make_shared<std::string>(name + "#" + std::to_string(n)));
    }
    Engine::Observable<Handle> LoadAsync(const std::string& name) override {
        if (failing.contains(name)) return Engine::Rx::Throw<Handle>(std::make_exception_ptr(std::runtime_error(name)));
        // The load is counted here, when LoadAsync is called, even if deferred holds the result
        // back.
        Handle h = Make(name);
        if (!deferred) return Engine::Rx::Return(h);
        auto s = std::make_shared<Engine::Subject<Handle>>();
        waiting.emplace_back(h, s);
        return s->AsObservable();
    }
    Handle Load(const std::string& name) override { return Make(name); }
    void Finish(std::size_t i) {
        // Copies the pair, so a subscriber that starts another load and makes the vector grow does
        // not pull it away.
        auto [h, s] = waiting[i];
        s->OnNext(h);
        s->OnCompleted();
    }
};

// Returns the last value delivered during Subscribe, or a default one if none came. It does not
// wait, so it suits sources that answer at once.
template <class V>
V Take(Engine::Observable<V> o) {
    V out{};
    o.Subscribe([&](const V& v) { out = v; });
    return out;
}

// Writes "-" both for a null handle and for a handle without a value.
Strings Values(const Handles& hs) {
    Strings out;
    for (auto& h : hs) out.push_back(h && h->Value() ? *h->Value() : "-");
    return out;
}

}  // namespace

TEST(RefCountLoader, TwoLoadsStartedTogetherBothLoadAndTheSecondSharesTheFirst) {
    auto src = std::make_shared<FakeSource>();
    src->deferred = true;
    auto loader = ResourceLoader::ToRefCountLoader<std::string>(src);
    Handle a, b;
    loader->LoadAsync("x").Subscribe([&](const Handle& h) { a = h; });
    loader->LoadAsync("x").Subscribe([&](const Handle& h) { b = h; });
    // Neither load has finished, so there is nothing to share yet and both go to the source.
    EXPECT_EQ(src->loads["x"], 2);
    src->Finish(0);
    // The source now delivers "x#2", but the name already holds "x#1". The new one is disposed and
    // b gets a share of the first.
    src->Finish(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a->Value(), "x#1");
    EXPECT_EQ(*b->Value(), "x#1");
    EXPECT_EQ(src->disposals["x"], 1) << "the second result was given back at once";

    // Loads after the first finished share it without asking the source.
    Handle c = Take(loader->LoadAsync("x"));
    EXPECT_EQ(src->loads["x"], 2);
    a->Dispose();
    b->Dispose();
    // Still the one disposal of "x#2"; c keeps "x#1" in use.
    EXPECT_EQ(src->disposals["x"], 1);
    c->Dispose();
    EXPECT_EQ(src->disposals["x"], 2);
    EXPECT_FALSE(loader->Contains("x")) << "the name leaves with the last holder";
}

TEST(RefCountLoader, SeveralNamesMixCachedAndNewInTheirOrder) {
    auto src = std::make_shared<FakeSource>();
    auto loader = ResourceLoader::ToRefCountLoader<std::string>(src);
    // Puts "b" into the cache first, so the list below loads the other names and takes this one
    // from there.
    Handle held = loader->Load("b");
    src->missing.insert("none");
    Handles all = Take(loader->LoadAsync(Strings{"a", "b", "none", "c"}));
    EXPECT_EQ(Values(all), (Strings{"a#1", "b#1", "-", "c#1"}));
    EXPECT_EQ(src->loads["b"], 1);
    loader->UnloadAll();
    EXPECT_EQ(src->disposals["a"] + src->disposals["b"] + src->disposals["c"], 3) << "whatever the holders";
    // The resource went with UnloadAll, so the holder's own disposal must not release it a second
    // time.
    held->Dispose();
    EXPECT_EQ(src->disposals["b"], 1);
    EXPECT_THROW(RefCountLoader<std::string>(nullptr), std::invalid_argument);
}

TEST(CachedResourceLoader, TheOwnerDecidesWhenTheResourceGoes) {
    auto src = std::make_shared<FakeSource>();
    auto loader = ResourceLoader::ToCacheLoader<std::string>(src);
    Handle owner = Take(loader->LoadAsync("x"));
    Handle second = loader->Load("x");
    EXPECT_EQ(src->loads["x"], 1);
    EXPECT_EQ(second->Value(), owner->Value());
    // The second handle came from the cache and does not own the resource, so disposing it
    // releases nothing.
    second->Dispose();
    EXPECT_EQ(src->disposals["x"], 0);
    owner->Dispose();
    EXPECT_EQ(src->disposals["x"], 1);
    Handle again = loader->Load("x");
    EXPECT_EQ(*again->Value(), "x#2") << "the name was dropped with its owner";

    // After UnloadAll the owner finds no entry and releases nothing.
    loader->UnloadAll();
    again->Dispose();
    EXPECT_EQ(src->disposals["x"], 1);
    EXPECT_THROW(loader->Load(""), std::invalid_argument);
}

TEST(CachedResourceLoader, ALoadSharesOneSourceLoadAndReplaysIt) {
    auto src = std::make_shared<FakeSource>();
    src->deferred = true;
    auto loader = ResourceLoader::ToCacheLoader<std::string>(src);
    // One observable with two subscribers: the source is asked once, and both get the very same
    // handle.
    auto load = loader->LoadAsync("x");
    Handle a, b, late;
    load.Subscribe([&](const Handle& h) { a = h; });
    load.Subscribe([&](const Handle& h) { b = h; });
    EXPECT_EQ(src->loads["x"], 1);
    src->Finish(0);
    // Subscribes after the load has completed and must still receive the handle.
    load.Subscribe([&](const Handle& h) { late = h; });
    EXPECT_TRUE(a && a == b && b == late);
}

TEST(IfThenElseLoader, RoutesEachNameAndKeepsTheOrderOfSeveral) {
    auto yes = std::make_shared<FakeSource>();
    auto no = std::make_shared<FakeSource>();
    auto loader = ResourceLoader::If<std::string>([](const std::string& n) { return n.starts_with("y"); }, yes, no);
    // The two sources count separately, so the first load of a name ends in #1 on either side.
    EXPECT_EQ(*loader->Load("y1")->Value(), "y1#1");
    EXPECT_EQ(*Take(loader->LoadAsync(std::string("n1")))->Value(), "n1#1");
    // The names alternate between the sources, so results simply joined source by source would
    // come out in the wrong order.
    Handles all = Take(loader->LoadAsync(Strings{"n2", "y2", "n3", "y3"}));
    EXPECT_EQ(Values(all), (Strings{"n2#1", "y2#1", "n3#1", "y3#1"}));
}

TEST(ResourceLoaderLoadAsync, OneFailedNameEndsTheWhole) {
    auto src = std::make_shared<FakeSource>();
    src->failing.insert("bad");
    bool failed = false;
    Handles got;
    // "a" loads without trouble, yet its handle is not delivered, because the list arrives as a
    // whole or not at all.
    ResourceLoader::LoadAsync<std::string>(src, Strings{"a", "bad"}).Subscribe([&](const Handles& h) { got = h; },
                                                                               [&](Engine::Error) { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Values(Take(ResourceLoader::LoadAsync<std::string>(src, Strings{"b", "c"}))), (Strings{"b#1", "c#1"}));
    // A loader made from a synchronous function answers LoadAsync as well.
    auto sync = ResourceLoader::Create<std::string>([](const std::string& n) { return DisposableResource::Create(Engine::Disposable::Empty(), std::make_shared<std::string>(n)); });
    EXPECT_EQ(*Take(sync->LoadAsync("s"))->Value(), "s");
}

TEST(ResourceLoaderFromSingleAsset, LoadsTheMainAssetOfTheNamedBundleAndReleasesIt) {
    Engine::Runtime rt;
    DebugLogs();
    auto* source = ScriptedLoader::Make();
    source->manifest = std::make_shared<CustomAssetBundleManifest>();
    source->manifest->Add("ui/icon", {}, Engine::Hash128::Compute("i"), 1, false);
    source->files["ui/icon"] = TextBundle("ui/icon", {"icon"});
    AssetLoader::Initialize({}, {});
    rt.StepFrames(1);

    auto loader = std::make_shared<ResourceLoaderFromSingleAsset<Engine::AssetBundleText>>(std::string("ui/"));
    ResourceHandle<Engine::AssetBundleText> h;
    // The prefix "ui/" and the name "/icon" join with a single slash to "ui/icon", the name in the
    // manifest.
    loader->LoadAsync("/icon").Subscribe([&](auto& got) { h = got; });
    rt.StepFrames(5);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Value()->text(), "ui/icon:icon");
    // The bundle stays cached while the handle is held and leaves with its disposal.
    EXPECT_EQ(source->CachedAssetList().size(), 1u);
    h->Dispose();
    EXPECT_TRUE(source->CachedAssetList().empty());
    EXPECT_EQ(loader->Load("icon"), nullptr) << "no synchronous form";
}

TEST(ResourceLoaderFromAssetBundle, LooksUpAssetsOfAHeldBundle) {
    Engine::Runtime rt;
    auto bundle = Engine::AssetBundle::LoadFromMemory(TextBundle("b", {"x"}));
    ResourceLoaderFromAssetBundle<Engine::AssetBundleText> loader(bundle);
    EXPECT_EQ(loader.Load("x")->Value()->text(), "b:x");
    ResourceHandle<Engine::AssetBundleText> later;
    loader.LoadAsync("missing").Subscribe([&](auto& h) { later = h; });
    // Nothing arrives during Subscribe; the answer comes with the next step.
    EXPECT_FALSE(later);
    rt.Step(1 / 60.f);
    ASSERT_TRUE(later);
    // A missing asset gives a handle with a null value here, whereas ResourcesDirLoader below
    // gives a null handle.
    EXPECT_EQ(later->Value(), nullptr);
    later->Dispose();
    EXPECT_FALSE(bundle->isUnloaded()) << "the bundle belongs to the caller";
}

TEST(ResourcesDirLoader, AMissingNameGivesNoneWithoutError) {
    TempFolder dir;
    WriteText(dir.path / "content/Resources/ui/Palette.json", R"({"primary": "#ff8800"})");
    Engine::RuntimeOptions options;
    options.contentPath = dir / "content";
    Engine::Runtime rt(options);
    Engine::Content::Install(rt);
    ResourcesDirLoader<nlohmann::json> loader("ui");
    auto found = loader.Load("Palette");
    ASSERT_TRUE(found);
    EXPECT_EQ((*found->Value())["primary"], "#ff8800");
    bool done = false, failed = false;
    // Starts as a real handle, so finding null afterwards proves that a null result was delivered.
    ResourceHandle<nlohmann::json> none = found;
    loader.LoadAsync("none").Subscribe([&](auto& h) { none = h; }, [&](Engine::Error) { failed = true; }, [&] { done = true; });
    rt.StepFrames(3);
    EXPECT_TRUE(done);
    EXPECT_FALSE(failed);
    EXPECT_EQ(none, nullptr);
    // In parentheses: without them this reads as the declaration of a variable.
    EXPECT_THROW((ResourcesDirLoader<nlohmann::json>(std::nullopt)), std::invalid_argument);
}
