// The portable SHA and DEFLATE that the browser build uses, checked against published vectors and,
// on the desktop, against OpenSSL and zlib behind Cipher and Gzip.
#include <gtest/gtest.h>

#include <random>

#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/codec/Deflate.h"
#include "tarn/engine/codec/Gzip.h"
#include "tarn/engine/codec/Sha.h"
#include "tarn/tests/engine/codec/HexUtil.h"

using namespace Engine;
using TestHex::FromHex;

namespace {

Bytes RandomData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Text-like data with repeats near and far, so matches of every length and distance occur.
Bytes Repetitive(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    const std::string words[] = {"bill ", "gold ", "stage ", "worker ", "helicopter ", "\n", "{\"level\":", "3}"};
    Bytes b;
    while (b.size() < n) {
        if (b.size() > 40000 && rng() % 50 == 0) {
            std::size_t from = rng() % (b.size() - 33000);
            b.insert(b.end(), b.begin() + from, b.begin() + from + 300);
        } else {
            const auto& w = words[rng() % std::size(words)];
            b.insert(b.end(), w.begin(), w.end());
        }
    }
    b.resize(n);
    return b;
}

}  // namespace

TEST(PortableSha, MatchesFips180Vectors) {
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    struct Case {
        std::string data;
        const char* sha1;
        const char* sha256;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {two, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 10));
        EXPECT_EQ(ToHex(Sha::Sha1(AsBytes(c.data))), c.sha1);
        EXPECT_EQ(ToHex(Sha::Sha256(AsBytes(c.data))), c.sha256);
    }
}

TEST(PortableSha, HmacAndPbkdf2AgreeWithCipherAtEveryLength) {
    // Lengths around the 64-byte block and the 55/56-byte padding edge, keys shorter and longer
    // than a block (a long key is hashed first).
    for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u, 1000u}) {
        for (std::size_t k : {0u, 16u, 64u, 65u, 131u}) {
            SCOPED_TRACE(std::to_string(n) + "/" + std::to_string(k));
            Bytes data = RandomData(n, static_cast<unsigned>(n)), key = RandomData(k, static_cast<unsigned>(k + 7));
            EXPECT_EQ(Sha::HmacSha256(key, data), Cipher::HmacSha256(key, data));
            if (n < 100) EXPECT_EQ(Sha::Pbkdf2HmacSha1(key, data, 3, 45), Cipher::Pbkdf2HmacSha1(key, data, 3, 45));
        }
    }
    // RFC 6070, the 4096-iteration case with a 25-byte result (two blocks).
    EXPECT_EQ(ToHex(Sha::Pbkdf2HmacSha1(AsBytes("passwordPASSWORDpassword"),
                                        AsBytes("saltSALTsaltSALTsaltSALTsaltSALTsalt"), 4096, 25)),
              "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
}

TEST(PortableDeflate, Crc32MatchesTheCheckValue) {
    EXPECT_EQ(Deflate::Crc32(AsBytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Deflate::Crc32({}), 0u);
    // Continuing a CRC over a split input gives the CRC of the whole.
    EXPECT_EQ(Deflate::Crc32(AsBytes("6789"), Deflate::Crc32(AsBytes("12345"))), 0xCBF43926u);
}

TEST(PortableDeflate, RoundTripsWithTheEngineGzipBothWays) {
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"random", RandomData(70000, 1)},
        {"zeros", Bytes(1 << 20, 0)},
        {"text with far repeats", Repetitive(300000, 2)},
        {"two symbols", ToBytes(std::string(5000, 'a') + std::string(5000, 'b'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes ours = Deflate::GzipCompress(c.data);
        EXPECT_EQ(Gzip::Decompress(ours, 2 << 20), c.data);
        EXPECT_EQ(Deflate::GzipDecompress(Gzip::Compress(c.data), 2 << 20), c.data);
        EXPECT_EQ(Deflate::GzipDecompress(ours, 2 << 20), c.data);
    }
    EXPECT_LT(Deflate::GzipCompress(Bytes(1 << 20, 0)).size(), 2000u);
    Bytes text = Repetitive(300000, 3);
    EXPECT_LT(Deflate::GzipCompress(text).size(), text.size() / 4);
}

// The desktop's Gzip is zlib: the portable decoder (the browser's) is tested here directly. A
// stream that is almost all back-references must stop at the cap, not after it.
TEST(PortableDeflate, TheOutputCapHoldsForBackReferences) {
    const Bytes zeros(1 << 20, 0);
    const Bytes stream = Deflate::Compress(zeros);
    ASSERT_LT(stream.size(), 10000u) << "expected a stream of runs";
    for (std::size_t cap : {std::size_t{1000}, std::size_t{(1 << 20) - 1}}) {
        SCOPED_TRACE(cap);
        Bytes out;
        EXPECT_THROW(Deflate::Inflate(stream, out, cap), Deflate::DeflateError);
        EXPECT_LE(out.size(), cap);
        EXPECT_THROW(Deflate::GzipDecompress(Deflate::GzipCompress(zeros), cap), Deflate::DeflateError);
    }
    Bytes out;
    EXPECT_EQ(Deflate::Inflate(stream, out, 1 << 20), stream.size());
    EXPECT_EQ(out, zeros);
}

TEST(PortableDeflate, ReadsStoredAndFixedBlocks) {
    // A stored block ("hello") and then a final fixed-code block ("a"), as a byte-exact stream:
    // 00 | 05 00 fa ff | "hello" | fixed block: bits 1,10 then 'a' (0x91 as 8 bits) and end code.
    Bytes stream = {0x00, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o', 0x4B, 0x04, 0x00};
    Bytes out;
    EXPECT_EQ(Deflate::Inflate(stream, out, 100), stream.size());
    EXPECT_EQ(ToText(out), "helloa");
    // The stored length's complement is checked.
    Bytes bad = stream;
    bad[3] = 0xFB;
    out.clear();
    EXPECT_THROW(Deflate::Inflate(bad, out, 100), Deflate::DeflateError);
    // A match reaching before the start of the output is damage, not a read out of bounds:
    // fixed block, length 3 (code 257) at distance 1 with nothing written yet.
    Bytes early = {0x03, 0x02, 0x00};
    out.clear();
    EXPECT_THROW(Deflate::Inflate(early, out, 100), Deflate::DeflateError);
}
