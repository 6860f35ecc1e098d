/*
 * Checks how the player's save record is stored and read back. Save turns the record into JSON,
 * encrypts it and puts the Base64 text under one PlayerPrefs key; Load undoes these steps in
 * reverse. The tests enter this path at both ends, planting entries of their own before Load or
 * taking apart what Save wrote. Every test makes a SaveFixture before it touches PlayerPrefs, and
 * the fixture's error list shows whether a load or save was reported as failed.
 */
#include <gtest/gtest.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/tests/engine/platform/TempDir.h"
#include "tarn/tests/framework/core/SaveTestSupport.h"

using Tarn::UserSaveData;

namespace {

const std::string kStoreKey = "VGFybi5Vc2VyU2F2ZURhdGE=";  // Base64 of "Tarn.UserSaveData"
const std::string kCipherKey = "TarnSaveKey-2026";          // first 16 characters of the fixture's key material

// Written by a separate tool (openssl enc -aes-128-cbc -nopad over the zero-padded JSON
// {"<ClearCount>k__BackingField":3}, IV 00112233445566778899aabbccddeeff, key "TarnSaveKey-2026").
const std::string kStoredThreeClears =
    "ABEiM0RVZneImaq7zN3u//BVzNqZKnUvEceeDIpcC+a59knUeP/qrkIgRuI037q4Cf/enJ/fKM77hBMpeaKRaw==";

// Builds an entry as Save would: a random 16-byte IV, then the ciphertext, all in Base64. The JSON
// is free text, so tests can store content that Save would not write. With "{}", 2 bytes are
// padded to 16, which makes 32 bytes before encoding.
std::string Store(const std::string& json, const std::string& key = kCipherKey) {
    Engine::Bytes iv = Engine::Cipher::RandomBytes(16);
    Engine::Bytes c = Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(key), iv, Engine::AsBytes(json),
                                                    Engine::Cipher::Padding::Zeros);
    return Engine::Base64::Encode(Engine::Concat(iv, c));
}

// The entry comes from another tool, so a mistake made alike in Save and Load cannot hide here.
// Its JSON has only the clear count, so this also shows that a record without the tutorial field
// loads with no error.
TEST(UserSaveData, ReadsAValueWrittenElsewhere) {
    TestSave::SaveFixture fx;
    EXPECT_EQ(UserSaveData::SaveDataKey(), kStoreKey);
    Engine::PlayerPrefs::SetString(kStoreKey, kStoredThreeClears);
    ASSERT_TRUE(UserSaveData::IsExist());
    UserSaveData data = UserSaveData::Load();
    EXPECT_EQ(data.ClearCount(), 3);
    EXPECT_FALSE(data.IsFirstPlay());
    EXPECT_TRUE(fx.errors.empty());
}

TEST(UserSaveData, WritesTheExactFormat) {
    TestSave::SaveFixture fx;
    UserSaveData data;
    data.SetDefault();
    EXPECT_TRUE(data.IsFirstPlay());
    data.SetClearCount(3);
    ASSERT_TRUE(data.Save());

    auto stored = Engine::Base64::Decode(Engine::PlayerPrefs::GetString(kStoreKey));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 96u);  // 16 IV bytes + the 72-byte JSON padded to 80
    Engine::Bytes iv(stored->begin(), stored->begin() + 16);
    // Decrypting with no padding mode keeps the zero bytes at the end, so the comparison below
    // covers the padding as well as the JSON.
    Engine::Bytes plain = Engine::Cipher::AesCbcDecrypt(Engine::AsBytes(kCipherKey), iv,
                                                        Engine::ByteSpan(stored->data() + 16, 80),
                                                        Engine::Cipher::Padding::None);
    std::string expected = R"({"<ClearCount>k__BackingField":3,"<IsTutorialEnd>k__BackingField":false})";
    // 72 bytes of JSON need 8 zeros to fill five 16-byte blocks.
    expected.append(8, '\0');
    EXPECT_EQ(Engine::ToText(plain), expected);

    UserSaveData loaded = UserSaveData::Load();
    EXPECT_EQ(loaded.ClearCount(), 3);
    EXPECT_FALSE(loaded.IsFirstPlay());
}

TEST(UserSaveData, EverySaveHasAFreshIv) {
    TestSave::SaveFixture fx;
    UserSaveData data;
    data.SetClearCount(12);
    ASSERT_TRUE(data.Save());
    const std::string first = Engine::PlayerPrefs::GetString(kStoreKey);
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 12);
    // The same unchanged record is saved again, so only the IV can make the two entries differ.
    ASSERT_TRUE(data.Save());
    const std::string second = Engine::PlayerPrefs::GetString(kStoreKey);
    EXPECT_NE(first, second);
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 12);
    // The older entry still loads because its IV is stored with it; Load does not depend on the
    // latest save.
    Engine::PlayerPrefs::SetString(kStoreKey, first);
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 12);
}

