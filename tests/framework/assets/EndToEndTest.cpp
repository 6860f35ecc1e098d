/*
 * Runs the real loaders against bundles built on disk and served over loopback, and tells a
 * download from a cache hit by how often the server was asked for a path. Tests that use
 * AssetLoader need StartRun, then Initialize, then loads; SetUp does the first StartRun. A later
 * StartRun swaps the runtime but keeps the data folder, so the second run meets what the first one
 * stored. Answers come by callback, so the helpers step frames until one is there.
 */
#include "tarn/engine/net/Reachability.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/framework/assets/AssetLoaderFromWWW.h"
#include "tarn/framework/assets/ResourceLoader.h"
#include "tarn/framework/assets/ResourceLoaderAssetBundle.h"
#include "tarn/tests/framework/assets/EndToEndFixture.h"

using namespace QV::AssetBundle;
using namespace AssetTest;
using Engine::AssetBundleText;

TEST_F(EndToEnd, DownloadsOnceInDependencyOrderThenReadsTheCacheUntilTheHashChanges) {
    ASSERT_TRUE(Initialize());
    auto info = Load<nlohmann::json>("sample/stage", "StageInfo");
    ASSERT_TRUE(info.asset) << (info.error ? ErrorTypeName(*info.error) : "no answer");
    EXPECT_EQ((*info.asset)["title"], "Sample stage");
    auto requests = server->Requests();
    // Comparing the whole list checks the order (manifest, dependency, then the bundle asked for)
    // and also that nothing else was requested.
    EXPECT_EQ(requests, (std::vector<std::string>{bundlePath + "CustomLinuxManifest", bundlePath + "sample/common",
                                                  bundlePath + "sample/stage"}));
    EXPECT_TRUE(Logged("Load Succeeded: sample/common"));
    EXPECT_TRUE(AssetLoader::IsAlreadyDownloaded("sample/stage"));

    // The dependency's own assets come from the bundle already held.
    auto icon = Load<Engine::Texture2D>("sample/common", "icon");
    ASSERT_TRUE(icon.asset);
    EXPECT_EQ(icon.asset->width(), 2);
    EXPECT_EQ(icon.asset->height(), 3);
    EXPECT_EQ(Fetches("sample/common"), 1);

    // A second run finds both in the download cache.
    StartRun();
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(Load<AssetBundleText>("sample/stage", "Welcome").asset);
    EXPECT_EQ(Fetches("sample/common"), 1);
    EXPECT_EQ(Fetches("sample/stage"), 1);
    EXPECT_TRUE(Logged("Load cached: sample/common"));

    // A changed file changes its bundle's content hash: only that bundle is fetched again.
    WriteText(dir.path / "content/bundles/sample/stage/Welcome.txt", "Welcome back.\n");
    // Build writes into the folder the running server already serves, so the server's counts carry
    // on. The new run is needed to read the new manifest: sample/stage goes from 1 fetch to 2
    // while sample/common stays at 1.
    Build();
    StartRun();
    ASSERT_TRUE(Initialize());
    auto welcome = Load<AssetBundleText>("sample/stage", "Welcome");
    ASSERT_TRUE(welcome.asset);
    EXPECT_EQ(welcome.asset->text(), "Welcome back.\n");
    EXPECT_EQ(Fetches("sample/common"), 1);
    EXPECT_EQ(Fetches("sample/stage"), 2);
}

TEST_F(EndToEnd, AStalledDownloadEndsWithTimeout) {
    StartRun(0.5f);
    // The fault sits on the dependency, not on the bundle asked for, so the timeout has to travel
    // from sample/common to the request for sample/stage. The limit of 0.5 s is far below the 20 s
    // bound of StepUntil, so the loader's own timeout ends the wait.
    server->StallAfter(bundlePath + "sample/common", 16);
    ASSERT_TRUE(Initialize());
    auto r = Load<AssetBundleText>("sample/stage", "Welcome");
    EXPECT_EQ(r.error, ErrorType::Timeout);
    server->ClearFaults();
    // Nothing of the cut download was kept.
    StartRun();
    ASSERT_TRUE(Initialize());
    EXPECT_TRUE(Load<AssetBundleText>("sample/stage", "Welcome").asset);
    // One stalled fetch plus one full fetch. A count of 1 would mean the cut download had been
    // taken for a cached bundle.
    EXPECT_EQ(Fetches("sample/common"), 2);
}

