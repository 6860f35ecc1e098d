/*
 * Tests the byte and text codecs: Base64, gzip, the 128-bit hash and the UTF-8 and hex helpers.
 * Each is checked against fixed values and, where it can be reversed, by a round trip. Much of the
 * rest feeds in damaged or ambiguous input, because the decoders must refuse it rather than return
 * a guess. They refuse in different ways: Base64 and Hash128 return an empty optional, while Gzip
 * throws GzipError.
 */
#include <gtest/gtest.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/engine/codec/Hash128.h"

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
    // All byte values in one input. 256 is 85 groups of three and one byte over, so the padded
    // tail is covered too.
    EXPECT_EQ(Base64::Decode(Base64::Encode(all)), all);
    // The bits split into 62, 63 and 60, which gives the two symbols at the end of the alphabet, +
    // and /, and then 8.
    EXPECT_EQ(Base64::Encode(Bytes{0xfb, 0xff}), "+/8=");
}

TEST(Base64, RejectsInvalidText) {
    // Zh== and Zm9= have valid characters and length, but the bits that padding discards are not
    // zero. Accepting them would let several texts decode to the same bytes. The last entry uses
    // the URL alphabet, which is not accepted here.
    for (const char* bad : {"Zg", "Zg=", "Zm9v!A==", "Z===", "====", "Zm=v", "Zh==", "Zm9=", "Zm9v Zg==", "Zg==Zg==",
                            "Zm9vYg==\n", "-_8="}) {
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
    }
}

// The bulk coder works on whole groups and checks the alphabet once per run, so check it against
// a bit-by-bit reference at every tail length, and a bad character at every position of a long
// text (first group, middle, last group).
std::string ReferenceBase64(const Bytes& in) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::uint8_t b : in) {
        // Old bits fall off the top of the unsigned value harmlessly: at most 12 bits are waiting
        // at a time, and the mask picks out six.
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) out += alphabet[(acc >> (bits -= 6)) & 63];
    }
    // Fills the last group with zero bits. For the single byte 0x66, 25 (Z) goes out first, and
    // the two bits left, 10, become 100000, or 32 (g); the padding then makes Zg==.
    if (bits > 0) out += alphabet[(acc << (6 - bits)) & 63];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

TEST(Base64, BulkCodingMatchesTheReferenceAtEveryLength) {
    Bytes data;
    std::uint32_t seed = 12345;
    // data holds exactly n bytes at the top of each pass, since one is appended at the end. This
    // covers each remainder modulo 3 many times.
    for (std::size_t n = 0; n <= 100; ++n) {
        std::string expected = ReferenceBase64(data);
        ASSERT_EQ(Base64::Encode(data), expected) << n << " bytes";
        ASSERT_EQ(Base64::EncodedSize(n), expected.size());
        ASSERT_EQ(Base64::DecodedSize(expected), n);
        // The buffer must have exactly the decoded size, and its filler would show through if a
        // byte were not written.
        Bytes back(n, 0xAA);
        ASSERT_TRUE(Base64::DecodeTo(expected, back)) << n << " bytes";
        ASSERT_EQ(back, data);
        seed = seed * 1103515245u + 12345u;
        // Takes the byte from the middle of the state, because the low bits of such a generator
        // repeat after short periods.
        data.push_back(static_cast<std::uint8_t>(seed >> 16));
    }
    // A buffer of the wrong size is refused rather than overrun.
    Bytes small(2);
    // Zm9v decodes to three bytes, one more than the buffer holds.
    EXPECT_FALSE(Base64::DecodeTo("Zm9v", small));
}

TEST(Base64, RejectsABadCharacterAtAnyPosition) {
    const std::string good = Base64::Encode(std::string_view("a text long enough for several groups, 47 bytes"));
    ASSERT_TRUE(Base64::Decode(good).has_value());
    for (std::size_t i = 0; i < good.size(); ++i) {
        // \x80 is negative where char is signed, so a table lookup must convert it to unsigned
        // first. \0 must not be taken for the end of the text.
        for (char bad : {'!', '=', '\n', '\x80', '\0'}) {
            std::string text = good;
            // 47 bytes encode to 64 characters ending in one =, so writing = there would leave the
            // text valid.
            if (text[i] == bad) continue;
            text[i] = bad;
            EXPECT_FALSE(Base64::Decode(text).has_value()) << "position " << i << " char " << int(bad);
        }
    }
}

