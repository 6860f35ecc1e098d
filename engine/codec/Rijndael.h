#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tarn/engine/codec/Bytes.h"

namespace Engine {

// The Rijndael block cipher for every block and key size of 128, 192 or 256 bits. AES is the
// 128-bit block case; the common crypto libraries offer only that one, so the larger blocks are
// computed here. It is a plain byte-oriented implementation with lookup tables: it is not hardened
// against cache-timing observation by other code on the same machine, which is acceptable for
// local data on a phone. The AES case goes through the platform library instead (Cipher.cpp).
class Rijndael {
public:
    // Throws CipherError for an unsupported key or block size.
    Rijndael(ByteSpan key, int blockBits);

    int blockBytes() const { return nb_ * 4; }
    int rounds() const { return nr_; }

    // One block in place; `block` holds blockBytes() bytes.
    void EncryptBlock(std::uint8_t* block) const;
    void DecryptBlock(std::uint8_t* block) const;

private:
    void AddRoundKey(std::uint8_t* state, int round) const;
    int nb_;  // block size in 32-bit words
    int nk_;  // key size in 32-bit words
    int nr_;  // rounds
    std::vector<std::uint8_t> roundKeys_;  // (nr_ + 1) * blockBytes() bytes
};

}  // namespace Engine