TEST_F(EndToEnd, ErrorStatusesGiveNullForBundlesAndNotFoundForTheManifest) {
    server->AnswerStatus(bundlePath + "sample/common", 500);
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(Load<AssetBundleText>("sample/stage", "Welcome").error, ErrorType::Null);
    // Nothing of the failed answer is kept: the next run downloads for real.
    server->ClearFaults();
    StartRun();
    ASSERT_TRUE(Initialize());
    EXPECT_TRUE(Load<AssetBundleText>("sample/stage", "Welcome").asset);

    StartRun();
    // Set after StartRun but before Initialize, because Initialize is what requests the manifest.
    server->AnswerStatus(bundlePath + "CustomLinuxManifest", 404);
    std::optional<ErrorType> error;
    // Initialize returns true once either callback has run, so this assertion only shows that an
    // answer came; whether it was a failure is read from error.
    ASSERT_TRUE(Initialize(&error));
    EXPECT_EQ(error, ErrorType::NotFound);
}

TEST_F(EndToEnd, NetworkFailuresDependOnReachability) {
    for (auto [reach, expected] : {std::pair{Engine::NetworkReachability::ReachableViaLocalAreaNetwork, ErrorType::NotFound},
                                   std::pair{Engine::NetworkReachability::NotReachable, ErrorType::NotConnected}}) {
        SCOPED_TRACE(ErrorTypeName(expected));
        // The manifest arrives, then the server goes away.
        server = std::make_unique<Tarn::DevServer::StaticFiles>(Tarn::DevServer::StaticOptions{0, dir / "out"});
        server->Start();
        // StartRun copies the server's base URL into the config, so it has to follow the start of
        // the new server.
        StartRun();
        ASSERT_TRUE(Initialize());
        server->Stop();
        // Both passes meet the same stopped server; only the reported reachability differs, and it
        // alone picks between NotFound and NotConnected. Neither pass receives the bundle, so the
        // shared download cache cannot answer for the server.
        Engine::Reachability::SetOverride(reach);
        EXPECT_EQ(Load<AssetBundleText>("sample/common", "Palette").error, expected);
        // The override is not tied to the runtime and TearDown leaves it alone, so it is taken
        // back here. The check above is an EXPECT, so a mismatch still reaches this line.
        Engine::Reachability::SetOverride(std::nullopt);
    }
}

TEST_F(EndToEnd, TheLegacySourceTreatsErrorStatusesAsFailures) {
    AssetLoader::UseLoader(AssetLoaderFromWWW::CreateInstance());
    EXPECT_EQ(AssetLoaderFromWWW::CreateInstance()->gameObject()->Name(), "QV.AssetBundle.AssetLoaderFromWWW");
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(Load<AssetBundleText>("sample/stage", "Welcome").asset);
    StartRun();
    // The source is chosen again after StartRun has replaced the runtime, and before Initialize,
    // so that the manifest also comes through it.
    AssetLoader::UseLoader(AssetLoaderFromWWW::CreateInstance());
    ASSERT_TRUE(Initialize());
    server->AnswerStatus(bundlePath + "sample/bundledemo", 503);
    // An error status on a bundle gives NotFound with this source, where the default network
    // source gives Null. The asset name x does not matter, since the bundle never arrives.
    EXPECT_EQ(Load<AssetBundleText>("sample/bundledemo", "x").error, ErrorType::NotFound);
    // The cached bundles were read from disk.
    EXPECT_EQ(Fetches("sample/stage"), 1);
}

TEST_F(EndToEnd, ScenesOfBundlesLoadByName) {
    ASSERT_TRUE(Initialize());
    // The facade names the scene after the bundle name's last segment.
    bool loaded = false;
    // The bundle is found under its lower-case name, while the scene keeps the capitals of the
    // name passed in.
    AssetLoader::LoadSceneAsObservable("sample/BundleDemo").Subscribe([&](const Engine::Unit&) { loaded = true; });
    ASSERT_TRUE(StepUntil([&] { return loaded; }));
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName("BundleDemo"));
    EXPECT_TRUE(rt->Find("BundleDemoRoot"));

    bool unloaded = false;
    // The true asks for the scene itself to be unloaded as well; with false only the bundle is
    // released and the callback does not run.
    AssetLoader::UnloadScene("sample/BundleDemo", true, [&] { unloaded = true; });
    ASSERT_TRUE(StepUntil([&] { return unloaded; }));
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("BundleDemo"));
    EXPECT_TRUE(AssetLoader::CachedAssetList()->empty());
}

