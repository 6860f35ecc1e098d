/*
 * Checks a TrueType font held in memory before the rasteriser, which does no bounds checks of its
 * own, reads it. The table pass must succeed first: it bounds every table in the directory, then
 * the character maps and glyph locations, and sets up the arrays the glyph pass uses. Glyphs are
 * then checked on request, composites by recursing into their components, and each verdict is
 * kept. A failure travels up as false with its text in one shared error string, which the public
 * wrapper copies out. The bytes are borrowed, so they must outlive the checker.
 */
#include "tarn/engine/ui/FontCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

namespace {

// Composite glyphs nest rarely more than two or three deep; the rasteriser recurses without a limit.
constexpr int kMaxCompositeDepth = 8;
// Points of one glyph once its components are expanded: the rasteriser expands every reference anew.
constexpr std::uint64_t kMaxGlyphPoints = 1u << 16;

// A table's place, counted from the start of the data and not from the face, as the directory
// stores it.
struct Range {
    std::size_t offset = 0, length = 0;
    bool found = false;
};

struct Box {
    int x0, y0, x1, y1;
};

}  // namespace

class FontChecker::Impl {
public:
    Impl(const std::uint8_t* d, std::size_t n, std::size_t face) : d_(d), n_(n), face_(face) {}

    // Returns false so a check can end with "return Fail(...)". Each call replaces the previous
    // text.
    bool Fail(std::string e) {
        error_ = std::move(e);
        return false;
    }
    // Written with a subtraction because off + len could wrap where size_t has 32 bits. With n_ =
    // 100, an offset of 90 and a length of 20 fail since 20 > 10.
    bool In(std::size_t off, std::size_t len) const { return off <= n_ && len <= n_ - off; }
    // Font data is big-endian: bytes 1 and 2 give 258. These readers do no bounds check, so each
    // caller must have established the range first.
    std::uint16_t U16(std::size_t o) const { return static_cast<std::uint16_t>(d_[o] << 8 | d_[o + 1]); }
    std::int16_t S16(std::size_t o) const { return static_cast<std::int16_t>(U16(o)); }
    std::uint32_t U32(std::size_t o) const {
        // Each byte is widened before shifting; a top byte of 128 or more would otherwise be
        // shifted into the sign bit of an int.
        return static_cast<std::uint32_t>(d_[o]) << 24 | static_cast<std::uint32_t>(d_[o + 1]) << 16 |
               static_cast<std::uint32_t>(d_[o + 2]) << 8 | d_[o + 3];
    }

