/*
 * Compresses to DEFLATE and back, bare or wrapped as gzip. Compress turns the input into literals
 * and back-references found through hash chains, and WriteBlock codes each batch of them as one
 * dynamic Huffman block. Inflate reads block after block, and for Huffman blocks builds two codes
 * and lets InflateCodes replay the symbols into the output. The gzip functions add or check the
 * header, checksum and length around that. Both directions share the base and extra-bit tables and
 * the same canonical numbering of codes, so these must change together. Damaged or oversized input
 * throws DeflateError.
 */
#include "tarn/engine/codec/Deflate.h"

#include <algorithm>
#include <array>
#include <queue>
#include <string>
#include <vector>

namespace Engine::Deflate {

namespace {

constexpr int kMaxBits = 15;
constexpr int kLitLenCodes = 286;
constexpr int kDistCodes = 30;
// The farthest a match may reach back, equal to the largest distance the tables can express: 24577
// plus 13 extra bits of ones (8191) is 32768.
constexpr std::size_t kWindow = 32768;

// Entry i belongs to symbol 257 + i: the match length is this base plus the value of
// kLengthExtra[i] further bits. Symbol 266 (entry 9) has base 13 and one extra bit, so it means 13
// or 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                         33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the lengths of the code-length code.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Each entry is the effect of shifting one byte out of the checksum, lowest bit first, which lets
// Crc32 work a byte at a time. For n = 128 seven shifts leave 1, and the eighth turns that into
// the constant itself.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

// ---- decoding -------------------------------------------------------------------------------

struct BitReader {
    ByteSpan in;
    std::size_t pos = 0;
    std::uint32_t buffer = 0;
    int count = 0;

    // Takes n bits, lowest first. A byte is fetched only when the buffer runs short, so fewer than
    // eight bits are ever left over and `pos` stays just past the last byte used. Inflate's return
    // value and stored blocks depend on that. Bits(0) reads nothing and gives 0, as symbols
    // without extra bits need.
    std::uint32_t Bits(int n) {
        while (count < n) {
            if (pos >= in.size()) throw DeflateError("The compressed data is truncated");
            buffer |= static_cast<std::uint32_t>(in[pos++]) << count;
            count += 8;
        }
        std::uint32_t v = buffer & ((1u << n) - 1u);
        buffer >>= n;
        count -= n;
        return v;
    }
    // Drops the rest of the current byte. No whole byte is lost, because the buffer never holds
    // one between calls.
    void AlignToByte() {
        buffer = 0;
        count = 0;
    }
};

// A canonical Huffman code as counts per length and symbols in code order.
struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::vector<std::uint16_t> symbol;

    // Over-subscribed lengths are damage; incomplete codes are allowed (zlib writes a single
    // one-bit code when a block uses one distance), and reading an unused code is then an error.
    void Build(const std::uint8_t* lengths, int n) {
        count.fill(0);
        for (int s = 0; s < n; ++s) ++count[lengths[s]];
        // Counts the codes still free at each length: every further bit doubles them and the
        // symbols of that length use some up. A negative count means more symbols than codes.
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left = (left << 1) - count[len];
            if (left < 0) throw DeflateError("The compressed data is corrupt (over-subscribed code)");
        }
        // offsets[len] is where the symbols of that length start in `symbol`. Lengths {2, 1, 3, 3}
        // give offsets 0, 1 and 2 for lengths 1 to 3 and the order {1, 0, 2, 3}: by length first,
        // then by symbol.
        std::array<std::uint16_t, kMaxBits + 2> offsets{};
        for (int len = 1; len <= kMaxBits; ++len) offsets[len + 1] = offsets[len] + count[len];
        symbol.assign(static_cast<std::size_t>(n), 0);
        for (int s = 0; s < n; ++s) {
            if (lengths[s] != 0) symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
        }
        count[0] = 0;
    }

