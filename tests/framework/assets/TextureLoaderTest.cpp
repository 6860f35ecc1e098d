/*
 * Checks texture download and its disk cache against a real HTTP server on the same machine. A
 * cached load passes a URL, a cache name and a hash; the image lands in a file named after the
 * hash of the cache name, and the passed hash goes into PlayerPrefs. A later load with the same
 * name and hash is answered from that file, which the tests prove by counting the requests the
 * server saw. Downloads finish only while frames are stepped, so the helpers run the loop until a
 * callback arrives.
 */
#include <gtest/gtest.h>

#include "tarn/engine/codec/Hash128.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/framework/assets/TextureLoader.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/tests/framework/assets/EndToEndFixture.h"

using namespace AssetTest;
using QV::TextureLoader;

namespace {

// Images served over loopback to a runtime with a data folder of its own.
struct TextureCache : ::testing::Test {
    TempFolder dir;
    std::unique_ptr<Tarn::DevServer::StaticFiles> server;
    std::unique_ptr<Engine::Runtime> rt;

    void SetUp() override {
        std::filesystem::create_directories(dir.path / "www");
        std::filesystem::copy_file(TARN_SOURCE_DIR "/content/bundles/sample/common/icon.png", dir.path / "www/icon.png");
        // Starts with the first four bytes of the PNG signature and then breaks off. The escape
        // ends after 89 because P is not a hex digit.
        WriteText(dir.path / "www/short.png", "\x89PNG too short");
        WriteText(dir.path / "www/page.png", "<html><body>503 Service Unavailable, try later</body></html>");
        server = std::make_unique<Tarn::DevServer::StaticFiles>(Tarn::DevServer::StaticOptions{0, dir / "www"});
        server->Start();
        Engine::RuntimeOptions options;
        options.dataPath = dir / "data";
        rt = std::make_unique<Engine::Runtime>(options);
        DebugLogs();
    }
    void TearDown() override {
        // The runtime goes first, so the server is still there while the loader shuts down.
        rt.reset();
        server->Stop();
    }
    std::string Url(const std::string& file) const { return server->BaseUrl() + file; }
    // Where the cache keeps the file asked for by `name`, and the preference key of its hash.
    std::filesystem::path Cached(const std::string& name) const {
        // The name is hashed to form the file name, so slashes or special names in it never reach
        // the file system.
        return dir.path / "data" / TextureLoader::CacheFolder / Engine::Hash128::Compute(name).ToString();
    }
    static std::string Key(const std::string& name) { return TextureLoader::PrefKeyPrefix + name; }