    // The first record of a tag, as the rasteriser looks tables up.
    Range Find(const char* tag) const {
        // Relies on CheckTables having verified the directory: a 12-byte header, then 16-byte
        // records with the tag at 0, the offset at 8 and the length at 12.
        std::size_t count = U16(face_ + 4);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t rec = face_ + 12 + 16 * i;
            if (std::memcmp(d_ + rec, tag, 4) == 0) return {U32(rec + 8), U32(rec + 12), true};
        }
        return {};
    }

    bool CheckTables() {
        if (!In(face_, 12)) return Fail("the table directory lies outside the file");
        std::size_t count = U16(face_ + 4);
        if (!In(face_ + 12, 16 * count)) return Fail("the table directory lies outside the file");
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t rec = face_ + 12 + 16 * i;
            std::uint32_t off = U32(rec + 8), len = U32(rec + 12);
            // Every record is tested, even for tables not used here, so any Range that Find
            // returns can be read up to its length.
            if (!In(off, len)) {
                std::string tag(reinterpret_cast<const char*>(d_ + rec), 4);
                return Fail(fmt::format("table '{}' (offset {}, length {}) lies outside the file", tag, off, len));
            }
        }
        head_ = Find("head");
        hhea_ = Find("hhea");
        hmtx_ = Find("hmtx");
        maxp_ = Find("maxp");
        cmap_ = Find("cmap");
        loca_ = Find("loca");
        glyf_ = Find("glyf");
        if (!glyf_.found) {
            if (Find("CFF ").found) return Fail("CFF outlines are not supported (TrueType outlines only)");
            return Fail("no glyf table");
        }
        // A table the rasteriser looks for first with a zero offset counts as missing there.
        for (auto [t, name] : {std::pair{&head_, "head"}, {&hhea_, "hhea"}, {&hmtx_, "hmtx"}, {&maxp_, "maxp"},
                               {&cmap_, "cmap"}, {&loca_, "loca"}, {&glyf_, "glyf"}}) {
            if (!t->found || t->offset == 0) return Fail(fmt::format("no {} table", name));
        }
        // These minimum lengths cover the fixed fields read below, such as the two bytes at offset
        // 34 of hhea, which end at 36.
        if (head_.length < 54) return Fail("head table too short");
        if (hhea_.length < 36) return Fail("hhea table too short");
        if (maxp_.length < 6) return Fail("maxp table too short");
        int unitsPerEm = U16(head_.offset + 18);
        // The font size is divided by this value to get the scale, so zero in particular must not
        // pass.
        if (unitsPerEm < 16 || unitsPerEm > 16384) return Fail(fmt::format("units per em {} out of range", unitsPerEm));
        locFormat_ = S16(head_.offset + 50);
        if (locFormat_ != 0 && locFormat_ != 1) return Fail(fmt::format("unknown glyph location format {}", locFormat_));
        numGlyphs_ = U16(maxp_.offset + 4);
        if (numGlyphs_ == 0) return Fail("no glyphs");
        std::size_t longMetrics = U16(hhea_.offset + 34);
        if (longMetrics == 0) return Fail("no horizontal metrics");
        // Glyphs beyond the long metrics store only a 2-byte bearing. With 100 glyphs and 98 long
        // metrics, hmtx needs 4 * 98 + 2 * 2 = 396 bytes. The comparison keeps the subtraction
        // from wrapping.
        std::size_t shortMetrics = longMetrics < static_cast<std::size_t>(numGlyphs_) ? numGlyphs_ - longMetrics : 0;
        if (hmtx_.length < 4 * longMetrics + 2 * shortMetrics) return Fail("hmtx table too short for its glyphs");
        // Runs only now because the location check needs locFormat_ and numGlyphs_.
        if (!CheckCmap() || !CheckLocations()) return false;
        state_.assign(static_cast<std::size_t>(numGlyphs_), 0);
        points_.assign(static_cast<std::size_t>(numGlyphs_), 0);
        return true;
    }

    // Does not predict which subtable the rasteriser will pick: every candidate must pass, and
    // there must be at least one. Other encodings are skipped unread.
    bool CheckCmap() {
        if (cmap_.length < 4) return Fail("cmap table too short");
        std::size_t count = U16(cmap_.offset + 2);
        if (4 + 8 * count > cmap_.length) return Fail("cmap encoding records lie outside the table");
        bool chosen = false;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t rec = cmap_.offset + 4 + 8 * i;
            int platform = U16(rec), encoding = U16(rec + 2);
            // The subtables the rasteriser may choose: Unicode, and Microsoft's Unicode encodings.
            if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10))) continue;
            std::uint32_t off = U32(rec + 4);
            if (off == 0 || off >= cmap_.length) return Fail(fmt::format("cmap subtable {} lies outside the table", i));
            // The room given is what is left of the whole cmap table, not the length the subtable
            // claims for itself.
            if (!CheckSubtable(cmap_.offset + off, cmap_.length - off, i)) return false;
            chosen = true;
        }
        if (!chosen) return Fail("no Unicode character map");
        return true;
    }

    bool CheckSubtable(std::size_t at, std::size_t room, std::size_t index) {
        auto bad = [&](const char* what) { return Fail(fmt::format("cmap subtable {}: {}", index, what)); };
        if (room < 4) return bad("too short");
        int format = U16(at);
        switch (format) {
            case 0:
                if (room < 6 + 256) return bad("too short");
                // Codes below length - 6 are looked up.
                if (U16(at + 2) > 6 + 256) return bad("length beyond its 256 entries");
                return true;
            case 6: {
                if (room < 10) return bad("too short");
                // Format 6 has a 10-byte header and one 2-byte index per code, so 100 codes need
                // 210 bytes.
                std::size_t n = U16(at + 8);
                if (10 + 2 * n > room) return bad("entries lie outside the table");
                return true;
            }
            case 4: {
                if (room < 14) return bad("too short");
                // The field stores twice the number of segments.
                std::size_t seg = U16(at + 6) >> 1;
                if (seg == 0) return bad("no segments");
                // A 14-byte header, 2 bytes of padding and four 2-byte arrays: 4 segments need 16
                // + 32 = 48 bytes.
                if (16 + 8 * seg > room) return bad("segments lie outside the table");
                // The lookup's binary search trusts searchRange, entrySelector and rangeShift: its
                // last probe must stay among the segment ends.
                std::size_t range = U16(at + 8) >> 1, selector = U16(at + 10), shift = U16(at + 12) >> 1;
                if (shift >= seg) return bad("rangeShift beyond the segments");
                // Adds up the furthest the search can move if each step goes right. For 39
                // segments the usual values are range 32, selector 5 and shift 7, and 7 + 16 + 8 +
                // 4 + 2 + 1 = 38 is the last segment. The cap of 16 loses nothing, since range is
                // below 2^15 and later shifts give zero.
                std::size_t reach = shift;
                for (std::size_t k = 1; k <= std::min<std::size_t>(selector, 16); ++k) reach += range >> k;
                if (reach >= seg) return bad("searchRange beyond the segments");
                // The starts follow the ends after 2 padding bytes. The delta array lies between
                // starts and range offsets, hence 4 * seg.
                std::size_t ends = at + 14, starts = ends + 2 * seg + 2, rangeOffsets = starts + 4 * seg;
                for (std::size_t s = 0; s < seg; ++s) {
                    std::size_t first = U16(starts + 2 * s), last = U16(ends + 2 * s);
                    std::size_t ro = U16(rangeOffsets + 2 * s);
                    // A zero offset means the glyph index comes from the delta alone, without the
                    // index array, and an inverted segment matches no code.
                    if (ro == 0 || first > last) continue;
                    // The offset counts from its own field. For codes 65 to 74 with ro = 8, the
                    // indices start 8 bytes after the field and take 20 more, ending at 28.
                    std::size_t end = rangeOffsets + 2 * s + ro + 2 * (last - first) + 2;
                    if (end > at + room) return bad("glyph index array lies outside the table");
                }
                return true;
            }
            case 12:
            case 13: {
                if (room < 16) return bad("too short");
                // Held in 64 bits because the count comes straight from the file: 357913942 * 12
                // would wrap to 8 in 32 bits and pass the test.
                std::uint64_t groups = U32(at + 12);
                if (16 + 12 * groups > room) return bad("groups lie outside the table");
                return true;
            }
            default:
                return bad(fmt::format("format {} is not supported", format).c_str());
        }
    }

    // Where glyph `g` starts in the glyf table (checked once: in order and inside the table).
    std::size_t Start(std::size_t g) const {
        // The short format stores half the offset in 16 bits, so a stored 300 means byte 600; the
        // long one stores the offset itself.
        std::size_t at = loca_.offset + (locFormat_ == 0 ? 2 : 4) * g;
        return locFormat_ == 0 ? std::size_t{U16(at)} * 2 : U32(at);
    }

    bool CheckLocations() {
        std::size_t entry = locFormat_ == 0 ? 2 : 4;
        // One entry more than there are glyphs, because a glyph ends where the next one starts.
        if (loca_.length < entry * (static_cast<std::size_t>(numGlyphs_) + 1)) return Fail("loca table too short for its glyphs");
        std::size_t previous = 0;
        for (std::size_t g = 0; g <= static_cast<std::size_t>(numGlyphs_); ++g) {
            std::size_t start = Start(g);
            if (start > glyf_.length) return Fail(fmt::format("glyph {} starts outside the glyf table", g));
            // Equal starts are allowed and mean an empty glyph. Ordered starts within the table
            // are what let CheckGlyph subtract and read without testing again.
            if (g > 0 && start < previous) return Fail(fmt::format("glyph {} has a negative length", g - 1));
            previous = start;
        }
        return true;
    }

    // 0 unchecked, 1 in progress (a reference back to it is a cycle), 2 sound, 3 damaged.
    bool CheckGlyph(int g, int depth) {
        auto i = static_cast<std::size_t>(g);
        // A settled verdict is returned at once. Calling Fail again restores this glyph's own
        // message, as error_ may by now hold another one's.
        if (state_[i] >= 2) return state_[i] == 2 || Fail(damage_[i]);
        if (state_[i] == 1) return Fail(fmt::format("glyph {} refers to itself through its components", g));
        // Tested before the state changes, so a glyph refused here stays unchecked and gets its
        // own verdict when asked for directly.
        if (depth > kMaxCompositeDepth) return Fail(fmt::format("glyph {} nests components too deep", g));
        // Must be set before Outline, which may come back here through a component; that is how a
        // cycle shows.
        state_[i] = 1;
        std::size_t start = Start(i), len = Start(i + 1) - start;
        bool ok = len == 0 || Outline(g, glyf_.offset + start, len, depth);
        state_[i] = ok ? 2 : 3;
        if (!ok) damage_[i] = error_;
        return ok;
    }

    const std::string& error() const { return error_; }
    int numGlyphs() const { return numGlyphs_; }

