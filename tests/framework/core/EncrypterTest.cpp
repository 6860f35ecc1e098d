/*
 * Pins the cipher text that two encryption forms and a password form must produce. Encrypt and
 * Decrypt take a block size and fill the last block with zeros, while EncryptByAES and
 * DecryptByAES work on 16-byte blocks with PKCS#7. Results are compared with a published vector,
 * with the engine's own primitives called directly, and with the plain text after a round trip.
 * Bad keys, IVs, sizes, padding and text must all surface as CipherError.
 */
#include <gtest/gtest.h>

#include "tarn/engine/codec/Base64.h"
#include "tarn/framework/core/Encrypter.h"
#include "tarn/framework/core/EncrypterExtension.h"

using namespace QV;
using Engine::CipherError;
using Engine::ToBytes;

namespace {

const std::string kKey16 = "0123456789abcdef";
// Starts with the same 16 characters as kKey16, so a cipher that ignored the second half would
// give equal results for both keys; IvAndKeySizes checks that they differ.
const std::string kKey32 = "0123456789abcdef0123456789ABCDEF";

TEST(Encrypter, RijndaelFormIsZeroPaddedCbc) {
    // SP 800-38A's first CBC-AES128 block: the 128-bit form is plain AES-CBC.
    const std::string key("\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c", 16);
    Bytes iv(16);
    for (int i = 0; i < 16; ++i) iv[i] = static_cast<std::uint8_t>(i);
    const Bytes plain{0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96, 0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a};
    EXPECT_EQ(Engine::ToHex(Encrypter::Encrypt(plain, key, iv, 128)), "7649abac8119b246cee98e9b12e9197d");

    // 16 bytes: no padding block for zeros, a whole one for PKCS#7.
    const Bytes sixteen(16, 'x');
    EXPECT_EQ(Encrypter::Encrypt(sixteen, kKey16, Encrypter::GetIV(128), 128).size(), 16u);
    EXPECT_EQ(Encrypter::EncryptByAES(sixteen, kKey16, Encrypter::GetIVForAES()).size(), 32u);

    // Decrypting keeps the padding zeros: 5 bytes come back as 16.
    Bytes iv128 = Encrypter::GetIV(128);
    Bytes five = Encrypter::Decrypt(Encrypter::Encrypt(ToBytes("hello"), kKey16, iv128, 128), kKey16, iv128, 128);
    Bytes expected = ToBytes("hello");
    expected.resize(16, 0);
    EXPECT_EQ(five, expected);

    // The 256-bit default block.
    Bytes iv256 = Encrypter::GetIV();
    Bytes c = Encrypter::Encrypt(ToBytes("forty bytes of text, forty bytes of text"), kKey32, iv256);
    // The text is 40 bytes, so 32-byte blocks round it up to 64; 16-byte blocks would have stopped
    // at 48.
    EXPECT_EQ(c.size(), 64u);
    // Decrypt leaves 24 fill zeros after the text, so the comparison cuts at the first zero.
    EXPECT_EQ(Engine::ToTextUntilZero(Encrypter::Decrypt(c, kKey32, iv256)), "forty bytes of text, forty bytes of text");
}

TEST(Encrypter, AesFormKeepsLengthWithZerosForPadding) {
    Bytes iv = Encrypter::GetIVForAES();
    Bytes text = ToBytes("twenty bytes of text");
    ASSERT_EQ(text.size(), 20u);
    Bytes c = Encrypter::EncryptByAES(text, kKey32, iv);
    // PKCS#7 adds 12 bytes to the 20, each with the value 12.
    ASSERT_EQ(c.size(), 32u);
    Bytes plain = Encrypter::DecryptByAES(c, kKey32, iv);
    Bytes expected = text;
    // Those 12 padding bytes come back as zeros, so the result has the cipher text's length and
    // the caller has to know where the text ends.
    expected.resize(32, 0);
    EXPECT_EQ(plain, expected);

    // Same as the engine primitive with PKCS#7.
    EXPECT_EQ(Engine::Cipher::AesCbcDecrypt(Engine::AsBytes(kKey32), iv, c, Engine::Cipher::Padding::PKCS7), text);
    // The same call without the last argument succeeds above, so it is the 256 that is refused.
    EXPECT_THROW(Encrypter::EncryptByAES(text, kKey32, iv, 256), CipherError);
}

TEST(Encrypter, IvAndKeySizes) {
    EXPECT_EQ(Encrypter::GetIV().size(), 32u);
    EXPECT_EQ(Encrypter::GetIV(128).size(), 16u);
    EXPECT_EQ(Encrypter::GetIVForAES().size(), 16u);
    // Two calls must not hand out the same IV: under one key, messages that begin alike would then
    // give cipher text that begins alike.
    EXPECT_NE(Encrypter::GetIV(128), Encrypter::GetIV(128));

    Bytes iv = Encrypter::GetIV(128);
    Bytes data = ToBytes("data");
    // 16 characters are AES-128, 32 are AES-256: each decrypts only with its own key.
    Bytes c16 = Encrypter::Encrypt(data, kKey16, iv, 128);
    EXPECT_EQ(c16, Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(kKey16), iv, data, Engine::Cipher::Padding::Zeros));
    Bytes c32 = Encrypter::Encrypt(data, kKey32, iv, 128);
    EXPECT_EQ(c32, Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(kKey32), iv, data, Engine::Cipher::Padding::Zeros));
    EXPECT_NE(c16, c32);
    // 20 characters fit none of the AES key lengths of 16, 24 and 32 bytes, and the key is refused
    // rather than cut or filled up.
    EXPECT_THROW(Encrypter::Encrypt(data, "01234567890123456789", iv, 128), CipherError);
    EXPECT_THROW(Encrypter::EncryptByAES(data, "01234567890123456789", iv), CipherError);
}