    struct Result {
        std::shared_ptr<Engine::Texture2D> texture;
        std::string error;
        bool done = false;
    };
    // Starts a cached load and steps frames until it calls back; `calledAtOnce` tells whether it
    // called back before returning.
    Result LoadOnCache(const std::string& file, const std::string& name, const std::string& hash, bool* calledAtOnce = nullptr) {
        // The callbacks share ownership of the result, so one that fires after the wait has given
        // up still writes to live memory.
        auto r = std::make_shared<Result>();
        TextureLoader::LoadTextureOnCache(
            Url(file), name, hash,
            [r](const std::shared_ptr<Engine::Texture2D>& t) {
                r->texture = t;
                r->done = true;
            },
            [r](const std::string& e) {
                r->error = e;
                r->done = true;
            });
        // Has to be read before the first frame is stepped, or a download would look like an
        // immediate answer.
        if (calledAtOnce) *calledAtOnce = r->done;
        Until(r);
        return *r;
    }
    // The server answers in real time, not in frame time, so each step is followed by a short
    // sleep. The limit of 5000 rounds gives a load at least five seconds before the test goes on
    // without a result.
    void Until(const std::shared_ptr<Result>& r) {
        for (int i = 0; i < 5000 && !r->done; ++i) {
            rt->Step(1 / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

}  // namespace

TEST_F(TextureCache, SecondLoadReadsTheFileAndANewHashDownloadsAgain) {
    // Starts as true so that the later false can only have been written by the helper.
    bool atOnce = true;
    auto first = LoadOnCache("icon.png", "images/icon.png", "h1", &atOnce);
    ASSERT_TRUE(first.texture) << first.error;
    EXPECT_FALSE(atOnce);
    EXPECT_EQ(first.texture->width(), 2);
    EXPECT_EQ(first.texture->height(), 3);
    EXPECT_TRUE(std::filesystem::exists(Cached("images/icon.png")));
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Key("images/icon.png")), "h1");
    EXPECT_FALSE(TextureLoader::IsLoading());

    auto second = LoadOnCache("icon.png", "images/icon.png", "h1", &atOnce);
    EXPECT_TRUE(atOnce) << "a cached file answers before the call returns";
    ASSERT_TRUE(second.texture);
    EXPECT_EQ(server->CountOf("/icon.png"), 1);
    auto logs = QV::QVDebug::BasicLogObject().Logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Read: " + Cached("images/icon.png").string()), logs.end());

    // The file is still there, but the stored hash is h1 and h2 is asked for, so the image is
    // downloaded again and the new hash replaces the old.
    LoadOnCache("icon.png", "images/icon.png", "h2");
    EXPECT_EQ(server->CountOf("/icon.png"), 2);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Key("images/icon.png")), "h2");

    // The stored hash still matches here. A hit needs the file as well as the hash.
    std::filesystem::remove(Cached("images/icon.png"));
    ASSERT_TRUE(LoadOnCache("icon.png", "images/icon.png", "h2").texture);
    EXPECT_EQ(server->CountOf("/icon.png"), 3) << "a deleted file is fetched again";
}

