/*
 * Encrypts and decrypts single blocks of 16, 24 or 32 bytes in place. The constructor checks the
 * sizes and expands the key into a schedule of round keys; both block methods then only read that
 * schedule and lookup tables built at compile time. Encryption uses the round keys from first to
 * last, and decryption uses them from last to first while undoing each step. Chaining several
 * blocks and padding are left to the caller.
 */
#include "tarn/engine/codec/Rijndael.h"

#include <cstring>

#include "tarn/engine/codec/Cipher.h"

namespace Engine {

namespace {

// Multiplies by 2 in GF(2^8). When the shift pushes out the top bit, XOR with 0x1B reduces the
// result, so 0x80 becomes 0x1B.
constexpr std::uint8_t XTime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Shift-and-add multiplication in which adding is XOR: for b = 9 (binary 1001) the result is a ^
// 8a, with 8a built by three XTime steps.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

struct Tables {
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inv{};
    std::array<std::uint8_t, 256> mul9{}, mul11{}, mul13{}, mul14{};
};

// The S-box is derived (multiplicative inverse in GF(2^8) through powers of the generator 3, then
// the affine map) rather than typed in, so no table entry can be mistyped.
constexpr Tables MakeTables() {
    Tables t;
    std::array<std::uint8_t, 256> exp{};
    std::array<std::uint8_t, 256> log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ XTime(x));  // x * 3
    }
    for (int v = 0; v < 256; ++v) {
        // Zero has no inverse and stays zero. The % 255 matters for v = 1: its log is 0, and
        // exponent 255 must wrap to 0 because exp[255] is never filled.
        std::uint8_t invv = v == 0 ? 0 : exp[(255 - log[v]) % 255];
        std::uint8_t s = invv;
        std::uint8_t r = invv;
        // The affine map XORs the inverse with its four left rotations and then with 0x63, so v =
        // 0 gives 0x63.
        for (int i = 0; i < 4; ++i) {
            r = static_cast<std::uint8_t>((r << 1) | (r >> 7));
            s ^= r;
        }
        s ^= 0x63;
        t.sbox[v] = s;
        t.inv[s] = static_cast<std::uint8_t>(v);
        auto b = static_cast<std::uint8_t>(v);
        t.mul9[v] = Mul(b, 9);
        t.mul11[v] = Mul(b, 11);
        t.mul13[v] = Mul(b, 13);
        t.mul14[v] = Mul(b, 14);
    }
    return t;
}

const Tables& T() {
    static constexpr Tables tables = MakeTables();
    return tables;
}

// Row r of the state moves left by Shift(nb, r) columns.
int Shift(int nb, int r) {
    if (nb == 8) return r == 0 ? 0 : (r == 1 ? 1 : r + 1);  // 0, 1, 3, 4
    return r;                                                // 0, 1, 2, 3
}

}  // namespace

Rijndael::Rijndael(ByteSpan key, int blockBits) {
    if (blockBits != 128 && blockBits != 192 && blockBits != 256) {
        throw CipherError("Rijndael block size must be 128, 192 or 256 bits, not " + std::to_string(blockBits));
    }
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
        throw CipherError("Rijndael key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
    }
    nb_ = blockBits / 32;
    nk_ = static_cast<int>(key.size() / 4);
    // The larger of the two sizes decides: a 128-bit block and key give 4 + 6 = 10 rounds, while
    // 256 bits in either gives 14.
    nr_ = (nb_ > nk_ ? nb_ : nk_) + 6;

    const auto& sbox = T().sbox;
    // One round key is used before the first round and one in each round, so 4-word blocks with 10
    // rounds need 44 words.
    const int words = nb_ * (nr_ + 1);
    roundKeys_.assign(static_cast<std::size_t>(words) * 4, 0);
    std::memcpy(roundKeys_.data(), key.data(), key.size());
    std::uint8_t rcon = 1;
    // Each word after the key is the word nk_ places back XORed with the previous word, which is
    // first transformed at multiples of nk_.
    for (int i = nk_; i < words; ++i) {
        std::uint8_t temp[4];
        std::memcpy(temp, &roundKeys_[(i - 1) * 4], 4);
        if (i % nk_ == 0) {
            std::uint8_t t0 = temp[0];
            temp[0] = static_cast<std::uint8_t>(sbox[temp[1]] ^ rcon);
            temp[1] = sbox[temp[2]];
            temp[2] = sbox[temp[3]];
            temp[3] = sbox[t0];
            // Doubling in the field lets the constant continue past 0x80, which large blocks with
            // short keys need.
            rcon = XTime(rcon);
        } else if (nk_ > 6 && i % nk_ == 4) {
            // Only 32-byte keys get this extra substitution, midway between multiples of nk_.
            for (auto& b : temp) b = sbox[b];
        }
        for (int k = 0; k < 4; ++k) roundKeys_[i * 4 + k] = roundKeys_[(i - nk_) * 4 + k] ^ temp[k];
    }
}