    // Walks the code one bit at a time. `first` is the lowest code of the current length and
    // `index` the position of its symbol. With the lengths {2, 1, 3, 3}, the bits 1, 1, 0 pass
    // lengths 1 and 2 and reach length 3 with code 6, first 6 and index 2, which gives symbol[2] =
    // 2.
    int Decode(BitReader& bits) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>(bits.Bits(1));
            int c = count[len];
            if (code - c < first) return symbol[static_cast<std::size_t>(index + (code - first))];
            index += c;
            first += c;
            first <<= 1;
            code <<= 1;
        }
        throw DeflateError("The compressed data is corrupt (unused code)");
    }
};

// Only checks that `extra` more bytes fit; the caller adds them. It has to come before the growth,
// so that a small input cannot expand past the limit. The limit covers all of `out`, including
// what was there before.
void Append(Bytes& out, std::size_t extra, std::size_t maxOutput) {
    if (out.size() + extra > maxOutput) {
        throw DeflateError("The data decompresses to more than " + std::to_string(maxOutput) + " bytes");
    }
}

void InflateCodes(BitReader& bits, Bytes& out, std::size_t start, std::size_t maxOutput, const Huffman& lit,
                  const Huffman& dist) {
    for (;;) {
        int sym = lit.Decode(bits);
        if (sym < 256) {
            Append(out, 1, maxOutput);
            out.push_back(static_cast<std::uint8_t>(sym));
        } else if (sym == 256) {
            return;
        } else {
            sym -= 257;
            // The fixed code also assigns symbols 286 and 287, which have no entry in the length
            // tables.
            if (sym >= 29) throw DeflateError("The compressed data is corrupt (bad length code)");
            std::size_t length = kLengthBase[sym] + bits.Bits(kLengthExtra[sym]);
            int ds = dist.Decode(bits);
            if (ds >= kDistCodes) throw DeflateError("The compressed data is corrupt (bad distance code)");
            std::size_t distance = kDistBase[ds] + bits.Bits(kDistExtra[ds]);
            // Measured from `start`, so a match cannot reach into bytes that were in `out` before
            // this Inflate call, such as an earlier gzip member.
            if (distance > out.size() - start) {
                throw DeflateError("The compressed data is corrupt (distance before the start)");
            }
            Append(out, length, maxOutput);
            std::size_t from = out.size() - distance;
            // Byte by byte: a match may overlap what it produces (a run).
            for (std::size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
        }
    }
}

void ReadDynamicCodes(BitReader& bits, Huffman& lit, Huffman& dist) {
    int nlen = static_cast<int>(bits.Bits(5)) + 257;
    int ndist = static_cast<int>(bits.Bits(5)) + 1;
    int ncode = static_cast<int>(bits.Bits(4)) + 4;
    // Five bits allow up to 288 and 32, more than the `lengths` array below has room for, so this
    // must be checked before it is filled.
    if (nlen > kLitLenCodes || ndist > kDistCodes) {
        throw DeflateError("The compressed data is corrupt (too many codes)");
    }
    std::uint8_t lengths[kLitLenCodes + kDistCodes] = {};
    std::uint8_t codeLengths[19] = {};
    // Lengths not sent stay 0, meaning unused. kCodeLengthOrder puts the ones most likely to be
    // unused last, so that they can be left out.
    for (int i = 0; i < ncode; ++i) codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.Bits(3));
    Huffman lencode;
    lencode.Build(codeLengths, 19);
    int index = 0;
    // Both codes' lengths form one sequence, so a repeat may start in the literal lengths and run
    // on into the distance lengths.
    while (index < nlen + ndist) {
        int sym = lencode.Decode(bits);
        if (sym < 16) {
            lengths[index++] = static_cast<std::uint8_t>(sym);
            continue;
        }
        std::uint8_t value = 0;
        int repeat = 0;
        if (sym == 16) {
            if (index == 0) throw DeflateError("The compressed data is corrupt (repeat with no length)");
            value = lengths[index - 1];
            repeat = 3 + static_cast<int>(bits.Bits(2));
        } else if (sym == 17) {
            repeat = 3 + static_cast<int>(bits.Bits(3));
        } else {
            repeat = 11 + static_cast<int>(bits.Bits(7));
        }
        if (index + repeat > nlen + ndist) throw DeflateError("The compressed data is corrupt (too many lengths)");
        while (repeat-- > 0) lengths[index++] = value;
    }
    // Without a code for symbol 256 the block could never end. The index is always within the
    // literal lengths, since nlen is at least 257.
    if (lengths[256] == 0) throw DeflateError("The compressed data is corrupt (no end-of-block code)");
    lit.Build(lengths, nlen);
    dist.Build(lengths + nlen, ndist);
}