private:

    // Reads the four values after the contour count, so the glyph must have its full 10-byte
    // header; an empty glyph has none.
    Box BoxOf(std::size_t at) const { return {S16(at + 2), S16(at + 4), S16(at + 6), S16(at + 8)}; }

    // Takes an absolute offset into the data. A positive contour count means a simple outline,
    // zero means nothing to draw and a negative one a list of components.
    bool Outline(int g, std::size_t at, std::size_t len, int depth) {
        auto bad = [&](const char* what) { return Fail(fmt::format("glyph {}: {}", g, what)); };
        if (len < 10) return bad("shorter than its header");
        int contours = S16(at);
        Box box = BoxOf(at);
        if (box.x0 > box.x1 || box.y0 > box.y1) return bad("inverted bounding box");
        std::size_t end = at + len;
        if (contours == 0) return true;
        if (contours > 0) {
            std::size_t p = at + 10;
            auto nc = static_cast<std::size_t>(contours);
            if (p + 2 * nc + 2 > end) return bad("contour ends lie outside the glyph");
            // Ends must rise strictly, so each contour has at least one point and the last end
            // gives the total: ends 3 and 7 mean 8 points. Starting at -1 lets the first contour
            // end at point 0.
            int prev = -1;
            std::vector<int> ends(nc);
            for (std::size_t c = 0; c < nc; ++c) {
                int e = U16(p + 2 * c);
                if (e <= prev) return bad("contour ends out of order");
                ends[c] = prev = e;
            }
            std::size_t n = static_cast<std::size_t>(prev) + 1;
            p += 2 * nc;
            std::size_t instructions = U16(p);
            p += 2 + instructions;
            if (p > end) return bad("instructions lie outside the glyph");
            // Flags, as the rasteriser reads them (a repeat may run past the last point).
            std::vector<std::uint8_t> flags(n);
            std::uint8_t f = 0;
            int repeat = 0;
            for (std::size_t k = 0; k < n; ++k) {
                if (repeat == 0) {
                    if (p >= end) return bad("flags lie outside the glyph");
                    f = d_[p++];
                    // Bit 8 says a repeat count follows: a flag with count 3 serves four points
                    // from two bytes.
                    if (f & 8) {
                        if (p >= end) return bad("flags lie outside the glyph");
                        repeat = d_[p++];
                    }
                } else {
                    --repeat;
                }
                flags[k] = f;
            }
            std::vector<std::int16_t> xs(n), ys(n);
            // The file holds all x values before all y values, so p carries on from the first pass
            // into the second.
            for (int axis = 0; axis < 2; ++axis) {
                // The second bit has two meanings. For a one-byte delta it is the sign, so byte 5
                // without it means -5; otherwise it says the coordinate is unchanged and takes no
                // bytes.
                std::uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
                auto& out = axis == 0 ? xs : ys;
                // Summed in 32 bits so that an overrun is seen: 30000 + 10000 stays 40000 and
                // fails the box test instead of wrapping to a negative value.
                std::int32_t v = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    if (flags[k] & shortBit) {
                        if (p + 1 > end) return bad("coordinates lie outside the glyph");
                        std::int16_t delta = d_[p++];
                        v += (flags[k] & sameBit) ? delta : -delta;
                    } else if (!(flags[k] & sameBit)) {
                        if (p + 2 > end) return bad("coordinates lie outside the glyph");
                        v += S16(p);
                        p += 2;
                    }
                    out[k] = static_cast<std::int16_t>(v);
                    int lo = axis == 0 ? box.x0 : box.y0, hi = axis == 0 ? box.x1 : box.y1;
                    // The bitmap is sized from the header's box. Curves stay within the hull of
                    // their points, so points inside the box keep the whole outline inside.
                    if (v < lo || v > hi) return bad("a point lies outside its bounding box");
                }
            }
            // A contour that starts off the curve takes its start from the next point.
            std::size_t first = 0;
            for (std::size_t c = 0; c < nc; ++c) {
                auto last = static_cast<std::size_t>(ends[c]);
                if (!(flags[first] & 1) && last == first) return bad("a one-point contour off the curve");
                first = last + 1;
            }
            // Counts two extra per contour, so 8 points in 2 contours weigh 12. Composites add up
            // these figures against kMaxGlyphPoints.
            points_[static_cast<std::size_t>(g)] = n + 2 * nc;
            return true;
        }
        // Components.
        std::size_t p = at + 10;
        std::uint64_t total = 0;
        for (bool more = true; more;) {
            if (p + 4 > end) return bad("component lies outside the glyph");
            unsigned flags = U16(p);
            int child = U16(p + 2);
            p += 4;
            if (!(flags & 2)) return bad("components placed by matching points are not supported");
            float dx, dy;
            if (flags & 1) {
                if (p + 4 > end) return bad("component lies outside the glyph");
                dx = S16(p), dy = S16(p + 2);
                p += 4;
            } else {
                if (p + 2 > end) return bad("component lies outside the glyph");
                dx = static_cast<std::int8_t>(d_[p]), dy = static_cast<std::int8_t>(d_[p + 1]);
                p += 2;
            }
            float a = 1, b = 0, c = 0, e = 1;
            // The three scale flags are tested in a fixed order, here and below, so the bytes
            // skipped match the bytes read if several are set.
            std::size_t scale = (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (p + scale > end) return bad("component lies outside the glyph");
            if (flags & 8) {
                // Scales are fixed-point numbers with 14 fraction bits: 16384 is 1.0, 8192 is 0.5
                // and negative values mirror.
                a = e = S16(p) / 16384.0f;
            } else if (flags & 64) {
                a = S16(p) / 16384.0f, e = S16(p + 2) / 16384.0f;
            } else if (flags & 128) {
                a = S16(p) / 16384.0f, b = S16(p + 2) / 16384.0f, c = S16(p + 4) / 16384.0f, e = S16(p + 6) / 16384.0f;
            }
            p += scale;
            // Set before the continue statements below, which jump straight to the loop condition.
            more = flags & 32;
            if (child >= numGlyphs_) continue;  // drawn as nothing
            // The child goes first because its point count and box can be relied on only once it
            // is found sound. A damaged child makes this glyph damaged too, with the child's
            // message.
            if (!CheckGlyph(child, depth + 1)) return false;
            auto ci = static_cast<std::size_t>(child);
            // Each reference counts in full, even to the same child, so nesting multiplies: ten
            // references to a glyph that itself expands to 1000 points add 10000.
            total += points_[ci];
            if (total > kMaxGlyphPoints) return bad("components expand to too many points");
            // An empty child has no header; reading its box would take the bytes of whatever
            // follows it.
            if (Start(ci + 1) == Start(ci)) continue;
            // Where the rasteriser puts the component's corners (its points lie within them).
            Box cb = BoxOf(glyf_.offset + Start(ci));
            // The lengths of the two matrix rows, which multiply the offset as well. With a = e =
            // 0.5, b = c = 0, x = 100 and dx = 10, tx is 0.5 * (50 + 10) = 30.
            float m = std::sqrt(a * a + b * b), nn = std::sqrt(c * c + e * e);
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of the counter picks the x side and bit 1 the y side, which gives all four
                // corners.
                float x = corner & 1 ? cb.x1 : cb.x0, y = corner & 2 ? cb.y1 : cb.y0;
                float tx = m * (a * x + c * y + dx), ty = nn * (b * x + e * y + dy);
                // A little slack for the rounding of the font tools.
                if (!(tx >= box.x0 - 2.f && tx <= box.x1 + 2.f && ty >= box.y0 - 2.f && ty <= box.y1 + 2.f))
                    return bad("a component lies outside the bounding box");
            }
        }
        points_[static_cast<std::size_t>(g)] = total;
        return true;
    }

    const std::uint8_t* d_;
    std::size_t n_, face_;
    Range head_, hhea_, hmtx_, maxp_, cmap_, loca_, glyf_;
    int locFormat_ = 0, numGlyphs_ = 0;
    std::vector<std::uint8_t> state_;
    std::map<std::size_t, std::string> damage_;
    // Expanded point counts, meaningful only for glyphs in state 2.
    std::vector<std::uint64_t> points_;
    std::string error_;
};

