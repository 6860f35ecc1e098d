#pragma once
#include <cstddef>
#include <cstdint>

#include "tarn/engine/codec/Cipher.h"

// What Cipher needs from a crypto library: the desktop's is OpenSSL (CipherOpenSsl.cpp), the
// browser's is our own code (web/CipherWeb.cpp). Arguments are already checked by Cipher; failures
// throw CipherError.
namespace Engine::Cipher::Backend {

// AES-CBC over whole blocks, no padding: `data` and then `last` (empty or one block, where a
// caller keeps its padded final block) as one chain, written to `out` (data.size() +
// last.size() bytes; `out` is data.data() itself or does not overlap it). Key 16, 24 or 32
// bytes; IV 16 bytes.
void AesCbcBlocksTo(ByteSpan key, ByteSpan iv, ByteSpan data, ByteSpan last, std::uint8_t* out, bool encrypt);
Bytes HmacSha256(ByteSpan key, ByteSpan data);
// iterations >= 1, length >= 1.
Bytes Pbkdf2HmacSha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length);
// Rijndael-CBC over whole blocks in portable code (Cipher.cpp), for every block size, in place.
void RijndaelCbcInPlace(ByteSpan key, ByteSpan iv, std::span<std::uint8_t> data, int blockBits, bool encrypt);
void FillRandom(std::uint8_t* out, std::size_t count);
// Same non-zero lengths.
bool ConstantTimeEquals(ByteSpan a, ByteSpan b);

}  // namespace Engine::Cipher::Backend
