#include <gtest/gtest.h>

#include "engine/codec/Base64.h"
#include "engine/codec/Bytes.h"
#include "engine/codec/Gzip.h"
#include "engine/codec/Hash128.h"

using namespace Engine;

namespace {

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
        auto back = Base64::Decode(encoded);
        ASSERT_TRUE(back.has_value()) << encoded;
        EXPECT_EQ(ToText(*back), plain);
    }
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Base64::Decode(Base64::Encode(all)), all);
    EXPECT_EQ(Base64::Encode(Bytes{0xfb, 0xff}), "+/8=");
}

TEST(Base64, RejectsInvalidText) {
    for (const char* bad : {"Zg", "Zg=", "Zm9v!A==", "Z===", "====", "Zm=v", "Zh==", "Zm9=", "Zm9v Zg==", "Zg==Zg==",
                            "Zm9vYg==\n", "-_8="}) {
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
    }
}

TEST(Gzip, RoundTripAndFormat) {
    Bytes text = ToBytes(std::string(10000, 'x') + "tail");
    Bytes z = Gzip::Compress(text);
    ASSERT_GE(z.size(), 18u);
    EXPECT_EQ(z[0], 0x1f);
    EXPECT_EQ(z[1], 0x8b);
    EXPECT_EQ(z[2], 8);  // deflate
    EXPECT_LT(z.size(), text.size());
    EXPECT_EQ(Gzip::Decompress(z), text);
    EXPECT_EQ(Gzip::Decompress(Gzip::Compress(Bytes{})), Bytes{});

    // A series of members reads as their concatenation, as standard tools do.
    Bytes two = Concat(Gzip::Compress(ToBytes("ab")), Gzip::Compress(ToBytes("cd")));
    EXPECT_EQ(ToText(Gzip::Decompress(two)), "abcd");
}

TEST(Gzip, RejectsDamagedStreams) {
    Bytes z = Gzip::Compress(ToBytes("some text that is long enough to compress, some text, some text"));
    auto throws = [](const Bytes& b, const char* what) {
        try {
            Gzip::Decompress(b);
            ADD_FAILURE() << what << ": no error";
        } catch (const GzipError& e) {
            EXPECT_NE(std::string(e.what()).size(), 0u);
        }
    };
    throws(Bytes{}, "empty");
    throws(ToBytes("plain text, not gzip"), "not gzip");
    throws(Bytes(z.begin(), z.begin() + 10), "header only");
    throws(Bytes(z.begin(), z.end() - 4), "no length");
    throws(Bytes(z.begin(), z.end() - 1), "one byte short");
    Bytes crc = z;
    crc[crc.size() - 6] ^= 0xff;
    throws(crc, "bad checksum");
    Bytes junk = z;
    junk.push_back('!');
    throws(junk, "trailing junk");
}

TEST(Gzip, RefusesOutputOverTheLimit) {
    Bytes big(1 << 20, 0);
    Bytes z = Gzip::Compress(big);
    EXPECT_LT(z.size(), 2000u);  // a small stream that expands a thousandfold
    EXPECT_THROW(Gzip::Decompress(z, 1 << 16), GzipError);
    EXPECT_EQ(Gzip::Decompress(z, 1 << 20).size(), big.size());
}

TEST(Hash128, KnownValuesAndText) {
    EXPECT_EQ(Hash128::Compute("").ToString(), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(Hash128::Compute("abc").ToString(), "06b05ab6733a618578af5f94892f3950");
    EXPECT_EQ(Hash128::Compute(ToBytes("abc")), Hash128::Compute("abc"));

    Hash128 h = Hash128::Compute("some asset bundle");
    auto parsed = Hash128::Parse(h.ToString());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, h);
    std::string upper = h.ToString();
    for (auto& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(Hash128::Parse(upper), h);

    EXPECT_FALSE(Hash128::Parse("").has_value());
    EXPECT_FALSE(Hash128::Parse("06b05ab6733a618578af5f94892f395").has_value());
    EXPECT_FALSE(Hash128::Parse("06b05ab6733a618578af5f94892f3950a").has_value());
    EXPECT_FALSE(Hash128::Parse("06b05ab6733a618578af5f94892f395g").has_value());
    EXPECT_FALSE(Hash128{}.isValid());
    EXPECT_TRUE(h.isValid());
}

TEST(Bytes, Utf8AndHelpers) {
    EXPECT_TRUE(IsValidUtf8(std::string_view("plain ascii")));
    EXPECT_TRUE(IsValidUtf8(std::string_view("\xe3\x81\x82\xf0\x9f\x98\x80")));  // あ, an emoji
    for (std::string_view bad : {std::string_view("\xc0\xaf"), std::string_view("\xed\xa0\x80"),
                                 std::string_view("\xe3\x81"), std::string_view("\xff"),
                                 std::string_view("\xf4\x90\x80\x80")}) {
        EXPECT_FALSE(IsValidUtf8(bad));
    }
    EXPECT_EQ(ToValidUtf8Text(AsBytes("a\xff\xe3\x81\x82\xe3\x81")), "a\xef\xbf\xbd\xe3\x81\x82\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(ToTextUntilZero(Bytes{'a', 'b', 0, 'c'}), "ab");
    EXPECT_EQ(ToHex(Bytes{0x00, 0x0f, 0xab}), "000fab");
}

}  // namespace