TEST_F(EndToEnd, StreamingAssetsReadThePublishedFolderInsideTheApp) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.path / "content/StreamingAssets");
    fs::copy(dir.path / "out/AssetBundles", dir.path / "content/StreamingAssets/AssetBundles", fs::copy_options::recursive);
    // With the server stopped, a load that still went over the network would fail instead of
    // passing unnoticed.
    server->Stop();
    StartRun(60.f, LoadType::StreamingAssets);
    ASSERT_TRUE(Initialize());
    auto r = Load<AssetBundleText>("sample/stage", "Welcome");
    ASSERT_TRUE(r.asset);
    EXPECT_EQ(r.asset->text(), "Welcome to the sample stage.\n");
    // Removed after Initialize, so the manifest still lists the bundle and only its file is
    // missing; that gives Null.
    fs::remove(dir.path / "content/StreamingAssets/AssetBundles/1/Linux/sample/bundledemo");
    EXPECT_EQ(Load<AssetBundleText>("sample/bundledemo", "x").error, ErrorType::Null);
}

TEST_F(EndToEnd, RefCountLoaderSharesOneAssetAndReleasesTheBundleWithTheLastHolder) {
    ASSERT_TRUE(Initialize());
    auto loader = ResourceLoader::ToRefCountLoader<AssetBundleText>(ResourceLoader::CreateFromAssetLoader<AssetBundleText>("sample/stage"));
    auto load = [&] {
        ResourceHandle<AssetBundleText> h;
        loader->LoadAsync("Welcome").Subscribe([&](const ResourceHandle<AssetBundleText>& got) { h = got; });
        EXPECT_TRUE(StepUntil([&] { return h != nullptr; }));
        return h;
    };
    auto first = load();
    auto second = load();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Value(), second->Value());
    EXPECT_EQ(Fetches("sample/stage"), 1);
    auto held = [] {
        std::vector<std::string> names;
        auto list = AssetLoader::CachedAssetList();
        for (auto& r : *list) names.push_back(r->AssetBundleName());
        return names;
    };
    // One load of sample/stage also keeps a record for its dependency, listed first. Disposing the
    // first handle must leave both records, as the second handle still holds the bundle.
    EXPECT_EQ(held(), (std::vector<std::string>{"sample/common", "sample/stage"}));
    first->Dispose();
    EXPECT_EQ(held().size(), 2u);
    second->Dispose();
    EXPECT_TRUE(held().empty()) << "the bundle and its dependency go with the last holder";
    EXPECT_FALSE(second->Value()->IsAlive()) << "unloaded together with its assets";
}

TEST_F(EndToEnd, DownloadProgressRisesToOneAndACachedBundleReportsOneAtOnce) {
    ASSERT_TRUE(Initialize());
    std::vector<float> values;
    bool completed = false;
    // No error handler is passed, so a failed download would show up as StepUntil running into its
    // time bound.
    AssetLoader::DownloadAsObservable("sample/stage").Subscribe([&](const float& p) { values.push_back(p); }, {}, [&] { completed = true; });
    ASSERT_TRUE(StepUntil([&] { return completed; }));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(AssetLoader::CachedAssetList()->empty()) << "a download keeps nothing loaded";

    values.clear();
    completed = false;
    AssetLoader::DownloadAsObservable("sample/stage").Subscribe([&](const float& p) { values.push_back(p); }, {}, [&] { completed = true; });
    // No frame is stepped after Subscribe: for a cached bundle the single value 1 and the
    // completion both arrive inside the call.
    EXPECT_TRUE(completed);
    EXPECT_EQ(values, (std::vector<float>{1.f}));
    EXPECT_EQ(Fetches("sample/stage"), 1);
}

TEST_F(EndToEnd, BundleUrlLoaderSharesOneFetchAndUnloadsOnDispose) {
    ResourceLoaderAssetBundle loader;
    // This loader works from a URL root and needs neither the manifest nor Initialize. BaseUrl
    // already ends with a slash, so the path is added without one.
    loader.SetUrlRoot(server->BaseUrl() + "AssetBundles/1/Linux/");
    EXPECT_THROW(loader.Load("sample/common"), std::logic_error);
    auto load = loader.LoadAsync("sample/common");
    ResourceHandle<Engine::AssetBundle> a, b;
    load.Subscribe([&](const ResourceHandle<Engine::AssetBundle>& h) { a = h; });
    load.Subscribe([&](const ResourceHandle<Engine::AssetBundle>& h) { b = h; });
    ASSERT_TRUE(StepUntil([&] { return a && b; }));
    // Both subscribers get the same handle, not two handles on one bundle, so the single Dispose
    // below ends it for both.
    EXPECT_EQ(a, b);
    EXPECT_EQ(Fetches("sample/common"), 1);
    auto bundle = a->Value();
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->Contains("Palette"));
    a->Dispose();
    EXPECT_TRUE(bundle->isUnloaded());
}