// The special members are defaulted here, where Impl is a complete type.
FontChecker::FontChecker() = default;
FontChecker::~FontChecker() = default;
FontChecker::FontChecker(FontChecker&&) noexcept = default;
FontChecker& FontChecker::operator=(FontChecker&&) noexcept = default;

bool FontChecker::CheckTables(const std::uint8_t* data, std::size_t size, std::size_t fontOffset, std::string& error) {
    // Each call starts afresh and drops the verdicts of an earlier font.
    impl_ = std::make_unique<Impl>(data, size, fontOffset);
    if (impl_->CheckTables()) return true;
    // Copied before the reset, which destroys the string it refers to. Without an Impl, numGlyphs
    // then gives 0 and CheckGlyph refuses every index.
    error = impl_->error();
    impl_.reset();
    return false;
}

int FontChecker::numGlyphs() const { return impl_ ? impl_->numGlyphs() : 0; }

bool FontChecker::CheckGlyph(int glyph, std::string& error) {
    // The inner check indexes its arrays without a test, so the range is enforced here.
    if (!impl_ || glyph < 0 || glyph >= impl_->numGlyphs()) {
        error = "no such glyph";
        return false;
    }
    if (impl_->CheckGlyph(glyph, 0)) return true;
    error = impl_->error();
    return false;
}

FontCheckResult CheckFontFile(const std::uint8_t* data, std::size_t size, std::size_t fontOffset) {
    FontCheckResult r;
    FontChecker checker;
    if (!checker.CheckTables(data, size, fontOffset, r.error)) return r;
    // Checks every glyph up front and stops at the first damaged one; ok and numGlyphs are filled
    // in only when all have passed.
    for (int g = 0; g < checker.numGlyphs(); ++g)
        if (!checker.CheckGlyph(g, r.error)) return r;
    r.ok = true;
    r.numGlyphs = checker.numGlyphs();
    return r;
}

}  // namespace Engine