// The codes of block type 1, which sends no lengths. All 288 literal symbols are needed even
// though two are invalid, because canonical codes depend on how many symbols share a length. The
// distance code leaves two of its 32 five-bit codes unassigned, and Decode reports those as an
// error.
void FixedCodes(Huffman& lit, Huffman& dist) {
    std::uint8_t lengths[288];
    for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    lit.Build(lengths, 288);
    std::uint8_t d[kDistCodes];
    std::fill(std::begin(d), std::end(d), 5);
    dist.Build(d, kDistCodes);
}

// ---- encoding -------------------------------------------------------------------------------

struct BitWriter {
    Bytes out;
    std::uint64_t buffer = 0;
    int count = 0;

    // Appends the low n bits, lowest first. The value must have no bits above n, since they would
    // be mixed into whatever is written next. Fewer than eight bits remain in the buffer
    // afterwards.
    void Put(std::uint32_t value, int n) {
        buffer |= static_cast<std::uint64_t>(value) << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            count -= 8;
        }
    }
    // Writes the last partial byte with zero bits on top. Called once, after the final block:
    // blocks follow each other without alignment, so a flush between them would break the stream.
    void Flush() {
        if (count > 0) out.push_back(static_cast<std::uint8_t>(buffer));
        buffer = 0;
        count = 0;
    }
};

// Code lengths of a Huffman code for `freq`, none longer than `limit`. When the tree is too deep
// the counts are halved (staying non-zero) and it is built again: a little less compact than an
// optimal length-limited code, and far simpler.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq, int limit) {
    // Merges the two lightest nodes until one is left; a symbol's code length is then its distance
    // from the root. Weights {5, 1, 2} merge 1 and 2 into 3, then 3 and 5, giving lengths {1, 2,
    // 2}.
    const int n = static_cast<int>(freq.size());
    std::vector<std::uint8_t> lengths(freq.size(), 0);
    for (;;) {
        struct Node {
            std::uint64_t weight;
            int index;
        };
        auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight; };
        std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
        // Symbols are nodes 0 to n - 1 and merged nodes count up from n. At most n - 1 merges
        // happen, so 2n entries suffice, and the root keeps -1, which ends the walk upwards.
        std::vector<int> parent(static_cast<std::size_t>(2 * n), -1);
        int next = n;
        for (int s = 0; s < n; ++s) {
            if (freq[s] > 0) queue.push({freq[s], s});
        }
        // A lone symbol would be its own root with depth 0, but a length of 0 means unused, so it
        // gets one bit.
        if (queue.size() == 1) {
            lengths[static_cast<std::size_t>(queue.top().index)] = 1;
            return lengths;
        }
        while (queue.size() > 1) {
            Node a = queue.top();
            queue.pop();
            Node b = queue.top();
            queue.pop();
            parent[static_cast<std::size_t>(a.index)] = next;
            parent[static_cast<std::size_t>(b.index)] = next;
            queue.push({a.weight + b.weight, next++});
        }
        int deepest = 0;
        for (int s = 0; s < n; ++s) {
            if (freq[s] == 0) {
                lengths[static_cast<std::size_t>(s)] = 0;
                continue;
            }
            int depth = 0;
            for (int p = parent[static_cast<std::size_t>(s)]; p != -1; p = parent[static_cast<std::size_t>(p)]) ++depth;
            lengths[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(std::min(depth, 255));
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return lengths;
        // Halving flattens the differences that make the tree deep: 5 becomes 2 while 1 stays 1.
        // At worst all counts end up at 1, where the tree is nearly balanced (9 levels for 286
        // symbols, 5 for 19), so the loop ends for the limits 15 and 7 used here.
        for (auto& f : freq) {
            if (f > 0) f = std::max<std::uint32_t>(1, f >> 1);
        }
    }
}

