/*
 * Tests the bundle format from writer to loader and the life of the objects a bundle hands out.
 * Loading parses and checks the bytes, LoadAsset turns an entry into an object of the requested
 * type, and Unload decides whether objects already handed out live on. The damage test edits the
 * file from SampleBundle at fixed offsets, so it has to change together with the sample and the
 * format.
 */
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstring>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/engine/bundle/AssetBundleFormat.h"

using namespace Engine;

namespace {

// The damage test relies on the bundle name "ui" and on "Config/GameSettings" being the first
// entry. EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
Bytes SampleBundle() {
    AssetBundleWriter w("ui");
    std::string error;
    EXPECT_TRUE(w.Add("Config/GameSettings", AssetKind::Config, ToBytes(R"({"speed": 3})"), error));
    EXPECT_TRUE(w.Add("icon", AssetKind::Texture, Bytes(300, 7), error));
    EXPECT_TRUE(w.Add("notes", AssetKind::Text, ToBytes(std::string(500, 'x')), error));  // compressible
    EXPECT_TRUE(w.Add("scenes/Shop", AssetKind::Scene, ToBytes(R"({"roots": []})"), error));
    return w.Build();
}

// A stand-in asset type with a decoder of its own, to show lookups go by kind.
struct FakeTexture : Object {
    std::size_t size = 0;
};

void PutU64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(AssetBundleFile, RoundTripFindsAssetsByFullNameOrLastSegmentInAnyCase) {
    Runtime rt;
    std::string error;
    auto bundle = AssetBundle::LoadFromMemory(SampleBundle(), &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->bundleName(), "ui");
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Config/GameSettings", "icon", "notes"}));
    EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"scenes/Shop"}));
    EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());

    auto byFull = bundle->LoadAsset<AssetBundleText>("config/gamesettings");
    auto bySegment = bundle->LoadAsset<AssetBundleText>("GAMESETTINGS");
    ASSERT_TRUE(byFull);
    EXPECT_EQ(byFull->text(), R"({"speed": 3})");
    // Equal pointers mean that the loaded object is kept per entry and not per spelling of the
    // name.
    EXPECT_EQ(byFull, bySegment) << "asking twice gives the same object";
    EXPECT_EQ(bundle->LoadAsset<AssetBundleText>("notes")->text(), std::string(500, 'x'));
    // A texture entry is not text, and scenes are not assets.
    EXPECT_FALSE(bundle->LoadAsset<AssetBundleText>("icon"));
    EXPECT_FALSE(bundle->LoadAsset<AssetBundleText>("Shop"));
    EXPECT_FALSE(bundle->LoadAsset<AssetBundleText>("missing"));
}

TEST(AssetBundleFile, SameEntriesGiveTheSameBytes) {
    // Anything in the file that varied between builds, such as a time, would make the two differ.
    EXPECT_EQ(SampleBundle(), SampleBundle());
}

TEST(AssetBundleFile, WriterRefusesDuplicateAndBadNames) {
    AssetBundleWriter w("b");
    std::string error;
    ASSERT_TRUE(w.Add("Icon", AssetKind::Texture, Bytes{1}, error));
    // Names are compared without case, and a different kind does not make a duplicate acceptable.
    EXPECT_FALSE(w.Add("ICON", AssetKind::Text, Bytes{1}, error));
    EXPECT_FALSE(w.Add("", AssetKind::Text, Bytes{1}, error));
    // The explicit length of 3 keeps the zero byte; from the bare literal the string would end
    // after "a".
    EXPECT_FALSE(w.Add(std::string("a\0b", 3), AssetKind::Text, Bytes{1}, error));
    EXPECT_FALSE(w.Add("\xff\xfe", AssetKind::Text, Bytes{1}, error));
    EXPECT_EQ(w.Count(), 1u);
    EXPECT_THROW(AssetBundleWriter(""), std::invalid_argument);
}