TEST_F(TextureCache, NamesOutsideTheDataFolderAreRefused) {
    // An absolute path, two ways of climbing out of the folder and an empty name. The refusal
    // comes before the call returns and before a request is sent, as the server count of 0 shows.
    for (std::string name : {"/tmp/evil.png", "../evil.png", "images/../../evil.png", ""}) {
        SCOPED_TRACE(name);
        bool atOnce = false;
        auto r = LoadOnCache("icon.png", name, "h", &atOnce);
        EXPECT_TRUE(atOnce);
        EXPECT_FALSE(r.texture);
        EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
    }
    EXPECT_EQ(server->CountOf("/icon.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "evil.png"));
    std::string error;
    // No frame is stepped after this call, so the error has to arrive while it runs. The success
    // callback is empty.
    TextureLoader::PreLoadTexture(Url("icon.png"), "../evil.png", "h", {}, [&](const std::string& e) { error = e; });
    EXPECT_FALSE(error.empty());
}

TEST_F(TextureCache, AnErrorStatusIsAFailedDownloadAndNothingIsStored) {
    auto r = LoadOnCache("missing.png", "images/missing.png", "h");
    EXPECT_FALSE(r.texture);
    EXPECT_NE(r.error.find("404"), std::string::npos) << r.error;
    // A file without its hash, or a hash without its file, would be a half-finished entry; a
    // failed download must leave neither.
    EXPECT_FALSE(std::filesystem::exists(Cached("images/missing.png")));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(Key("images/missing.png")));

    // The server delivers this file successfully, so the failure has to come from reading the
    // image.
    auto tooShort = LoadOnCache("short.png", "images/short.png", "h");
    EXPECT_FALSE(tooShort.texture);
    EXPECT_FALSE(tooShort.error.empty());
}

TEST_F(TextureCache, AnAnswerThatIsNotAnImageIsNeitherStoredNorServedLater) {
    // An error page answered with 200 (a captive portal, a proxy) is refused before it is stored.
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preload" : "load");
        std::string error;
        if (preload) {
            bool done = false;
            TextureLoader::PreLoadTexture(Url("page.png"), "images/page.png", "h", [&] { done = true; },
                                          [&](const std::string& e) { error = e; done = true; });
            for (int i = 0; i < 5000 && !done; ++i) {
                rt->Step(1 / 60.f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else {
            auto r = LoadOnCache("page.png", "images/page.png", "h");
            EXPECT_FALSE(r.texture);
            error = r.error;
        }
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(Cached("images/page.png")));
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey(Key("images/page.png")));
    }
    // One request from each pass of the loop; a stored page would have answered the second pass
    // from disk.
    EXPECT_EQ(server->CountOf("/page.png"), 2) << "nothing was cached, so each call asked again";
}

TEST_F(TextureCache, NamesOfTheSaveRecordAndOfDataFilesReplaceNothing) {
    // Base64 of the save record's type name, the key it is stored under.
    const std::string saveKey = "VGFybi5Vc2VyU2F2ZURhdGE=";
    Engine::PlayerPrefs::SetString(saveKey, "progress");
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    WriteText(dir.path / "data/engine.log", "log line\n");
    // These names match a preference key or files at the top of the data folder. Loads under them
    // must succeed, because the cache has its own folder with hashed file names and its preference
    // keys carry a prefix.
    for (std::string name : {saveKey, std::string("prefs.db"), std::string("engine.log"), std::string("prefs.db-wal")}) {
        SCOPED_TRACE(name);
        auto r = LoadOnCache("icon.png", name, "h");
        EXPECT_TRUE(r.texture) << r.error;
    }
    EXPECT_EQ(Engine::PlayerPrefs::GetString(saveKey), "progress");
    // The old runtime is closed before a second one opens the same data folder.
    rt.reset();  // the store is read back from its file
    Engine::RuntimeOptions options;
    options.dataPath = dir / "data";
    rt = std::make_unique<Engine::Runtime>(options);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(saveKey), "progress");
    EXPECT_EQ(Engine::ToText(ReadBytes(dir.path / "data/engine.log")), "log line\n");
    // The image's hash sits under the prefixed key, next to the record stored under the bare one,
    // and both survive the restart.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Key(saveKey)), "h");
}

TEST_F(TextureCache, SpritesPreloadsAndUncachedLoads) {
    std::shared_ptr<Engine::Sprite> sprite;
    TextureLoader::LoadSprite(Url("icon.png"), [&](const std::shared_ptr<Engine::Sprite>& s) { sprite = s; });
    // Checked before a frame is stepped: the load counts as running from the moment of the call
    // and is listed by its URL.
    EXPECT_TRUE(TextureLoader::IsLoading());
    EXPECT_EQ(TextureLoader::LoadingList(), (std::vector<std::string>{Url("icon.png")}));
    for (int i = 0; i < 5000 && !sprite; ++i) {
        rt->Step(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(sprite);
    // The sprite covers the whole 2 by 3 image, with its pivot in the centre.
    EXPECT_EQ(sprite->rect(), (Engine::Rect{0, 0, 2, 3}));
    EXPECT_EQ(sprite->pivot(), Engine::Vector2(0.5f, 0.5f));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / TextureLoader::CacheFolder)) << "no cache without a file name";

    int completions = 0;
    TextureLoader::PreLoadTexture(Url("icon.png"), "pre/icon.png", "p", [&] { ++completions; });
    for (int i = 0; i < 5000 && completions == 0; ++i) {
        rt->Step(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(std::filesystem::exists(Cached("pre/icon.png")));
    // No waiting loop follows, since the callback has to run inside the call.
    TextureLoader::PreLoadTexture(Url("icon.png"), "pre/icon.png", "p", [&] { ++completions; });
    EXPECT_EQ(completions, 2) << "a cached file completes at once";
    // One request for the sprite and one for the first preload; the second preload adds none.
    EXPECT_EQ(server->CountOf("/icon.png"), 2);
}