// Canonical codes for the lengths, bit-reversed because DEFLATE sends Huffman codes first bit first.
std::vector<std::uint16_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
    std::array<int, kMaxBits + 2> blCount{};
    for (auto l : lengths) ++blCount[l];
    // Unused symbols must not count, or they would shift the first code of every length.
    blCount[0] = 0;
    std::array<int, kMaxBits + 2> nextCode{};
    int code = 0;
    // Finds the first code of each length, continuing after the last code of the shorter one.
    // Lengths {2, 1, 3, 3} start at 0, 10 and 110 in binary, so the symbols get 10, 0, 110 and
    // 111, the same numbering Huffman::Decode walks.
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + blCount[bits - 1]) << 1;
        nextCode[bits] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        int len = lengths[s];
        if (len == 0) continue;
        int c = nextCode[len]++;
        int reversed = 0;
        // BitWriter sends the lowest bit first, so 110 is stored as 011.
        for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1) << (len - 1 - i);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

struct Symbol {
    std::uint16_t length;    // literal byte when distance == 0, else match length
    // From 1 to 32768 for a match, which still fits 16 bits. No match has distance 0, so it can
    // mark a literal.
    std::uint16_t distance;
};

// Finds the last entry whose base is not above the length, which must be at least 3 for the search
// to stop. A length of 20 gives entry 12 (base 19), and WriteBlock sends the remaining 1 as extra
// bits. 258 has an entry of its own without extra bits.
int LengthCode(int length) {
    int c = 28;
    while (kLengthBase[c] > length) --c;
    return c;
}
// The same search for distances from 1 up: 100 gives entry 13 (base 97), with 3 left for the extra
// bits.
int DistCode(int distance) {
    int c = 29;
    while (kDistBase[c] > distance) --c;
    return c;
}

// Both codes of a block must be complete for every reader: a code with fewer than two used
// symbols gets a stand-in.
void AtLeastTwo(std::vector<std::uint32_t>& freq) {
    // A block of literals alone has no distances, so distance symbols 0 and 1 each get a count of
    // 1 and end up with one bit each.
    int used = 0;
    for (auto f : freq) used += f > 0;
    for (std::size_t s = 0; used < 2 && s < freq.size(); ++s) {
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }
    }
}

