/*
 * Tests the cipher functions against published answers and then against the rules those answers do
 * not reach. AES and Rijndael are checked in layers: the bare block cipher first meets known
 * vectors, then serves as the reference for a CBC chain built by hand, and the forms that write
 * into buffers are compared with the ones that return Bytes. Other tests cover padding lengths,
 * rejected arguments, keyed hashing, key derivation, random values and comparison. Expected values
 * are lower-case hex, so ToHex must produce lower case for the comparisons to hold.
 */
#include <gtest/gtest.h>

#include <set>

#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/codec/Rijndael.h"
#include "tarn/tests/engine/codec/HexUtil.h"

using namespace Engine;
using Engine::Cipher::Padding;
using TestHex::FromHex;

namespace {

// 64 bytes, four whole AES blocks, so it can be encrypted with Padding::None and the answer has
// the same length.
const std::string kSp80038aPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const std::string kSp80038aIv = "000102030405060708090a0b0c0d0e0f";

// The key size follows from the length of the hex text: 32 digits are 16 bytes, or 128 bits.
struct CbcVector {
    const char* name;
    const char* key;
    const char* cipher;
};

// NIST SP 800-38A, F.2.1 / F.2.3 / F.2.5 (CBC-AES128/192/256).
const CbcVector kAesCbc[] = {
    {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(Cipher, AesCbcMatchesSp80038a) {
    // The same answers while the library is being set up on another thread.
    Cipher::Warmup warmup;
    for (const auto& v : kAesCbc) {
        SCOPED_TRACE(v.name);
        Bytes key = FromHex(v.key), iv = FromHex(kSp80038aIv), plain = FromHex(kSp80038aPlain);
        EXPECT_EQ(ToHex(Cipher::AesCbcEncrypt(key, iv, plain, Padding::None)), v.cipher);
        // Decrypts the published answer rather than the output of the line above, so an error
        // shared by both directions cannot cancel out.
        EXPECT_EQ(Cipher::AesCbcDecrypt(key, iv, FromHex(v.cipher), Padding::None), plain);
        // The Rijndael entry point with a 128-bit block is the same cipher.
        EXPECT_EQ(ToHex(Cipher::RijndaelCbcEncrypt(key, iv, plain, 128, Padding::None)), v.cipher);
    }
}

// The cipher text is one block long: a blockBits of 192 means 24 bytes, or 48 hex digits.
struct BlockVector {
    int blockBits;
    const char* key;
    const char* cipher;
};

// Rijndael known answers for every block and key size (key 2b7e1516..., plain text 3243f6a8...,
// both cut to size), as published for the Rijndael reference code, plus FIPS-197 appendix B.
const BlockVector kRijndaelBlocks[] = {
    {128, "2b7e151628aed2a6abf7158809cf4f3c", "3925841d02dc09fbdc118597196a0b32"},
    {192, "2b7e151628aed2a6abf7158809cf4f3c", "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
    {192, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    {192, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
    {256, "2b7e151628aed2a6abf7158809cf4f3c",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {256, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {256, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
};

TEST(Cipher, RijndaelBlockMatchesPublishedVectors) {
    // 32 bytes, enough for the largest block; the smaller blocks use its first 16 or 24 bytes.
    const Bytes plainAll = FromHex("3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8");
    for (const auto& v : kRijndaelBlocks) {
        // The vectors have no name, so key and block size identify the one that failed.
        SCOPED_TRACE(std::string(v.key) + " / " + std::to_string(v.blockBits));
        Rijndael cipher(FromHex(v.key), v.blockBits);
        // blockBits / 8 turns bits into bytes: 192 bits take the first 24 bytes of the plain text.
        Bytes block(plainAll.begin(), plainAll.begin() + v.blockBits / 8);
        cipher.EncryptBlock(block.data());
        EXPECT_EQ(ToHex(block), v.cipher);
        // Works in place on the cipher text left by EncryptBlock, so the block must come back to
        // the plain text it started from.
        cipher.DecryptBlock(block.data());
        EXPECT_EQ(block, Bytes(plainAll.begin(), plainAll.begin() + v.blockBits / 8));

        // A zero IV makes the first CBC block the plain block cipher.
        Bytes zeroIv(static_cast<std::size_t>(v.blockBits / 8), 0);
        // Cut afresh from the source, so the CBC check does not depend on the decryption above
        // having worked.
        Bytes plain(plainAll.begin(), plainAll.begin() + v.blockBits / 8);
        EXPECT_EQ(ToHex(Cipher::RijndaelCbcEncrypt(FromHex(v.key), zeroIv, plain, v.blockBits, Padding::None)),
                  v.cipher);
    }
}

TEST(Cipher, RijndaelCbcChainsBlocksAndRoundTrips) {
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    // The 128-bit block is left out because the published AES vectors already check its chaining
    // over four blocks.
    for (int bits : {192, 256}) {
        SCOPED_TRACE(bits);
        const std::size_t n = static_cast<std::size_t>(bits / 8);
        // Three full blocks and five bytes more, so both chaining and padding are exercised. With
        // 24-byte blocks that is 77 bytes, padded to 96; with 32-byte blocks it is 101, padded to
        // 128.
        Bytes iv(n), plain(3 * n + 5);
        // The largest value is 31 * 7 + 1 = 218, so the IV bytes are all different and none wraps
        // round; a swapped or repeated byte would show.
        for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>(i * 7 + 1);
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i);

        Bytes c = Cipher::RijndaelCbcEncrypt(key, iv, plain, bits, Padding::Zeros);
        // Fatal on purpose: the loop below reads four blocks from c and would run past the end of
        // a shorter result.
        ASSERT_EQ(c.size(), 4 * n);

        // CBC by hand over the block cipher: C_i = E(P_i xor C_{i-1}).
        Rijndael block(key, bits);
        // Repeats by hand what Padding::Zeros does, so the chain below sees the same input as the
        // library call.
        Bytes padded = plain;
        padded.resize(4 * n, 0);
        // The IV takes the place of the previous cipher block for the first round.
        Bytes prev = iv;
        for (std::size_t off = 0; off < padded.size(); off += n) {
            Bytes b(padded.begin() + off, padded.begin() + off + n);
            for (std::size_t i = 0; i < n; ++i) b[i] ^= prev[i];
            block.EncryptBlock(b.data());
            EXPECT_EQ(b, Bytes(c.begin() + off, c.begin() + off + n));
            // The next block is mixed with this cipher text, not with the plain text, so a wrong
            // block would also spoil those after it.
            prev = b;
        }

        Bytes back = Cipher::RijndaelCbcDecrypt(key, iv, c, bits, Padding::Zeros);
        EXPECT_EQ(back, padded);  // zero padding stays
        // The last block holds five bytes, so the padding is 19 bytes of value 19 for 24-byte
        // blocks and 27 of value 27 for 32-byte blocks. The count therefore has to be allowed to
        // exceed 16, the AES limit.
        Bytes pk = Cipher::RijndaelCbcEncrypt(key, iv, plain, bits, Padding::PKCS7);
        EXPECT_EQ(Cipher::RijndaelCbcDecrypt(key, iv, pk, bits, Padding::PKCS7), plain);
    }
}

TEST(Cipher, PaddingLengths) {
    const Bytes key(16, 0x11), iv(16, 0x22);
    struct Case {
        std::size_t plain;
        Padding padding;
        std::size_t cipher;
    };
    // Zeros only rounds up to a whole block, so 0 stays 0 and 16 stays 16. PKCS7 adds between 1
    // and 16 bytes, so an empty input becomes one block and 16 bytes become 32. None changes
    // nothing and needs whole blocks.
    const Case cases[] = {
        {0, Padding::Zeros, 0},   {5, Padding::Zeros, 16},  {16, Padding::Zeros, 16}, {17, Padding::Zeros, 32},
        {0, Padding::PKCS7, 16},  {5, Padding::PKCS7, 16},  {16, Padding::PKCS7, 32}, {20, Padding::PKCS7, 32},
        {32, Padding::None, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.plain) + " bytes, padding " + std::to_string(static_cast<int>(c.padding)));
        // The filler is not zero, so zeros seen after decryption can only be padding.
        Bytes plain(c.plain, 'a');
        Bytes enc = Cipher::AesCbcEncrypt(key, iv, plain, c.padding);
        EXPECT_EQ(enc.size(), c.cipher);
        Bytes dec = Cipher::AesCbcDecrypt(key, iv, enc, c.padding);
        // Zero padding cannot be told from data that ends in zeros, so decryption returns it: 5
        // bytes come back as 16.
        if (c.padding == Padding::Zeros) {
            Bytes expected = plain;
            expected.resize(c.cipher, 0);
            EXPECT_EQ(dec, expected);
        } else {
            EXPECT_EQ(dec, plain);
        }
    }
}

// The buffer forms write what the Bytes forms return, in place or into another buffer; decrypting
// reports the plain length and leaves the padding bytes behind it.
TEST(Cipher, AesIntoBuffersMatchesTheCopyingForm) {
    const Bytes key(32, 0x5a), iv(16, 0x3c);
    for (Padding padding : {Padding::PKCS7, Padding::Zeros, Padding::None}) {
        // Lengths on both sides of a block boundary, plus empty and longer inputs; 1000 is not a
        // multiple of 16 and is padded to 1008. With n = 0 and no PKCS7 the cipher text is empty
        // too, so buffers of no bytes must work.
        for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 48u, 1000u}) {
            // Without padding only whole blocks are allowed, which leaves 0, 16 and 48.
            if (padding == Padding::None && n % 16 != 0) continue;
            SCOPED_TRACE(std::to_string(n) + " bytes, padding " + std::to_string(static_cast<int>(padding)));
            Bytes plain(n);
            for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 31 + 7);
            const Bytes expected = Cipher::AesCbcEncrypt(key, iv, plain, padding);
            // Callers allocate by this function, so it has to agree exactly with what encryption
            // produces.
            ASSERT_EQ(Cipher::AesCbcEncryptedSize(n, padding), expected.size());
            // One byte more than needed, filled with a marker that must survive the call.
            Bytes out(expected.size() + 1, 0xEE);
            Cipher::AesCbcEncryptTo(key, iv, plain, out.data(), padding);
            EXPECT_EQ(Bytes(out.begin(), out.end() - 1), expected);
            EXPECT_EQ(out.back(), 0xEE) << "written past the cipher text";

            Bytes inPlace = expected;
            // Input and output are the same buffer. CBC needs each cipher block again to decrypt
            // the next one, so the block has to be kept before it is overwritten.
            std::size_t length = Cipher::AesCbcDecryptTo(key, iv, inPlace, inPlace.data(), padding);
            // For n = 17 the cipher text is 32 bytes: PKCS7 reports 17, while Zeros reports 32
            // because it cannot know where the data ended.
            EXPECT_EQ(length, padding == Padding::PKCS7 ? n : expected.size());
            EXPECT_EQ(Bytes(inPlace.begin(), inPlace.begin() + static_cast<std::ptrdiff_t>(n)), plain);
            // For n = 17 the 15 bytes behind the plain text must each hold 15; for n = 0 there are
            // 16 bytes of 16.
            if (padding == Padding::PKCS7)
                EXPECT_EQ(Bytes(inPlace.begin() + static_cast<std::ptrdiff_t>(n), inPlace.end()),
                          Bytes(expected.size() - n, static_cast<std::uint8_t>(expected.size() - n)));
            Bytes other(expected.size());
            EXPECT_EQ(Cipher::AesCbcDecryptTo(key, iv, expected, other.data(), padding), length);
            // Compares the whole buffer, so the padding left behind must match as well.
            EXPECT_EQ(other, inPlace);
        }
    }
    Bytes bad = Cipher::AesCbcEncrypt(key, iv, Bytes(16, 0), Padding::None);  // ends in a zero: no padding
    // Valid PKCS7 padding ends in a count from 1 to 16, so a final zero has to be refused.
    EXPECT_THROW(Cipher::AesCbcDecryptTo(key, iv, bad, bad.data(), Padding::PKCS7), CipherError);
    // The size query applies the same rule as encryption and throws, rather than rounding 5 up to
    // a block.
    EXPECT_THROW(Cipher::AesCbcEncryptedSize(5, Padding::None), CipherError);
}

TEST(Cipher, RejectsBadKeysIvsBlocksAndPadding) {
    const Bytes key(16, 1), iv(16, 2), block(16, 3);
    // AES keys have 16, 24 or 32 bytes; 20 is between two valid sizes and must not be cut or
    // filled up.
    EXPECT_THROW(Cipher::AesCbcEncrypt(Bytes(20, 1), iv, block, Padding::PKCS7), CipherError);
    EXPECT_THROW(Cipher::AesCbcEncrypt(Bytes(), iv, block, Padding::PKCS7), CipherError);
    EXPECT_THROW(Cipher::AesCbcEncrypt(key, Bytes(15, 2), block, Padding::PKCS7), CipherError);
    // The IV has to match the block size, 32 bytes here. The data length is not at fault, since
    // Zeros would fill it up.
    EXPECT_THROW(Cipher::RijndaelCbcEncrypt(key, Bytes(16, 2), block, 256, Padding::Zeros), CipherError);
    // 160 is a multiple of 32 but is not among the block sizes accepted here, which are 128, 192
    // and 256.
    EXPECT_THROW(Cipher::RijndaelCbcEncrypt(key, iv, block, 160, Padding::Zeros), CipherError);
    EXPECT_THROW(Cipher::AesCbcEncrypt(key, iv, Bytes(5, 0), Padding::None), CipherError);
    EXPECT_THROW(Cipher::AesCbcDecrypt(key, iv, Bytes(17, 0), Padding::Zeros), CipherError);
    // The IV is right for a 256-bit block, but 40 bytes are not a whole number of 32-byte blocks.
    EXPECT_THROW(Cipher::RijndaelCbcDecrypt(key, Bytes(32, 0), Bytes(40, 0), 256, Padding::Zeros), CipherError);
    // PKCS7 adds at least one byte, so even an empty message has a block of cipher text and an
    // empty input cannot be genuine.
    EXPECT_THROW(Cipher::AesCbcDecrypt(key, iv, Bytes(), Padding::PKCS7), CipherError);

    // A wrong key almost never leaves valid PKCS#7 padding; try a few keys so one stray 0x01 cannot
    // make the test pass by luck.
    Bytes enc = Cipher::AesCbcEncrypt(key, iv, ToBytes("a secret text"), Padding::PKCS7);
    int failures = 0;
    // Starts at 2 because the real key is sixteen bytes of 1. That makes eight wrong keys.
    for (std::uint8_t k = 2; k < 10; ++k) {
        try {
            Cipher::AesCbcDecrypt(Bytes(16, k), iv, enc, Padding::PKCS7);
        } catch (const CipherError&) {
            ++failures;
        }
    }
    // A wrong key passes the padding check about once in 256 tries, so two lucky keys out of eight
    // are tolerated.
    EXPECT_GE(failures, 6);
}

TEST(Cipher, HmacSha256MatchesRfc4231) {
    struct Case {
        Bytes key;
        Bytes data;
        const char* mac;
    };
    // The 131-byte key is longer than the 64-byte SHA-256 block, so HMAC must hash it first; the
    // 4-byte key is filled up with zeros instead.
    const Case cases[] = {
        {Bytes(20, 0x0b), ToBytes("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {ToBytes("Jefe"), ToBytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {Bytes(131, 0xaa), ToBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cipher::HmacSha256Hex(c.key, c.data), c.mac);
        EXPECT_EQ(Cipher::HmacSha256(c.key, c.data).size(), 32u);
    }
    // Empty key and data are valid inputs.
    EXPECT_EQ(Cipher::HmacSha256Hex({}, {}), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Cipher, Pbkdf2HmacSha1MatchesRfc6070) {
    struct Case {
        std::string password, salt;
        int iterations;
        std::size_t length;
        const char* derived;
    };
    // SHA-1 gives 20 bytes per block, so the 25-byte case needs a second block and cuts it short.
    // The last case gives its string lengths explicitly, because a std::string built from the bare
    // literal would stop at the embedded zero.
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHex(Cipher::Pbkdf2HmacSha1(ToBytes(c.password), ToBytes(c.salt), c.iterations, c.length)),
                  c.derived);
    }
    // One continuous derivation: a longer output begins with the shorter one.
    Bytes a = Cipher::Pbkdf2HmacSha1(ToBytes("pw"), ToBytes("saltsalt"), 1000, 32);
    // 32 bytes end inside the second 20-byte block and 64 inside the fourth. Each block depends on
    // its own index and not on the total length, so the shared part must be equal.
    Bytes b = Cipher::Pbkdf2HmacSha1(ToBytes("pw"), ToBytes("saltsalt"), 1000, 64);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    // At least one iteration is needed to produce a block at all.
    EXPECT_THROW(Cipher::Pbkdf2HmacSha1(ToBytes("pw"), ToBytes("saltsalt"), 0, 16), CipherError);
}

TEST(Cipher, RandomBytesAndUuids) {
    EXPECT_EQ(Cipher::RandomBytes(0).size(), 0u);
    EXPECT_EQ(Cipher::RandomBytes(32).size(), 32u);
    // Two equal draws of 16 bytes have a chance of 1 in 2^128, so equality means the generator
    // repeats itself.
    EXPECT_NE(Cipher::RandomBytes(16), Cipher::RandomBytes(16));

    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string u = Cipher::RandomUuid();
        ASSERT_EQ(u.size(), 36u);
        // The dashes split the text into groups of 8, 4, 4, 4 and 12 digits.
        for (std::size_t k : {8u, 13u, 18u, 23u}) EXPECT_EQ(u[k], '-');
        // The version digit: 4 marks a random UUID.
        EXPECT_EQ(u[14], '4');
        // The top two bits of this digit are fixed to 10, which leaves the values 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(u[19]), std::string::npos);
        // && binds tighter than ||, so this reads as a dash, or a hex digit that is not upper
        // case.
        for (char ch : u) EXPECT_TRUE(ch == '-' || std::isxdigit(static_cast<unsigned char>(ch)) && !std::isupper(ch));
        seen.insert(u);
    }
    // The set drops duplicates, so 50 entries mean that no value was repeated.
    EXPECT_EQ(seen.size(), 50u);
}

// Checks the answers only; nothing here measures time. The unequal pairs differ in the last
// character or only in length, so a comparison that stopped at the shorter text would be caught.
TEST(Cipher, ConstantTimeEquals) {
    EXPECT_TRUE(Cipher::ConstantTimeEquals(std::string_view("abc"), std::string_view("abc")));
    EXPECT_TRUE(Cipher::ConstantTimeEquals(std::string_view(""), std::string_view("")));
    EXPECT_FALSE(Cipher::ConstantTimeEquals(std::string_view("abc"), std::string_view("abd")));
    EXPECT_FALSE(Cipher::ConstantTimeEquals(std::string_view("abc"), std::string_view("abcd")));
}

}  // namespace