void Rijndael::AddRoundKey(std::uint8_t* state, int round) const {
    const std::uint8_t* k = &roundKeys_[static_cast<std::size_t>(round) * nb_ * 4];
    for (int i = 0; i < nb_ * 4; ++i) state[i] ^= k[i];
}

// The state is kept in input order: byte (row r, column c) is state[4 * c + r].
void Rijndael::EncryptBlock(std::uint8_t* s) const {
    const auto& sbox = T().sbox;
    std::uint8_t tmp[32];
    const int n = nb_ * 4;
    AddRoundKey(s, 0);
    for (int round = 1; round <= nr_; ++round) {
        for (int i = 0; i < n; ++i) s[i] = sbox[s[i]];
        for (int c = 0; c < nb_; ++c) {
            for (int r = 0; r < 4; ++r) tmp[4 * c + r] = s[4 * ((c + Shift(nb_, r)) % nb_) + r];
        }
        std::memcpy(s, tmp, n);
        // The last round leaves out the column mixing, which is why DecryptBlock starts without
        // undoing one.
        if (round != nr_) {
            for (int c = 0; c < nb_; ++c) {
                std::uint8_t* col = s + 4 * c;
                std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                // Each output byte combines its column with factors 2, 3, 1 and 1, where XTime(a)
                // ^ a is 3a. The copies are needed because col is overwritten as it goes.
                col[0] = static_cast<std::uint8_t>(XTime(a0) ^ (XTime(a1) ^ a1) ^ a2 ^ a3);
                col[1] = static_cast<std::uint8_t>(a0 ^ XTime(a1) ^ (XTime(a2) ^ a2) ^ a3);
                col[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ XTime(a2) ^ (XTime(a3) ^ a3));
                col[3] = static_cast<std::uint8_t>((XTime(a0) ^ a0) ^ a1 ^ a2 ^ XTime(a3));
            }
        }
        AddRoundKey(s, round);
    }
}

void Rijndael::DecryptBlock(std::uint8_t* s) const {
    const Tables& t = T();
    const auto& inv = t.inv;
    const auto &m9 = t.mul9, &m11 = t.mul11, &m13 = t.mul13, &m14 = t.mul14;
    std::uint8_t tmp[32];
    const int n = nb_ * 4;
    AddRoundKey(s, nr_);
    for (int round = nr_ - 1; round >= 0; --round) {
        for (int c = 0; c < nb_; ++c) {
            // Writes to the column that EncryptBlock read from, which moves the rows back.
            for (int r = 0; r < 4; ++r) tmp[4 * ((c + Shift(nb_, r)) % nb_) + r] = s[4 * c + r];
        }
        for (int i = 0; i < n; ++i) s[i] = inv[tmp[i]];
        AddRoundKey(s, round);
        // Key 0 was added before any mixing took place, so the final pass has none to undo.
        if (round != 0) {
            for (int c = 0; c < nb_; ++c) {
                std::uint8_t* col = s + 4 * c;
                std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                // Factors 14, 11, 13 and 9 form the inverse of the 2, 3, 1, 1 mixing.
                col[0] = static_cast<std::uint8_t>(m14[a0] ^ m11[a1] ^ m13[a2] ^ m9[a3]);
                col[1] = static_cast<std::uint8_t>(m9[a0] ^ m14[a1] ^ m11[a2] ^ m13[a3]);
                col[2] = static_cast<std::uint8_t>(m13[a0] ^ m9[a1] ^ m14[a2] ^ m11[a3]);
                col[3] = static_cast<std::uint8_t>(m11[a0] ^ m13[a1] ^ m9[a2] ^ m14[a3]);
            }
        }
    }
}

}  // namespace Engine