TEST(Encrypter, TextFormsRoundTrip) {
    Bytes iv = Encrypter::GetIV();
    std::string text = "テキスト and text";
    std::string c = Encrypter::Encrypt(text, kKey32, iv);
    ASSERT_TRUE(Engine::Base64::Decode(c).has_value());
    // Unlike the byte form, the text form drops the fill: the text is 21 bytes in UTF-8 and comes
    // back without trailing zeros.
    EXPECT_EQ(Encrypter::Decrypt(c, kKey32, iv), text);
}

TEST(Encrypter, FailuresReachTheCaller) {
    Bytes iv = Encrypter::GetIV(128);
    const Bytes data = ToBytes("data");
    EXPECT_THROW(Encrypter::Encrypt(data, kKey16), CipherError);  // no IV: nobody could decrypt it
    EXPECT_THROW(Encrypter::Decrypt(Bytes(16, 0), kKey16), CipherError);
    // A 32-byte IV does not fit a 16-byte block.
    EXPECT_THROW(Encrypter::Encrypt(data, kKey16, Encrypter::GetIV(256), 128), CipherError);
    EXPECT_THROW(Encrypter::Encrypt(data, kKey16, iv, 100), CipherError);
    // CBC cipher text is a whole number of blocks, which 17 bytes are not.
    EXPECT_THROW(Encrypter::Decrypt(Bytes(17, 0), kKey16, iv, 128), CipherError);
    EXPECT_THROW(Encrypter::Decrypt(std::string_view("not base64!"), kKey16, iv, 128), CipherError);
    // Bad padding, built to decrypt to tails PKCS#7 never writes: a zero, a count above the block
    // size, a run shorter than its count. (Any fixed cipher text under a random IV decrypts to a
    // valid tail now and then, one time in about 256.)
    for (const Bytes& tail : {Bytes{0x00}, Bytes{0x11}, Bytes{0x01, 0x02}}) {
        // Filling up to exactly 16 bytes lets Padding::None encipher the block as it stands, with
        // the chosen tail at its end. For the tail 01 02, the last byte claims two padding bytes
        // but the one before it is not 02.
        Bytes plain(16 - tail.size(), 'p');
        plain.insert(plain.end(), tail.begin(), tail.end());
        Bytes c = Engine::Cipher::AesCbcEncrypt(Engine::AsBytes(kKey16), iv, plain, Engine::Cipher::Padding::None);
        EXPECT_THROW(Encrypter::DecryptByAES(c, kKey16, iv), CipherError);
    }
    EXPECT_THROW(Encrypter::GetIV(64), CipherError);
}

TEST(EncrypterExtension, DerivesKeyThenIvFromOneStream) {
    const std::string password = "pass phrase", salt = "salt of eight+";
    const Bytes data = ToBytes("a message for the password form");
    // The last pair has unlike sizes, so a mix-up of key size and block size would show there.
    for (auto [keySize, blockSize] : {std::pair{128, 128}, std::pair{256, 256}, std::pair{192, 256}}) {
        SCOPED_TRACE(std::to_string(keySize) + "/" + std::to_string(blockSize));
        const std::size_t kb = keySize / 8, ib = blockSize / 8;
        Bytes derived = Engine::Cipher::Pbkdf2HmacSha1(Engine::AsBytes(password), Engine::AsBytes(salt), 1000, kb + ib);
        // The key is cut first and the IV follows it. For 192/256, 56 bytes are derived: 0 to 23
        // are the key and 24 to 55 the IV.
        Bytes key(derived.begin(), derived.begin() + kb), iv(derived.begin() + kb, derived.end());
        Bytes expected = Engine::Cipher::RijndaelCbcEncrypt(key, iv, data, blockSize, Engine::Cipher::Padding::Zeros);

        Bytes c = EncrypterExtension::EncryptByPassword(password, salt, data, keySize, blockSize);
        EXPECT_EQ(c, expected);
        Bytes back = EncrypterExtension::DecryptByPassword(password, salt, c, keySize, blockSize);
        EXPECT_EQ(back.size(), c.size());
        EXPECT_EQ(Engine::ToTextUntilZero(back), Engine::ToText(data));
    }
    std::string text = EncrypterExtension::EncryptByPassword(password, salt, std::string_view("text"));
    EXPECT_EQ(EncrypterExtension::DecryptByPassword(password, salt, std::string_view(text)), "text");
    // A wrong password yields other text instead of an error, because a zero fill carries nothing
    // that could be verified.
    EXPECT_NE(EncrypterExtension::DecryptByPassword("other", salt, std::string_view(text)), "text");

    // Five characters of salt are too few, while the 14 used above are accepted.
    EXPECT_THROW(EncrypterExtension::EncryptByPassword(password, "short", data), CipherError);
    EXPECT_THROW(EncrypterExtension::EncryptByPassword(password, salt, data, 100), CipherError);
    EXPECT_THROW(EncrypterExtension::DecryptByPassword(password, salt, Bytes(20, 0)), CipherError);
}

}  // namespace