TEST(UserSaveData, UnreadableEntriesAreLoggedDeletedAndDefaulted) {
    struct Case {
        const char* what;
        std::string stored;
    };
    // The cases fail at successive stages: decoding, length, decryption, parsing, field values. 16
    // + 20 bytes leave 20 after the IV, which is no multiple of 16. 4294967296 is 2^32 and would
    // turn into 0 if cut to 32 bits, the same as the default count, so the logged error is what
    // tells a rejection from a truncated value.
    const Case cases[] = {
        {"not Base64", "this is not base64!"},
        {"shorter than the IV", Engine::Base64::Encode(Engine::Bytes(10, 1))},
        {"IV only", Engine::Base64::Encode(Engine::Bytes(16, 1))},
        {"not whole blocks", Engine::Base64::Encode(Engine::Bytes(16 + 20, 1))},
        {"wrong key", Store(R"({"<ClearCount>k__BackingField":3})", "AnotherKey-12345")},
        {"malformed JSON", Store(R"({"<ClearCount>k__BackingField":3)")},
        {"JSON not an object", Store("[3]")},
        {"wrong field type", Store(R"({"<ClearCount>k__BackingField":"three"})")},
        {"out of int32 range", Store(R"({"<ClearCount>k__BackingField":4294967296})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture per case starts with an empty error list, so exactly one error belongs to
        // this load.
        TestSave::SaveFixture fx;
        Engine::PlayerPrefs::SetString(kStoreKey, c.stored);
        UserSaveData data = UserSaveData::Load();
        EXPECT_EQ(data.ClearCount(), 0);
        // A count of 0 does not by itself mean a first play: SetDefault sets that flag, a failed
        // load leaves it off.
        EXPECT_FALSE(data.IsFirstPlay());
        ASSERT_EQ(fx.errors.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(fx.errors[0].rfind("Load Error: Tarn.UserSaveData: ", 0), 0u) << fx.errors[0];
        EXPECT_FALSE(UserSaveData::IsExist());
    }
}

TEST(UserSaveData, JsonWithoutTheFieldLoadsAsZero) {
    TestSave::SaveFixture fx;
    // A missing field is not an error, unlike one of the wrong type: nothing is logged and the
    // entry stays.
    Engine::PlayerPrefs::SetString(kStoreKey, Store("{}"));
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 0);
    EXPECT_TRUE(fx.errors.empty());
    EXPECT_TRUE(UserSaveData::IsExist());
}

TEST(UserSaveData, ShortKeyFailsEverySaveAndLoadButKeepsTheEntry) {
    TestSave::SaveFixture fx;
    UserSaveData data;
    data.SetClearCount(5);
    ASSERT_TRUE(data.Save());
    const std::string before = Engine::PlayerPrefs::GetString(kStoreKey);

    // Nine characters are too few for the 16-byte cipher key, so both directions fail from here
    // on.
    fx.config().SetEncryptHashKey("short key");
    data.SetClearCount(6);
    EXPECT_FALSE(data.Save());
    EXPECT_EQ(data.ClearCount(), 6);  // the record in memory is unchanged by the failure
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 0);
    // One error from the failed Save, then one from the failed Load, in that order.
    ASSERT_EQ(fx.errors.size(), 2u);
    EXPECT_EQ(fx.errors[0].rfind("Save Error: Tarn.UserSaveData: ", 0), 0u) << fx.errors[0];
    EXPECT_EQ(fx.errors[1].rfind("Load Error: Tarn.UserSaveData: ", 0), 0u) << fx.errors[1];
    for (const auto& e : fx.errors) EXPECT_EQ(e.find("short key"), std::string::npos) << "key material logged";
    // A broken setting says nothing about the stored record: it stays for when the key is fixed.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kStoreKey), before);

    // The first 16 characters are again those the entry was written with. The result is 5, not 6,
    // as the save of 6 never reached the store.
    fx.config().SetEncryptHashKey("TarnSaveKey-2026-and-more");
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 5);
}

TEST(UserSaveData, SurvivesARestart) {
    // Declared before both fixtures, so the directory outlives them.
    TestFs::TempDir dir;
    {
        // The inner scope ends this fixture before the next one opens the same directory, so the
        // 41 has to come from what was kept there.
        TestSave::SaveFixture fx("TarnSaveKey-2026-and-more", dir.path());
        UserSaveData data;
        data.SetClearCount(41);
        ASSERT_TRUE(data.Save());
    }
    TestSave::SaveFixture fx("TarnSaveKey-2026-and-more", dir.path());
    EXPECT_EQ(UserSaveData::Load().ClearCount(), 41);
}

}  // namespace
