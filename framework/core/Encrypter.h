#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/codec/Cipher.h"

namespace QV {

using Engine::ByteSpan;
using Engine::Bytes;

// Stateless symmetric cipher operations. Keys are text used as their UTF-8 bytes (16, 24 or 32 of
// them); IVs are one block. Every failure (key or IV of the wrong size, a cipher text that is not
// a whole number of blocks, bad padding, bad Base64) throws Engine::CipherError to the caller.
class Encrypter {
public:
    static constexpr int DefaultKeySize = 256;
    static constexpr int DefaultBlockSize = 256;
    static constexpr int DefaultBlockSizeForAES = 128;

    // Rijndael in CBC mode with zero padding and a block of `defaultBlockSize` bits (128 is AES).
    // An IV is required: a cipher text under an IV that nobody keeps could never be decrypted,
    // so a missing one is an error rather than a random one.
    static std::string Encrypt(std::string_view prmTextToEncrypt, std::string_view prmKey,
                               const std::optional<Bytes>& prmIV = std::nullopt,
                               int defaultBlockSize = DefaultBlockSize);
    static Bytes Encrypt(ByteSpan toEncrypt, std::string_view prmKey,
                         const std::optional<Bytes>& prmIV = std::nullopt, int defaultBlockSize = DefaultBlockSize);
    // The text form reads the decrypted bytes as UTF-8 without the zero bytes of the padding.
    static std::string Decrypt(std::string_view prmTextToDecrypt, std::string_view prmKey,
                               const std::optional<Bytes>& prmIV = std::nullopt,
                               int defaultBlockSize = DefaultBlockSize);
    // As long as the cipher text: the zero padding stays at the end.
    static Bytes Decrypt(ByteSpan toDecrypt, std::string_view prmKey, const std::optional<Bytes>& prmIV = std::nullopt,
                         int defaultBlockSize = DefaultBlockSize);
    // A fresh random IV of defaultBlockSize / 8 bytes.
    static Bytes GetIV(int defaultBlockSize = DefaultBlockSize);

    // AES in CBC mode with PKCS#7 padding (a whole padding block when the data ends on a boundary).
    static Bytes EncryptByAES(ByteSpan toEncrypt, std::string_view prmKey, ByteSpan prmIV,
                              int defaultBlockSize = DefaultBlockSizeForAES);
    // The same into `out`, which holds Engine::Cipher::AesCbcEncryptedSize(toEncrypt.size(),
    // PKCS7) bytes.
    static void EncryptByAESTo(ByteSpan toEncrypt, std::string_view prmKey, ByteSpan prmIV, std::uint8_t* out);
    // As long as the cipher text: the plain text followed by as many zero bytes as padding was removed.
    static Bytes DecryptByAES(ByteSpan toDecrypt, std::string_view prmKey, ByteSpan prmIV,
                              int defaultBlockSize = DefaultBlockSizeForAES);
    // The same into `out` (toDecrypt.size() bytes; toDecrypt.data() itself decrypts in place),
    // the padding overwritten with zeros where it lies instead of being removed and re-added.
    static void DecryptByAESTo(ByteSpan toDecrypt, std::string_view prmKey, ByteSpan prmIV, std::uint8_t* out);
    static Bytes GetIVForAES(int defaultBlockSize = DefaultBlockSizeForAES);
};

}  // namespace QV