TEST(AssetBundleFile, DamagedFilesAreRefusedWithAReason) {
    const Bytes good = SampleBundle();
    AssetBundleFormat::Layout layout;
    std::string error;
    ASSERT_TRUE(AssetBundleFormat::Parse(good, layout, error)) << error;

    // Recomputes the checksum so that a change reaches the checks behind it.
    auto reseal = [](Bytes b) {
        // The checksum sits at bytes 16 to 23 and covers byte 24 to the end, so the header is not
        // part of it. `b` must be at least 24 bytes long, or the unsigned length would wrap.
        PutU64(b, 16, XXH3_64bits(b.data() + 24, b.size() - 24));
        return b;
    };
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        const char* reason;
    };
    // Count bytes ff ff 0f make 0x0fffff = 1048575 entries, far more than the table can hold, and
    // a count of 3 instead of 4 leaves the last entry's bytes over. The "header only" case must
    // report its bounds and not its checksum, so the bounds have to be tested first.
    const Case cases[] = {
        {"empty", [] { return Bytes{}; }, "too short"},
        {"header only", [&] { return Bytes(good.begin(), good.begin() + 24); }, "past the end"},
        {"cut in the data", [&] { return Bytes(good.begin(), good.end() - 5); }, "checksum"},
        {"wrong magic", [&] { Bytes b = good; b[0] = 'X'; return b; }, "magic"},
        {"newer version", [&] { Bytes b = good; b[4] = 9; return b; }, "version 9"},
        {"unknown flags", [&] { Bytes b = good; b[6] = 1; return b; }, "flags"},
        {"flipped byte", [&] { Bytes b = good; b[b.size() / 2] ^= 0x40; return b; }, "checksum"},
        {"huge count", [&] { Bytes b = good; b[8] = 0xff; b[9] = 0xff; b[10] = 0x0f; return reseal(b); }, "too short for"},
        {"table past the end", [&] { Bytes b = good; b[15] = 0x7f; return b; }, "past the end"},
        {"entry past the data",
         [&] {
             // The stored size of the first entry sits after the bundle name ("ui") and the
             // entry's name, kind, flags and offset.
             Bytes b = good;
             // 24 header bytes, 2 + 2 for the length and text of "ui", 2 + 19 for the entry's
             // name, 1 for the kind, 1 for the flags and 8 for the offset give 59.
             std::size_t at = 24 + 2 + 2 + 2 + std::strlen("Config/GameSettings") + 1 + 1 + 8;
             PutU64(b, at, 1ull << 40);
             return reseal(b);
         },
         "outside the file"},
        {"unknown kind",
         [&] {
             Bytes b = good;
             // 24 + 4 + 2 + 19 = 49 is the kind byte, right after the first entry's name.
             b[24 + 4 + 2 + std::strlen("Config/GameSettings")] = 42;
             return reseal(b);
         },
         "unknown kind"},
        {"count below the table", [&] { Bytes b = good; b[8] = 3; return reseal(b); }, "after its last entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = c.make();
        std::string why;
        EXPECT_FALSE(AssetBundleFormat::Parse(bad, layout, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bad, &why));
    }
}

TEST(AssetBundleObject, UnloadWithObjectsDestroysWhatWasHandedOutWithoutKeepsItUsable) {
    Runtime rt;
    AssetBundle::RegisterDecoder<FakeTexture>({AssetKind::Texture}, [](const AssetBundleAsset& a, std::string&) {
        auto t = std::make_shared<FakeTexture>();
        // The size checked later, 300, shows that the decoder got the whole entry. The decoder
        // sets no name, so "icon" has to come from the bundle.
        t->size = a.bytes.size();
        return t;
    });
    auto keep = AssetBundle::LoadFromMemory(SampleBundle());
    auto drop = AssetBundle::LoadFromMemory(SampleBundle());
    ASSERT_TRUE(keep && drop);
    auto kept = keep->LoadAsset<FakeTexture>("icon");
    auto dropped = drop->LoadAsset<FakeTexture>("icon");
    ASSERT_TRUE(kept && dropped);
    EXPECT_EQ(kept->size, 300u);
    EXPECT_EQ(kept->Name(), "icon");

    keep->Unload(false);
    // The object is destroyed although `dropped` still holds a shared pointer, which keeps the
    // memory valid for asking IsAlive.
    drop->Unload(true);
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_FALSE(dropped->IsAlive());
    EXPECT_TRUE(keep->isUnloaded());
    EXPECT_FALSE(keep->LoadAsset<FakeTexture>("icon")) << "an unloaded bundle gives nothing more";
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST(AssetBundleObject, AsyncLoadAnswersOnTheNextFrame) {
    Runtime rt;
    auto bundle = AssetBundle::LoadFromMemory(SampleBundle());
    auto task = bundle->LoadAssetAsync<AssetBundleText>("GameSettings");
    // The bundle is in memory already, yet the task must not be complete before the runtime has
    // stepped.
    EXPECT_FALSE(task.IsCompleted());
    rt.Step(1 / 60.f);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result()->text(), R"({"speed": 3})");
}

TEST(AssetBundleObject, ScenesOfLoadedBundlesAreFoundUntilUnloaded) {
    Runtime rt;
    auto bundle = AssetBundle::LoadFromMemory(SampleBundle());
    Bytes scene;
    ASSERT_TRUE(AssetBundle::FindLoadedScene("shop", scene));
    EXPECT_EQ(ToText(scene), R"({"roots": []})");
    // `bundle` still holds the object, so it is unloading and not destruction that takes the scene
    // out of the search.
    bundle->Unload(false);
    std::string error;
    EXPECT_FALSE(AssetBundle::FindLoadedScene("Shop", scene, &error));
    EXPECT_NE(error.find("Shop"), std::string::npos);
}
