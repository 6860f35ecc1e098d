/*
 * Checks how a record is saved as one preference entry and read back. Save writes the visited
 * fields as JSON, enciphers it and stores the Base64 of a 16-byte IV followed by the cipher text;
 * Load goes the other way. Some tests open or build such an entry by hand, with the first 16
 * characters of the fixture's key material as the AES key, so they fail if the stored layout
 * changes.
 */
#include <gtest/gtest.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/framework/core/JsonSaveData.h"
#include "tarn/tests/framework/core/SaveTestSupport.h"

namespace SaveTests {

struct Note : QV::JsonSaveData<Note> {
    std::string text;
    // This default is what Load reports when the entry, or only this field, is missing.
    int count = 7;
    template <class V>
    void VisitFields(V& v) {
        // The order of these calls is the order in the JSON, which one test compares as exact
        // text.
        v("text", text);
        v("count", count);
    }
};

}  // namespace SaveTests

namespace {

using SaveTests::Note;

Engine::Bytes StoredBytes(const std::string& key) {
    auto bytes = Engine::Base64::Decode(Engine::PlayerPrefs::GetString(key));
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(Engine::Bytes{});
}

TEST(JsonSaveData, KeyIsTheBase64FullTypeName) {
    TestSave::SaveFixture fx;
    EXPECT_EQ(Engine::ToText(*Engine::Base64::Decode(Note::SaveDataKey())), "SaveTests.Note");
}

TEST(JsonSaveData, JsonOnABlockBoundaryGetsNoPaddingBlock) {
    TestSave::SaveFixture fx;
    Note note;
    note.text = "abcdefghijk";  // {"text":"abcdefghijk","count":7} is 32 bytes
    ASSERT_TRUE(note.Save());
    Engine::Bytes stored = StoredBytes(Note::SaveDataKey());
    // The first 16 bytes are the IV. With PKCS#7 the full 32 bytes of JSON would have grown to 48.
    ASSERT_EQ(stored.size(), 16u + 32u);
    Engine::Bytes iv(stored.begin(), stored.begin() + 16);
    Engine::Bytes plain = Engine::Cipher::AesCbcDecrypt(Engine::AsBytes(std::string_view("TarnSaveKey-2026")), iv,
                                                        Engine::ByteSpan(stored.data() + 16, 32),
                                                        Engine::Cipher::Padding::None);
    EXPECT_EQ(Engine::ToText(plain), R"({"text":"abcdefghijk","count":7})");
    EXPECT_EQ(Note::Load().text, "abcdefghijk");
}

TEST(JsonSaveData, MissingAndUnknownFieldsAreTolerated) {
    TestSave::SaveFixture fx;
    Note note;
    note.text = "x";
    ASSERT_TRUE(note.Save());
    // Re-store JSON with a missing field and an unknown one, enciphered the same way.
    Engine::Bytes iv(16, 9);
    std::string json = R"({"text":"only text","extra":[1,2]})";
    Engine::Bytes c = Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(std::string_view("TarnSaveKey-2026")), iv,
                                                    Engine::AsBytes(json), Engine::Cipher::Padding::Zeros);
    Engine::PlayerPrefs::SetString(Note::SaveDataKey(), Engine::Base64::Encode(Engine::Concat(iv, c)));
    Note loaded = Note::Load();
    EXPECT_EQ(loaded.text, "only text");
    EXPECT_EQ(loaded.count, 7);
    EXPECT_TRUE(fx.errors.empty());
    EXPECT_TRUE(Note::IsExist());
}

TEST(JsonSaveData, UnwritableRecordKeepsThePreviousEntry) {
    TestSave::SaveFixture fx;
    Note note;
    note.text = "good";
    ASSERT_TRUE(note.Save());
    const std::string before = Engine::PlayerPrefs::GetString(Note::SaveDataKey());
    // The byte 0xff cannot occur in UTF-8, so the JSON cannot be written. Save has to fail before
    // it touches the stored entry.
    note.text = "\xff\xfe not UTF-8";
    EXPECT_FALSE(note.Save());
    ASSERT_EQ(fx.errors.size(), 1u);
    EXPECT_EQ(fx.errors[0].rfind("Save Error: SaveTests.Note: ", 0), 0u) << fx.errors[0];
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Note::SaveDataKey()), before);
    EXPECT_EQ(Note::Load().text, "good");
}

TEST(JsonSaveData, DeleteRemovesTheEntry) {
    TestSave::SaveFixture fx;
    EXPECT_FALSE(Note::IsExist());
    Note().Save();
    EXPECT_TRUE(Note::IsExist());
    Note::Delete();
    EXPECT_FALSE(Note::IsExist());
    // Loading without an entry is a normal case: it gives the defaults and logs no error.
    EXPECT_EQ(Note::Load().count, 7);
    EXPECT_TRUE(fx.errors.empty());
}

}  // namespace
