/*
 * Checks the on-disk cache of downloaded bundles, first through DownloadCache alone and then
 * through the two download facilities that read from it. The facility tests store a bundle under a
 * URL where no server answers, so a bundle that loads can only have come from disk, and a rejected
 * copy shows up as a failed download. Each Runtime is given its data folder through
 * RuntimeOptions, and requests advance only while the test steps it. The last test covers local
 * paths and file URLs, which need no cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/bundle/AssetBundleFormat.h"
#include "tarn/engine/bundle/BundleRequest.h"
#include "tarn/engine/bundle/DownloadCache.h"
#include "tarn/engine/bundle/LegacyDownload.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed at the end. Declare it first in the test, so that the
// cache or Runtime using it is destroyed before the folder goes.
struct TempFolder {
    std::string path;
    TempFolder() {
        // The process id and test name keep parallel runs apart. current_test_info() is null
        // outside a running test, so this can only be constructed inside a test body.
        path = (fs::temp_directory_path() / ("tarn-download-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        // Clears what an earlier run that ended abruptly may have left under the same name.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

Bytes Bundle(const std::string& name, const std::string& text) {
    AssetBundleWriter w(name);
    std::string error;
    w.Add("readme", AssetKind::Text, ToBytes(text), error);
    return w.Build();
}

const Hash128 kV1 = Hash128::Compute("v1");
const Hash128 kV2 = Hash128::Compute("v2");
// Nothing listens here: a download that is tried fails at once.
const std::string kDeadUrl = "http://127.0.0.1:1/bundles/ui";

// Needs only isDone(), so it serves both facilities. It gives up after 600 steps, ten seconds of
// engine time, without reporting it; the caller has to check the outcome.
template <class R>
void StepUntilDone(Runtime& rt, const R& request) {
    for (int i = 0; i < 600 && !request.isDone(); ++i) rt.Step(1 / 60.f);
}

}  // namespace

TEST(DownloadCache, KeepsOneVersionPerUrlAndNoPartialFileReadsAsCached) {
    TempFolder dir;
    // This subfolder does not exist yet, so the cache has to create it itself.
    DownloadCache cache(dir.path + "/cache");
    std::string error;
    EXPECT_FALSE(cache.IsVersionCached("u", kV1));
    ASSERT_TRUE(cache.Store("u", kV1, ToBytes("one"), error)) << error;
    // The same version under a second URL: entries are told apart by URL as well as by hash.
    ASSERT_TRUE(cache.Store("other", kV1, ToBytes("other"), error)) << error;
    EXPECT_TRUE(cache.IsVersionCached("u", kV1));
    EXPECT_FALSE(cache.IsVersionCached("u", kV2));
    EXPECT_EQ(ToText(*cache.Read("u", kV1)), "one");

    // What an interrupted write leaves behind is not the cached file.
    const std::string folder = fs::path(cache.PathFor("u", kV2)).parent_path().string();
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the next check.
    std::ofstream(folder + "/" + kV2.ToString() + ".part-1-0") << "half";
    EXPECT_FALSE(cache.IsVersionCached("u", kV2));

    ASSERT_TRUE(cache.Store("u", kV2, ToBytes("two"), error)) << error;
    EXPECT_TRUE(cache.IsVersionCached("u", kV2));
    EXPECT_FALSE(cache.IsVersionCached("u", kV1)) << "a new version replaces the old one";
    // One entry remains in the URL's folder: storing the second version removed both the first
    // version and the leftover part file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(cache.IsVersionCached("other", kV1)) << "other URLs are untouched";

    EXPECT_TRUE(cache.ClearCache());
    EXPECT_FALSE(cache.IsVersionCached("other", kV1));
}

TEST(DownloadCache, AFailedStoreKeepsThePreviousVersion) {
    TempFolder dir;
    DownloadCache cache(dir.path);
    std::string error;
    ASSERT_TRUE(cache.Store("u", kV1, ToBytes("one"), error));
    // A folder where the new file must go makes the final rename fail.
    fs::create_directories(cache.PathFor("u", kV2));
    // The old version may be dropped only once the new file is in place; deleting it first would
    // leave neither after this failure.
    EXPECT_FALSE(cache.Store("u", kV2, ToBytes("two"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(cache.IsVersionCached("u", kV1));
    EXPECT_EQ(ToText(*cache.Read("u", kV1)), "one");
}

TEST(DownloadCache, RuntimeWithoutDataFolderCachesNothing) {
    Runtime rt;
    auto& cache = DownloadCache::Current();
    std::string error;
    // Without a data path the cache is off, and Store reports that by returning false rather than
    // by throwing.
    EXPECT_FALSE(cache.enabled());
    EXPECT_FALSE(cache.Store("u", kV1, ToBytes("x"), error));
    EXPECT_FALSE(cache.IsVersionCached("u", kV1));
}

TEST(DownloadCache, CachedBundleIsReadFromDiskAndADamagedCopyIsDropped) {
    TempFolder dir;
    RuntimeOptions options;
    options.dataPath = dir.path;
    Runtime rt(options);
    auto& cache = DownloadCache::Current();
    std::string error;
    ASSERT_TRUE(cache.Store(kDeadUrl, kV1, Bundle("ui", "hello"), error)) << error;

    // The third argument is the expected CRC, as the mismatch test below shows; passing 0 here
    // loads the bundle without one being computed.
    auto request = BundleRequest::GetAssetBundle(kDeadUrl, kV1, 0);
    request->Send();
    StepUntilDone(rt, *request);
    ASSERT_TRUE(request->isDone());
    ASSERT_TRUE(request->assetBundle()) << request->error();
    EXPECT_TRUE(request->isFromCache());
    EXPECT_EQ(request->assetBundle()->LoadAsset<AssetBundleText>("readme")->text(), "hello");
    // The same bundle is loaded again below through the other facility, so this copy is given up
    // first.
    request->assetBundle()->Unload(true);

    auto legacy = LegacyDownload::LoadFromCacheOrDownload(kDeadUrl, kV1);
    StepUntilDone(rt, *legacy);
    ASSERT_TRUE(legacy->assetBundle()) << legacy->error();
    legacy->assetBundle()->Unload(true);

    // A cut copy is not a bundle: it is removed and the download is tried, which fails here.
    Bytes cut = Bundle("ui", "hello");
    // Three bytes short, so the start of the file still looks like a bundle and only the end is
    // missing.
    cut.resize(cut.size() - 3);
    // Overwrites the cached file directly, as Store would put a whole file there. The temporary
    // stream is flushed and closed at the end of the statement.
    std::ofstream(cache.PathFor(kDeadUrl, kV1), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    auto again = BundleRequest::GetAssetBundle(kDeadUrl, kV1, 0);
    again->Send();
    StepUntilDone(rt, *again);
    EXPECT_FALSE(again->assetBundle());
    // The network error shows that the request went on to the dead URL after refusing the copy.
    EXPECT_TRUE(again->isNetworkError());
    EXPECT_FALSE(cache.IsVersionCached(kDeadUrl, kV1));
}

TEST(DownloadCache, CrcMismatchOfACachedCopyIsNotUsed) {
    TempFolder dir;
    RuntimeOptions options;
    options.dataPath = dir.path;
    Runtime rt(options);
    std::string error;
    Bytes file = Bundle("ui", "hello");
    ASSERT_TRUE(DownloadCache::Current().Store(kDeadUrl, kV1, file, error));
    auto good = BundleRequest::GetAssetBundle(kDeadUrl, kV1, BundleCrc32(file));
    good->Send();
    StepUntilDone(rt, *good);
    EXPECT_TRUE(good->assetBundle());
    // Flipping the lowest bit guarantees a value different from the real CRC. The cached copy is
    // refused, and the dead URL cannot replace it.
    auto bad = BundleRequest::GetAssetBundle(kDeadUrl, kV1, BundleCrc32(file) ^ 1);
    bad->Send();
    StepUntilDone(rt, *bad);
    EXPECT_FALSE(bad->assetBundle());
}

TEST(LegacyDownloadFiles, ReadsPathsAndFileUrlsAndReportsMissingFilesAsErrorText) {
    TempFolder dir;
    Runtime rt;
    const std::string path = dir.path + "/ui";
    Bytes file = Bundle("ui", "from disk");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    for (const std::string& url : {path, "file://" + path}) {
        SCOPED_TRACE(url);
        LegacyDownload d(url);
        // Even a local file is not finished inside the constructor; it takes at least one step.
        EXPECT_FALSE(d.isDone());
        StepUntilDone(rt, d);
        ASSERT_TRUE(d.isDone());
        EXPECT_EQ(d.error(), "");
        EXPECT_EQ(d.progress(), 1.f);
        ASSERT_TRUE(d.assetBundle());
        EXPECT_EQ(d.assetBundle()->LoadAsset<AssetBundleText>("readme")->text(), "from disk");
        // The next pass loads the same bundle from the other spelling of the path.
        d.assetBundle()->Unload(true);
    }
    LegacyDownload missing(dir.path + "/none");
    StepUntilDone(rt, missing);
    // The error text names the file that could not be read, which is called none.
    EXPECT_NE(missing.error().find("none"), std::string::npos);
    EXPECT_FALSE(missing.assetBundle());

    // The newer facility never reads local files from a URL.
    auto request = BundleRequest::GetAssetBundle("file://" + path);
    request->Send();
    StepUntilDone(rt, *request);
    // The file exists and was just read by LegacyDownload, so the failure comes from the URL
    // scheme and not from a missing file.
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->assetBundle());
}