// Works in two passes over the symbols: the first counts them to build the codes, the second
// writes them. Between the two go the code lengths, which are all a reader needs to rebuild the
// same codes.
void WriteBlock(BitWriter& w, const std::vector<Symbol>& symbols, bool last) {
    std::vector<std::uint32_t> litFreq(kLitLenCodes, 0), distFreq(kDistCodes, 0);
    for (const auto& s : symbols) {
        if (s.distance == 0) {
            ++litFreq[s.length];
        } else {
            ++litFreq[257 + static_cast<std::size_t>(LengthCode(s.length))];
            ++distFreq[static_cast<std::size_t>(DistCode(s.distance))];
        }
    }
    // The end-of-block symbol is written exactly once per block, after the symbols.
    litFreq[256] = 1;
    AtLeastTwo(litFreq);
    AtLeastTwo(distFreq);
    auto litLengths = CodeLengths(litFreq, kMaxBits);
    auto distLengths = CodeLengths(distFreq, kMaxBits);
    // Trailing unused lengths are not sent. The format's minimum is 257 and 1, which keeps the
    // end-of-block symbol in.
    int nlen = kLitLenCodes;
    while (nlen > 257 && litLengths[static_cast<std::size_t>(nlen - 1)] == 0) --nlen;
    int ndist = kDistCodes;
    while (ndist > 1 && distLengths[static_cast<std::size_t>(ndist - 1)] == 0) --ndist;

    // The lengths of both codes, run-length coded with symbols 16 (repeat), 17 and 18 (zeros).
    std::vector<std::uint8_t> all(litLengths.begin(), litLengths.begin() + nlen);
    all.insert(all.end(), distLengths.begin(), distLengths.begin() + ndist);
    struct Rle {
        std::uint8_t symbol;
        std::uint8_t extra;
    };
    std::vector<Rle> rle;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i]) ++run;
        // Zero runs of 3 to 10 use symbol 17 and of 11 to 138 symbol 18. A run of 140 becomes one
        // symbol 18 with extra 127, and the two zeros left are sent singly.
        if (all[i] == 0 && run >= 3) {
            std::size_t n = std::min<std::size_t>(run, 138);
            if (n >= 11) rle.push_back({18, static_cast<std::uint8_t>(n - 11)});
            else rle.push_back({17, static_cast<std::uint8_t>(n - 3)});
            i += n;
        } else if (all[i] != 0 && run >= 4) {
            rle.push_back({all[i], 0});
            std::size_t n = std::min<std::size_t>(run - 1, 6);
            rle.push_back({16, static_cast<std::uint8_t>(n - 3)});
            i += 1 + n;
        } else {
            rle.push_back({all[i], 0});
            ++i;
        }
    }
    std::vector<std::uint32_t> clFreq(19, 0);
    for (const auto& r : rle) ++clFreq[r.symbol];
    AtLeastTwo(clFreq);
    // Each of these lengths is sent in 3 bits, so none may be above 7.
    auto clLengths = CodeLengths(clFreq, 7);
    auto clCodes = CanonicalCodes(clLengths);
    int ncode = 19;
    while (ncode > 4 && clLengths[kCodeLengthOrder[ncode - 1]] == 0) --ncode;

    w.Put(last ? 1 : 0, 1);
    w.Put(2, 2);  // dynamic Huffman codes
    w.Put(static_cast<std::uint32_t>(nlen - 257), 5);
    w.Put(static_cast<std::uint32_t>(ndist - 1), 5);
    w.Put(static_cast<std::uint32_t>(ncode - 4), 4);
    for (int i = 0; i < ncode; ++i) w.Put(clLengths[kCodeLengthOrder[i]], 3);
    for (const auto& r : rle) {
        w.Put(clCodes[r.symbol], clLengths[r.symbol]);
        if (r.symbol == 16) w.Put(r.extra, 2);
        if (r.symbol == 17) w.Put(r.extra, 3);
        if (r.symbol == 18) w.Put(r.extra, 7);
    }

    auto litCodes = CanonicalCodes(litLengths);
    auto distCodes = CanonicalCodes(distLengths);
    for (const auto& s : symbols) {
        if (s.distance == 0) {
            w.Put(litCodes[s.length], litLengths[s.length]);
            continue;
        }
        int lc = LengthCode(s.length);
        w.Put(litCodes[257 + static_cast<std::size_t>(lc)], litLengths[257 + static_cast<std::size_t>(lc)]);
        w.Put(static_cast<std::uint32_t>(s.length - kLengthBase[lc]), kLengthExtra[lc]);
        int dc = DistCode(s.distance);
        w.Put(distCodes[static_cast<std::size_t>(dc)], distLengths[static_cast<std::size_t>(dc)]);
        w.Put(static_cast<std::uint32_t>(s.distance - kDistBase[dc]), kDistExtra[dc]);
    }
    w.Put(litCodes[256], litLengths[256]);
}

void PutLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t GetLe32(ByteSpan b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

// Inverts on entry and on exit, so the result for one piece can be passed as `crc` to continue
// with the next; 0 starts a new checksum. The table is built on the first call.
std::uint32_t Crc32(ByteSpan bytes, std::uint32_t crc) {
    static const auto table = MakeCrcTable();
    crc = ~crc;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Appends to `out` and returns how many input bytes were used, counting a partly used last byte as
// whole, so a caller can find what follows the stream. If it throws, the output produced so far
// stays in `out`.
std::size_t Inflate(ByteSpan in, Bytes& out, std::size_t maxOutput) {
    BitReader bits{in};
    const std::size_t start = out.size();
    Huffman lit, dist;
    bool last = false;
    while (!last) {
        last = bits.Bits(1) == 1;
        switch (bits.Bits(2)) {
            case 0: {
                bits.AlignToByte();
                if (bits.pos + 4 > in.size()) throw DeflateError("The compressed data is truncated");
                std::size_t len = in[bits.pos] | (in[bits.pos + 1] << 8);
                std::size_t nlen = in[bits.pos + 2] | (in[bits.pos + 3] << 8);
                bits.pos += 4;
                // The length is followed by its complement as a check: 5 comes with FFFA.
                if (len != (~nlen & 0xFFFFu)) throw DeflateError("The compressed data is corrupt (stored length)");
                if (bits.pos + len > in.size()) throw DeflateError("The compressed data is truncated");
                Append(out, len, maxOutput);
                out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(bits.pos),
                           in.begin() + static_cast<std::ptrdiff_t>(bits.pos + len));
                bits.pos += len;
                break;
            }
            case 1:
                FixedCodes(lit, dist);
                InflateCodes(bits, out, start, maxOutput, lit, dist);
                break;
            case 2:
                ReadDynamicCodes(bits, lit, dist);
                InflateCodes(bits, out, start, maxOutput, lit, dist);
                break;
            default: throw DeflateError("The compressed data is corrupt (bad block type)");
        }
    }
    return bits.pos;
}

// At each position takes the longest match found, or a literal when there is none of 3 bytes or
// more. For "aaaaaa" that is the literal 'a' followed by a match of length 5 at distance 1.
Bytes Compress(ByteSpan in) {
    constexpr int kHashBits = 15;
    constexpr std::size_t kMaxChain = 64;
    constexpr std::size_t kBlockSymbols = 1 << 15;
    // head holds the latest position for each hash of three bytes, and prev, indexed by position
    // modulo the window, the one before it with the same hash. Following them visits candidates
    // from newest to oldest until -1.
    std::vector<std::int32_t> head(1u << kHashBits, -1);
    std::vector<std::int32_t> prev(kWindow, -1);
    auto hash = [&](std::size_t i) {
        std::uint32_t v = in[i] | (in[i + 1] << 8) | (in[i + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](std::size_t i) {
        // The hash reads three bytes, so the last two positions are never entered.
        if (i + 3 > in.size()) return;
        std::uint32_t h = hash(i);
        // The old head has to be saved in prev before it is replaced, or the chain would be cut.
        prev[i % kWindow] = head[h];
        head[h] = static_cast<std::int32_t>(i);
    };

    BitWriter w;
    std::vector<Symbol> symbols;
    symbols.reserve(kBlockSymbols);
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t bestLen = 0, bestDist = 0;
        if (i + 3 <= in.size()) {
            const std::size_t maxLen = std::min<std::size_t>(258, in.size() - i);
            // The current position is inserted only after the search, so it cannot be found as its
            // own match.
            std::int32_t candidate = head[hash(i)];
            // The chain limit bounds the time spent on repetitive input, at the price of sometimes
            // missing a longer match.
            for (std::size_t chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                std::size_t c = static_cast<std::size_t>(candidate);
                if (i - c > kWindow) break;
                std::size_t len = 0;
                while (len < maxLen && in[c + len] == in[i + len]) ++len;
                // Strictly longer, so among equal matches the nearest wins, and a smaller distance
                // never takes more extra bits.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = i - c;
                    if (len == maxLen) break;
                }
                std::int32_t p = prev[c % kWindow];
                if (p >= candidate) break;  // the slot was reused by a newer position
                candidate = p;
            }
        }
        // Positions whose hashes merely collide can match for fewer than 3 bytes, which the format
        // cannot express.
        if (bestLen >= 3) {
            symbols.push_back({static_cast<std::uint16_t>(bestLen), static_cast<std::uint16_t>(bestDist)});
            // Positions inside the match are entered too, so that later matches can start there.
            for (std::size_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            symbols.push_back({in[i], 0});
            insert(i);
            ++i;
        }
        if (symbols.size() == kBlockSymbols) {
            WriteBlock(w, symbols, i == in.size());
            symbols.clear();
            // The input ended exactly with a full batch, which was already written as the last
            // block; another block after it would not belong to the stream.
            if (i == in.size()) {
                w.Flush();
                return std::move(w.out);
            }
        }
    }
    // Also reached for empty input, which becomes a block holding only the end-of-block symbol.
    WriteBlock(w, symbols, true);
    w.Flush();
    return std::move(w.out);
}

Bytes GzipCompress(ByteSpan bytes) {
    // Header: magic, deflate, no flags, no time, no extra flags, unknown operating system.
    Bytes out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 255};
    Bytes body = Compress(bytes);
    out.insert(out.end(), body.begin(), body.end());
    PutLe32(out, Crc32(bytes));
    // The trailer keeps the length modulo 2^32, as the comparison in GzipDecompress does.
    PutLe32(out, static_cast<std::uint32_t>(bytes.size()));
    return out;
}

// Handles one gzip member per round and joins their contents, with maxOutput limiting the total.
// Empty input fails the header check in the first round, and bytes after a member must start
// another one.
Bytes GzipDecompress(ByteSpan in, std::size_t maxOutput) {
    Bytes out;
    std::size_t at = 0;
    do {
        ByteSpan member = in.subspan(at);
        if (member.size() < 10 || member[0] != 0x1F || member[1] != 0x8B) {
            throw DeflateError(at == 0 ? "The data is not a gzip stream"
                                       : "Unexpected data after the end of the gzip stream");
        }
        if (member[2] != 8) throw DeflateError("The gzip stream uses an unknown compression method");
        const std::uint8_t flags = member[3];
        if (flags & 0xE0) throw DeflateError("The gzip stream has reserved flags set");
        std::size_t p = 10;
        // Has to be called before each read at p, since the optional header fields vary in length.
        auto need = [&](std::size_t n) {
            if (p + n > member.size()) throw DeflateError("The gzip stream is truncated");
        };
        if (flags & 4) {  // extra field
            need(2);
            std::size_t xlen = member[p] | (member[p + 1] << 8);
            // p still stands on the two length bytes, so they are counted along with the field.
            need(2 + xlen);
            p += 2 + xlen;
        }
        for (std::uint8_t bit : {std::uint8_t{8}, std::uint8_t{16}}) {  // file name, comment
            if (!(flags & bit)) continue;
            while (true) {
                need(1);
                if (member[p++] == 0) break;
            }
        }
        if (flags & 2) {  // header CRC
            need(2);
            p += 2;
        }
        const std::size_t before = out.size();
        std::size_t used = 0;
        try {
            used = Inflate(member.subspan(p), out, maxOutput);
        } catch (const DeflateError& e) {
            throw DeflateError(std::string("The gzip stream is corrupt: ") + e.what());
        }
        p += used;
        need(8);
        // Taken after Inflate, because growing `out` may move its storage. It starts at `before`,
        // since each member's checksum and length cover only its own output.
        ByteSpan produced(out.data() + before, out.size() - before);
        if (GetLe32(member, p) != Crc32(produced)) throw DeflateError("The gzip stream is corrupt: wrong checksum");
        if (GetLe32(member, p + 4) != static_cast<std::uint32_t>(produced.size())) {
            throw DeflateError("The gzip stream is corrupt: wrong length");
        }
        at += p + 8;
    } while (at < in.size());
    return out;
}

}  // namespace Engine::Deflate