TEST(Gzip, RoundTripAndFormat) {
    Bytes text = ToBytes(std::string(10000, 'x') + "tail");
    Bytes z = Gzip::Compress(text);
    // A 10-byte header and an 8-byte trailer are the least a gzip member can have.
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
    // The result is sized from the last member's trailer; a large member before a small one must
    // still come out whole.
    Bytes large(200000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7919 >> 5);
    // The last member is empty, so its trailer gives a length of 0 while the whole output has
    // 200004 bytes.
    Bytes series = Concat(Concat(Gzip::Compress(large), Gzip::Compress(ToBytes("tail"))), Gzip::Compress(Bytes{}));
    EXPECT_EQ(Gzip::Decompress(series), Concat(large, ToBytes("tail")));
}

TEST(Gzip, RejectsDamagedStreams) {
    Bytes z = Gzip::Compress(ToBytes("some text that is long enough to compress, some text, some text"));
    // Only GzipError is caught, so another exception type would fail the test, as does a normal
    // return.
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
    // The trailer is four bytes of CRC and then four of length, so the sixth byte from the end
    // lies in the CRC.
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
    // The limit is inclusive: exactly 1048576 bytes are allowed, and one less on the next line is
    // refused.
    EXPECT_EQ(Gzip::Decompress(z, 1 << 20).size(), big.size());
    EXPECT_THROW(Gzip::Decompress(z, (1 << 20) - 1), GzipError);
    // A trailer claiming far more than the stream holds only fails its length check.
    Bytes lying = Gzip::Compress(ToBytes("short"));
    // The length is stored low byte first, so this sets its highest byte and turns 5 into
    // 0x7f000005, about 2.1 billion.
    lying[lying.size() - 1] = 0x7f;
    EXPECT_THROW(Gzip::Decompress(lying), GzipError);
}

TEST(Hash128, KnownValuesAndText) {
    EXPECT_EQ(Hash128::Compute("").ToString(), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(Hash128::Compute("abc").ToString(), "06b05ab6733a618578af5f94892f3950");
    // The text and byte overloads must agree on the same content.
    EXPECT_EQ(Hash128::Compute(ToBytes("abc")), Hash128::Compute("abc"));

    Hash128 h = Hash128::Compute("some asset bundle");
    auto parsed = Hash128::Parse(h.ToString());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, h);
    std::string upper = h.ToString();
    for (auto& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(Hash128::Parse(upper), h);

    // Refused in turn: empty, 31 digits, 33 digits, and 32 characters with one that is not hex.
    EXPECT_FALSE(Hash128::Parse("").has_value());
    EXPECT_FALSE(Hash128::Parse("06b05ab6733a618578af5f94892f395").has_value());
    EXPECT_FALSE(Hash128::Parse("06b05ab6733a618578af5f94892f3950a").has_value());
    EXPECT_FALSE(Hash128::Parse("06b05ab6733a618578af5f94892f395g").has_value());
    // A default hash counts as not set, unlike the computed one below.
    EXPECT_FALSE(Hash128{}.isValid());
    EXPECT_TRUE(h.isValid());
}

TEST(Bytes, Utf8AndHelpers) {
    EXPECT_TRUE(IsValidUtf8(std::string_view("plain ascii")));
    EXPECT_TRUE(IsValidUtf8(std::string_view("\xe3\x81\x82\xf0\x9f\x98\x80")));  // あ, an emoji
    // In order: an overlong form of a slash, a surrogate, a sequence cut short, a byte that UTF-8
    // does not use, and a code point just above U+10FFFF.
    for (std::string_view bad : {std::string_view("\xc0\xaf"), std::string_view("\xed\xa0\x80"),
                                 std::string_view("\xe3\x81"), std::string_view("\xff"),
                                 std::string_view("\xf4\x90\x80\x80")}) {
        EXPECT_FALSE(IsValidUtf8(bad));
    }
    // Each bad byte becomes its own U+FFFD: one for ff, and two for the unfinished e3 81 at the
    // end. The complete character between them is kept.
    EXPECT_EQ(ToValidUtf8Text(AsBytes("a\xff\xe3\x81\x82\xe3\x81")), "a\xef\xbf\xbd\xe3\x81\x82\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(ToTextUntilZero(Bytes{'a', 'b', 0, 'c'}), "ab");
    // Each byte gives two digits, so 0x0f keeps its leading zero.
    EXPECT_EQ(ToHex(Bytes{0x00, 0x0f, 0xab}), "000fab");
}

}  // namespace
