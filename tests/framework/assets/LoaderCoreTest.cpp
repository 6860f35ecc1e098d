/*
 * Checks the loader's queue, reference counts, retries and release frame by frame, with storage
 * scripted in memory in place of files and a network. SetUp installs a ScriptedLoader with four
 * small bundles, and Initialize delivers its manifest in one frame. Tests then request through
 * AssetLoader or the loader itself, step an exact number of frames, and compare the queued
 * records, their counts and the order of fetches. A negative answerAfterFrames holds the fetches
 * back until the test calls Answer, which replies at once without a frame.
 */
#include <gtest/gtest.h>

#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/assets/AssetLoader.h"
#include "tarn/tests/framework/assets/LoaderTestUtil.h"

using namespace QV::AssetBundle;
using namespace AssetTest;
using Engine::AssetBundleText;
using Strings = std::vector<std::string>;

namespace {

struct LoaderCore : ::testing::Test {
    Engine::Runtime rt;
    // Not owned here: the component belongs to its GameObject. After a release or an unhandled
    // failure the tests go through the static AssetLoader calls, or run SetUp again for a new
    // pointer.
    ScriptedLoader* loader = nullptr;

    void SetUp() override {
        DebugLogs();
        loader = ScriptedLoader::Make();
        // a -> [b, c], b -> [c]
        loader->manifest = std::make_shared<CustomAssetBundleManifest>();
        // a names c directly as well as through b, so c is held by two dependents; the counts in
        // the tests below rest on this.
        loader->manifest->Add("a", {"b", "c"}, Engine::Hash128::Compute("a"), 1, false);
        loader->manifest->Add("b", {"c"}, Engine::Hash128::Compute("b"), 1, false);
        loader->manifest->Add("c", {}, Engine::Hash128::Compute("c"), 1, false);
        loader->manifest->Add("d", {}, Engine::Hash128::Compute("d"), 1, false);
        for (std::string n : {"a", "b", "c", "d"}) loader->files[n] = TextBundle(n, {"x", "y"});
    }
    void Initialize() {
        bool done = false;
        AssetLoader::Initialize([&] { done = true; }, [](const AssetBundleException&) { FAIL(); });
        // One frame is enough, because the scripted source hands over the manifest in the first
        // frame step after it is asked.
        Step();
        ASSERT_TRUE(done);
    }
    void Step(int frames = 1) { rt.StepFrames(frames); }
    Strings Queue() const {
        Strings out;
        for (auto& r : loader->CachedAssetList()) out.push_back(r->AssetBundleName());
        return out;
    }
    // Same order as Queue, so the two lists can be read side by side.
    std::vector<int> Counts() const {
        std::vector<int> out;
        for (auto& r : loader->CachedAssetList()) out.push_back(r->ReferenceCount());
        return out;
    }
    bool Logged(const std::string& line) const {
        auto lines = AssetBundleLog::Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace

TEST_F(LoaderCore, DependenciesQueueFirstAndOneUnloadReleasesThemAll) {
    Initialize();
    std::shared_ptr<AssetBundleText> got;
    AssetLoader::LoadAsObservable<AssetBundleText>("A", "x").Subscribe([&](const std::shared_ptr<AssetBundleText>& a) { got = a; });
    Step();  // the deferred load runs and queues the records
    EXPECT_EQ(Queue(), (Strings{"c", "b", "a"}));
    // In queue order: c has 2, one from a and one from b; b has 1 from a; a has 1 from the
    // request.
    EXPECT_EQ(Counts(), (std::vector<int>{2, 1, 1}));
    Step(10);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text(), "a:x");
    EXPECT_EQ(loader->fetched, (Strings{"c", "b", "a"})) << "one bundle at a time, in queue order";
    EXPECT_TRUE(Logged("Load Succeeded: a"));

    // Only a is named, yet c has to lose both of its references and b its one for the queue to end
    // up empty.
    AssetLoader::UnloadAsset("a");
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(got->IsAlive()) << "without unloadFlag handed-out assets stay";
    AssetLoader::UnloadAsset("nothing");  // no record: nothing happens
}

TEST_F(LoaderCore, TwoRequestsBeforeTheBundleArrivesShareOneDownload) {
    Initialize();
    loader->answerAfterFrames = -1;
    Strings order;
    AssetLoader::LoadAsObservable<AssetBundleText>("c", "x").Subscribe([&](auto& a) { order.push_back(a->text()); });
    AssetLoader::LoadAsObservable<AssetBundleText>("c", "y").Subscribe([&](auto& a) { order.push_back(a->text()); });
    Step(3);
    // Two requests but one held fetch: the second request joined the record of the first and only
    // raised its count to 2.
    ASSERT_EQ(loader->held.size(), 1u);
    EXPECT_EQ(Counts(), (std::vector<int>{2}));
    loader->Answer(0);
    // Checked without another Step: Answer runs both waiting callbacks before it returns, in the
    // order of the requests.
    EXPECT_EQ(order, (Strings{"c:x", "c:y"}));
    EXPECT_EQ(loader->fetched, (Strings{"c"}));

    // A loaded bundle answers inside the request, and gains a holder.
    bool called = false;
    auto record = loader->Request("C", [&](const std::shared_ptr<Engine::AssetBundle>& b) { called = b != nullptr; }, {});
    EXPECT_TRUE(called);
    // Two from the loads above and one from this request, which was answered from the loaded
    // bundle without a new fetch.
    EXPECT_EQ(record->ReferenceCount(), 3);

    // A forced unload ends every holder at once.
    AssetLoader::UnloadAsset("c", true);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(LoaderCore, ForcedUnloadTakesOneReferenceFromEachDependency) {
    Initialize();
    for (int i = 0; i < 3; ++i) loader->Request("a", {}, {});
    // Asking for a again raises only its own count: a reaches 3, while c stays at 2 and b at 1.
    // The forced unload must therefore not take three references from each dependency, although it
    // ends all three holders of a.
    EXPECT_EQ(Counts(), (std::vector<int>{2, 1, 3}));
    AssetLoader::UnloadAsset("a", true);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(LoaderCore, LoadsQueuedBeforeTheManifestRunInTheFirstFrameAfterIt) {
    std::shared_ptr<AssetBundleText> got;
    AssetLoader::LoadAsObservable<AssetBundleText>("d", "y").Subscribe([&](auto& a) { got = a; });
    Step(5);
    EXPECT_TRUE(loader->fetched.empty());
    // A load waiting for the manifest counts as loading even though it has no record yet and
    // nothing has been fetched.
    EXPECT_TRUE(AssetLoader::IsLoading());
    Initialize();
    EXPECT_TRUE(Queue().empty()) << "the manifest arrived at the end of that frame";
    Step();
    EXPECT_EQ(Queue(), (Strings{"d"}));
    Step(3);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text(), "d:y");
    EXPECT_FALSE(AssetLoader::IsLoading());
}

TEST_F(LoaderCore, ReleaseDropsDeferredLoadsWithoutCallingBack) {
    int callbacks = 0;
    AssetLoader::LoadAsObservable<AssetBundleText>("d", "x").Subscribe([&](auto&) { ++callbacks; }, [&](Engine::Error) { ++callbacks; },
                                                                        [&] { ++callbacks; });
    AssetLoader::Release();
    // A released loader gives nullopt, which differs from the empty list of a loader that is
    // merely idle.
    EXPECT_EQ(AssetLoader::CachedAssetList(), std::nullopt);
    SetUp();  // a fresh loader with the same storage
    Initialize();
    Step(5);
    // All three handlers add to the counter, so zero means that neither a value, nor an error, nor
    // a completion was sent.
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(loader->fetched.empty());
}

TEST_F(LoaderCore, DownloadProgressIsOneInTheFramesALoadStartsOrEnds) {
    Initialize();
    EXPECT_EQ(AssetLoader::DownloadProgress(), 0.f) << "idle";
    loader->answerAfterFrames = -1;
    loader->Request("d", {}, {});
    Step();
    EXPECT_EQ(AssetLoader::DownloadProgress(), 1.f) << "started in this frame";
    Step();
    EXPECT_EQ(AssetLoader::DownloadProgress(), 0.f) << "loading, nothing received";
    // Set by hand, as the scripted fetch reports no progress of its own.
    loader->CachedAssetList()[0]->SetProgress(0.5f);
    EXPECT_EQ(AssetLoader::DownloadProgress(), 0.5f);
    EXPECT_EQ(AssetLoader::DownloadProgress("D"), 0.5f);
    loader->Answer(0);
    // No frame has passed since Answer, so this is still the frame in which the load ended; one
    // Step later the value falls back to 0, although the record of d is still held.
    EXPECT_EQ(AssetLoader::DownloadProgress(), 1.f) << "ended";
    Step();
    EXPECT_EQ(AssetLoader::DownloadProgress(), 0.f);
}

TEST_F(LoaderCore, ARetryAfterThreeFramesHoldsTheQueue) {
    Initialize();
    loader->failures["b"] = ErrorType::NotFound;
    std::vector<long> failedAt;
    auto handle = AssetLoader::AddRetryHandlingEvent(
        [&](const AssetBundleException& ex, std::function<void()> retry, std::function<void()>, std::function<void()>) {
            EXPECT_EQ(ex.ErrorType(), ErrorType::NotFound);
            failedAt.push_back(Engine::Time::frameCount());
            // Cleared before the retry runs, so the second fetch of b succeeds instead of failing
            // again.
            loader->failures.clear();
            auto sub = std::make_shared<Engine::Disposable>();
            *sub = Engine::Rx::TimerFrame(3).Subscribe([retry, sub] { retry(); });
        });
    std::shared_ptr<AssetBundleText> got;
    AssetLoader::LoadAsObservable<AssetBundleText>("a", "x").Subscribe([&](auto& a) { got = a; });
    // Stops in the very frame of the failure, so the Step(3) further down is counted from there
    // and ends before the retry has fetched anything.
    for (int i = 0; i < 30 && failedAt.empty(); ++i) Step();
    ASSERT_EQ(failedAt.size(), 1u);
    EXPECT_TRUE(AssetLoader::Exception());
    // A copy, because the loader's own list keeps growing while the test goes on.
    const auto fetchedAtFailure = loader->fetched;
    EXPECT_EQ(fetchedAtFailure, (Strings{"c", "b"}));
    Step(3);
    EXPECT_EQ(loader->fetched, fetchedAtFailure) << "nothing else starts while the failure waits";
    Step(10);
    // b is fetched twice, c is not fetched again, and a starts only once b has arrived.
    EXPECT_EQ(loader->fetched, (Strings{"c", "b", "b", "a"}));
    ASSERT_TRUE(got);
    EXPECT_TRUE(Logged("<color=red>: b</color>"));
    // The handler refers to local variables of this test, so it must not stay registered after the
    // test returns.
    AssetLoader::RemoveRetryHandlingEvent(handle);
}

TEST_F(LoaderCore, AFailureWithNoHandlerReleasesEverything) {
    Initialize();
    loader->failures["b"] = ErrorType::Timeout;
    std::optional<ErrorType> error;
    AssetLoader::LoadAsObservable<AssetBundleText>("a", "x").Subscribe({}, [&](Engine::Error e) {
        try {
            std::rethrow_exception(e);
        } catch (const AssetBundleException& ex) {
            error = ex.ErrorType();
        }
    });
    Step(10);
    EXPECT_EQ(error, ErrorType::Timeout) << "the dependency's error reaches the request of a";
    EXPECT_TRUE(Logged("<color=red>Error: b</color>"));
    EXPECT_EQ(AssetLoader::CachedAssetList(), std::nullopt) << "the loader is gone";
    // This state is static, so a delegate left behind would outlast the loader that added it.
    EXPECT_FALSE(AssetLoaderBase::HasManifestLoadedDelegates());
}

TEST_F(LoaderCore, IgnoreDropsTheBundleAndItsDependentsStillLoad) {
    Initialize();
    loader->failures["c"] = ErrorType::Null;
    bool downloaded = false;
    int errors = 0;
    loader->Download(
        "b", [&] { downloaded = true; }, [&](const AssetBundleException&) { ++errors; },
        [](const AssetBundleException&, std::function<void()>, std::function<void()>, std::function<void()> ignore) { ignore(); });
    Step(10);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(downloaded);
    EXPECT_TRUE(Logged("<color=red>Ignore: c</color>"));
    EXPECT_TRUE(Queue().empty()) << "a download releases the bundle at once";
}

TEST_F(LoaderCore, AutomaticUnloadReleasesRightAfterTheAssetIsHandedOut) {
    Initialize();
    std::shared_ptr<AssetBundleText> got;
    AssetLoader::LoadAsObservable<AssetBundleText>("d", "x", true).Subscribe([&](auto& a) { got = a; });
    Step(5);
    // The bundle was released right after the asset was handed out, and the text must stay
    // readable all the same.
    ASSERT_TRUE(got);
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(got->text(), "d:x");

    std::optional<ErrorType> missing;
    AssetLoader::LoadAsObservable<AssetBundleText>("d", "nope", true).Subscribe({}, [&](Engine::Error e) {
        try {
            std::rethrow_exception(e);
        } catch (const AssetBundleException& ex) {
            missing = ex.ErrorType();
        }
    });
    Step(5);
    // The bundle itself arrives, but it holds only x and y. A missing asset gives the same Null
    // error as a missing bundle; the log line names both bundle and asset.
    EXPECT_EQ(missing, ErrorType::Null);
    EXPECT_TRUE(Logged("<color=red>Null: d - nope</color>"));
}

TEST_F(LoaderCore, SeveralAssetsOfOneBundleLoadWithOneRequest) {
    Initialize();
    std::vector<std::shared_ptr<AssetBundleText>> got;
    AssetLoader::LoadAsObservable<AssetBundleText>("d", Strings{"y", "missing", "x"}).Subscribe([&](auto& items) { got = items; });
    Step(5);
    ASSERT_EQ(got.size(), 3u);
    // Results keep the order of the request, y before x, and a name that is not in the bundle
    // leaves a null in its place. Only when none of the names is found, as with p and q below,
    // does the whole load fail.
    EXPECT_EQ(got[0]->text(), "d:y");
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(got[2]->text(), "d:x");
    EXPECT_EQ(loader->fetched, (Strings{"d"}));
    EXPECT_TRUE(Queue().empty()) << "automatic unloading is the default of this form";

    bool failed = false;
    AssetLoader::LoadAsObservable<AssetBundleText>("d", Strings{"p", "q"}).Subscribe({}, [&](Engine::Error) { failed = true; });
    Step(5);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Logged("<color=red>Null: d</color>"));
}

TEST_F(LoaderCore, UnloadSceneWithoutUnloadingTheSceneOnlyReleasesTheBundle) {
    Initialize();
    // This name is in neither the manifest nor the files. The record is released before a frame
    // runs, so its content plays no part.
    loader->Request("scenes/shop", {}, {});
    bool completed = false;
    AssetLoader::UnloadScene("scenes/shop", false, [&] { completed = true; });
    EXPECT_TRUE(Queue().empty());
    Step(2);
    // The callback reports the unloading of a scene; none was asked for, so it stays silent in
    // later frames too.
    EXPECT_FALSE(completed);
}

TEST_F(LoaderCore, LoadCompletedFiresInTheFirstFrameWithNothingLoading) {
    Initialize();
    loader->answerAfterFrames = -1;
    loader->Request("d", {}, {});
    int fired = 0;
    AssetLoader::LoadCompletedAsObservable().Subscribe([&](const Engine::Unit&) { ++fired; });
    Step(3);
    EXPECT_EQ(fired, 0);
    loader->Answer(0);
    // Answer ends the load between two frames, so the event comes with the next one. The idle
    // frames after it must not fire it again.
    Step();
    EXPECT_EQ(fired, 1);
    Step(2);
    EXPECT_EQ(fired, 1);
}
