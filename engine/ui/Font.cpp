/*
 * Loads TrueType fonts, finds a character in a font or its fallbacks, packs glyphs into atlas
 * pages and picks the UI's default font. A font is built by pointing a byte span at mapped or
 * owned memory, checking its tables, and only then handing it to stb_truetype. GetGlyph measures a
 * glyph, reserves its place on a page and queues it; the pixels are drawn and uploaded when
 * ApplyPages runs, so that call must come between layout and drawing. The library half merges
 * several lists of files, resolves them to existing paths and chains the loaded fonts behind the
 * first one.
 */
#include "tarn/engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <nlohmann/json.hpp>
#include <set>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Strings.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/FontCheck.h"

namespace Engine {

struct Font::Face {
    // stb_truetype keeps a pointer into the font's bytes here instead of copying them, so the
    // mapping or vector held by the same Font must last as long as the face is used.
    stbtt_fontinfo info{};
    // Mutable because glyphs are checked lazily from const lookups such as HasCharacter, and the
    // checker stores its verdicts.
    mutable FontChecker check;  // the tables at load, each glyph before its first use
    // Glyphs already logged as damaged, so that a character used again and again gives one log
    // line.
    mutable std::set<int> reported;
    std::string name;
    // False (with one error line) for a damaged glyph, which the rasteriser must never see.
    bool Usable(int glyph) const;
};

struct Font::Page {
    // Sized when first applied: until something draws (never, headless) the page is only its
    // coverage, a quarter of the picture's memory.
    std::shared_ptr<Texture2D> texture;
    // Glyph coverage, bottom row first, like the texture. Zeroed by calloc, whose fresh pages the
    // system hands out already zero: only the rows glyphs are written to take up memory.
    struct Free {
        // The page memory comes from calloc, so it must go back through free; the default deleter
        // would call delete[] on it.
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> alpha;
    static constexpr std::size_t kBytes = static_cast<std::size_t>(kPageSize) * kPageSize;
    // The next free cell of the current shelf and the tallest glyph on that shelf. Starting at 1
    // leaves an empty border along the left and bottom edges.
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool dirty = false;
    // Glyphs placed on the page but not yet drawn into its coverage: layout needs only their
    // measures, so they are rasterised when the page is first applied (never, headless).
    struct Pending {
        // A plain pointer into this font or one of its fallbacks. It stays valid because
        // fallbacks_ holds shared ownership and nothing here removes an entry.
        const Face* face;
        int glyph;
        float scale;
        int x, y, w, h;
    };
    std::vector<Pending> pending;
};

namespace {
constexpr int kPad = 1;
// The size fills the upper 32 bits and the character the lower 32, so no two pairs collide: size
// 16 with character 65 gives 16 * 2^32 + 65.
std::uint64_t Key(std::uint32_t cp, int px) { return (static_cast<std::uint64_t>(px) << 32) | cp; }
}  // namespace

#ifndef __EMSCRIPTEN__
struct Font::Mapping {
    // mmap reports failure with MAP_FAILED and not null, so that value also marks "nothing mapped"
    // for the destructor and for LoadFile.
    void* address = MAP_FAILED;
    std::size_t size = 0;
    ~Mapping() {
        if (address != MAP_FAILED) ::munmap(address, size);
    }
};
#else
struct Font::Mapping {};
#endif

// Defined here because destroying the unique_ptr members needs the complete Face, Page and Mapping
// types, which the header only declares.
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::string& path, std::string& error) {
#ifndef __EMSCRIPTEN__
    // Mapped, not read: the Japanese fallback alone is several megabytes, of which a game's texts
    // touch a small part.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path;
        return nullptr;
    }
    struct stat st {};
    auto mapping = std::make_unique<Mapping>();
    // An empty file is not mapped, since mmap refuses a length of zero; address then stays
    // MAP_FAILED and the file is reported as unreadable. Closing the descriptor afterwards does
    // not end the mapping.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        mapping->size = static_cast<std::size_t>(st.st_size);
        mapping->address = ::mmap(nullptr, mapping->size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (mapping->address == MAP_FAILED) {
        error = "cannot read " + path;
        return nullptr;
    }
    auto font = std::shared_ptr<Font>(new Font());
    font->bytes_ = {static_cast<const std::uint8_t*>(mapping->address), mapping->size};
    font->mapping_ = std::move(mapping);
    // On failure the half-built font is dropped here, and its Mapping unmaps the file.
    if (!font->InitFace(path, error)) return nullptr;
    font->path_ = path;
    return font;
#else
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    // The stream was opened at its end, so the first position is the file size. An empty file
    // reads zero bytes and is turned down later by the length test in InitFace.
    std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + path;
        return nullptr;
    }
    auto f = FromMemory(std::move(bytes), path, error);
    if (f) f->path_ = path;
    return f;
#endif
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> data, const std::string& name, std::string& error) {
    auto font = std::shared_ptr<Font>(new Font());
    font->data_ = std::move(data);
    // The span is taken only after the vector has moved into the font, so it refers to the storage
    // the font owns.
    font->bytes_ = font->data_;
    if (!font->InitFace(name, error)) return nullptr;
    return font;
}

bool Font::InitFace(const std::string& name, std::string& error) {
    SetName(name);
    face_ = std::make_unique<Face>();
    // Twelve bytes is the fixed header before the table records. It must be present before
    // stb_truetype looks at the signature, because that library takes no length.
    if (bytes_.size() < 12) {
        error = name + " is not a font file";
        return false;
    }
    const std::uint8_t* d = bytes_.data();
    // For a collection, the offset of its first font lies in bytes 12 to 15, so 16 bytes are
    // needed before the next call reads it.
    if (std::memcmp(d, "ttcf", 4) == 0 && bytes_.size() < 16) {
        error = name + " is damaged: the font collection header is cut short";
        return false;
    }
    int offset = stbtt_GetFontOffsetForIndex(d, 0);
    if (offset < 0) {
        error = name + " is not a TrueType or OpenType font";
        return false;
    }
    // The rasteriser reads whatever the tables say: a damaged font never reaches it, and a
    // damaged glyph is found before it is first drawn.
    std::string why;
    if (!face_->check.CheckTables(d, bytes_.size(), static_cast<std::size_t>(offset), why)) {
        error = name + " is damaged: " + why;
        return false;
    }
    if (!stbtt_InitFont(&face_->info, d, offset)) {
        error = name + " is not a TrueType or OpenType font";
        return false;
    }
    face_->name = name;
    return true;
}

bool Font::Face::Usable(int glyph) const {
    std::string why;
    if (check.CheckGlyph(glyph, why)) return true;
    if (reported.insert(glyph).second)
        Log::ErrorF("UI font {} is damaged: {}; the character is taken from the next font", name, why);
    return false;
}

void Font::AddFallback(std::shared_ptr<Font> fallback) {
    // A font that is its own fallback would make FaceFor recurse without end for a character it
    // lacks.
    if (!fallback || fallback.get() == this) return;
    fallbacks_.push_back(std::move(fallback));
}

float Font::Ascent(float px) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&face_->info, &a, &d, &g);
    // The scale is px divided by the font's units per em: an ascent of 1500 units in an em of 2000
    // gives 15 pixels at size 20.
    return a * stbtt_ScaleForMappingEmToPixels(&face_->info, px);
}

float Font::Descent(float px) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&face_->info, &a, &d, &g);
    return d * stbtt_ScaleForMappingEmToPixels(&face_->info, px);
}

float Font::LineHeight(float px) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&face_->info, &a, &d, &g);
    // The descent is negative, so subtracting it adds its depth. With ascent 1900, descent -500,
    // gap 0 and an em of 2000, size 20 gives 2400 * 0.01 = 24 pixels.
    return (a - d + g) * stbtt_ScaleForMappingEmToPixels(&face_->info, px);
}

const Font::Face* Font::FaceFor(std::uint32_t cp, int& glyphIndex) const {
    glyphIndex = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp));
    // A character map may name glyphs the font lacks.
    if (glyphIndex < 0 || glyphIndex >= face_->check.numGlyphs()) glyphIndex = 0;
    // Index 0 means "not in this font". A damaged glyph is treated the same way, so the search
    // moves on to the fallbacks.
    if (glyphIndex != 0 && face_->Usable(glyphIndex)) return face_.get();
    // Depth first: a fallback's own fallbacks are tried before the next entry here. The glyph
    // index belongs to the returned face and means nothing in another one.
    for (auto& f : fallbacks_) {
        if (const Face* face = f->FaceFor(cp, glyphIndex)) return face;
    }
    glyphIndex = 0;
    return nullptr;
}

bool Font::HasCharacter(std::uint32_t cp) const {
    int g;
    return FaceFor(cp, g) != nullptr;
}

// Goes through GetGlyph, so merely measuring a character also caches it and reserves atlas room;
// drawing its pixels still waits for ApplyPages.
float Font::Advance(std::uint32_t cp, int px) { return GetGlyph(cp, px).advance; }

// Fills pages shelf by shelf, left to right and upwards, trying only the newest page. A 10 by 12
// glyph on a new page lands at (1, 1) and moves shelfX to 12; when the row is full, the next shelf
// starts at 1 + 12 + 1 = 14.
bool Font::Pack(int w, int h, int& pageIndex, int& x, int& y) {
    if (w + 2 * kPad > kPageSize || h + 2 * kPad > kPageSize) return false;
    auto fits = [&](Page& p) {
        // Closing a full shelf changes the page even if the glyph then turns out too tall for it.
        // That does no harm, as a new page follows and this one is not tried again.
        if (p.shelfX + w + kPad > kPageSize) {
            p.shelfY += p.shelfHeight + kPad;
            p.shelfX = kPad;
            p.shelfHeight = 0;
        }
        return p.shelfY + h + kPad <= kPageSize;
    };
    if (pages_.empty() || !fits(*pages_.back())) {
        auto p = std::make_unique<Page>();
        // A one-pixel placeholder; ApplyPages gives it the real size when there is something to
        // show.
        p->texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
        p->texture->SetName(Name() + " atlas");
        p->texture->SetWrapMode(TextureWrapMode::Clamp);
        p->alpha.reset(static_cast<std::uint8_t*>(std::calloc(Page::kBytes, 1)));
        if (!p->alpha) throw std::bad_alloc();
        pages_.push_back(std::move(p));
        if (!fits(*pages_.back())) return false;
    }
    Page& p = *pages_.back();
    pageIndex = static_cast<int>(pages_.size()) - 1;
    x = p.shelfX;
    y = p.shelfY;
    p.shelfX += w + kPad;
    p.shelfHeight = std::max(p.shelfHeight, h);
    return true;
}

const Glyph& Font::GetGlyph(std::uint32_t cp, int px) {
    // Clamped before the key is made, so sizes 0 and 1 share one entry.
    px = std::clamp(px, 1, 256);
    auto key = Key(cp, px);
    // A cached result is final, including "missing", so the fallback chain should be complete
    // before characters are first asked for.
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    int index = 0;
    const Face* face = FaceFor(cp, index);
    if (!face) {
        // Nobody has it: show this font's "missing" box rather than nothing.
        face = face_.get();
        index = 0;
        g.missing = true;
    }
    const stbtt_fontinfo* info = &face->info;
    float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(px));
    int adv, lsb;
    stbtt_GetGlyphHMetrics(info, index, &adv, &lsb);
    g.advance = adv * scale;
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    // The missing box of a font whose own is damaged stays blank (a found glyph was checked).
    const bool usable = !g.missing || face->Usable(index);
    if (usable) stbtt_GetGlyphBitmapBox(info, index, scale, scale, &ix0, &iy0, &ix1, &iy1);
    int w = ix1 - ix0, h = iy1 - iy0;
    // Blanks such as a space take no atlas room but keep their advance. A glyph too large for a
    // page also stays undrawable.
    bool blank = !usable || w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(info, index);
    int pageIndex, x, y;
    if (!blank && Pack(w, h, pageIndex, x, y)) {
        Page& page = *pages_[static_cast<std::size_t>(pageIndex)];
        page.pending.push_back({face, index, scale, x, y, w, h});
        page.dirty = true;
        g.drawable = true;
        g.page = pageIndex;
        float inv = 1.f / kPageSize;
        // Page rows count from the bottom, so y is the glyph's lower edge and no flip is needed.
        g.uv = {x * inv, y * inv, (x + w) * inv, (y + h) * inv};
        g.x0 = static_cast<float>(ix0);
        g.x1 = static_cast<float>(ix1);
        // stb_truetype measures y downwards from the baseline, hence the sign change and the swap:
        // iy0 = -12 and iy1 = 3 become y0 = -3 and y1 = 12.
        g.y0 = static_cast<float>(-iy1);
        g.y1 = static_cast<float>(-iy0);
    }
    // References to unordered_map elements survive rehashing, so a returned glyph stays valid
    // while later ones are added.
    return glyphs_.emplace(key, g).first->second;
}

const Texture2D* Font::page(int index) const {
    if (index < 0 || index >= pageCount()) return nullptr;
    return pages_[static_cast<std::size_t>(index)]->texture.get();
}

void Font::ApplyPages() {
    for (auto& p : pages_) {
        if (!p->dirty) continue;
        std::vector<unsigned char> bitmap;
        for (const Page::Pending& g : p->pending) {
            bitmap.resize(static_cast<std::size_t>(g.w) * g.h);
            stbtt_MakeGlyphBitmap(&g.face->info, bitmap.data(), g.w, g.h, g.w, g.scale, g.scale, g.glyph);
            // With g.y = 5 and g.h = 3, bitmap row 0 is copied to page row 7 and row 2 to page row
            // 5.
            for (int row = 0; row < g.h; ++row) {
                // Bitmaps run top-down; the atlas, like every texture here, bottom-up.
                std::uint8_t* dst = &p->alpha[static_cast<std::size_t>(g.y + g.h - 1 - row) * kPageSize + g.x];
                std::memcpy(dst, &bitmap[static_cast<std::size_t>(row) * g.w], static_cast<std::size_t>(g.w));
            }
        }
        p->pending.clear();
        if (p->texture->width() != kPageSize) p->texture->Reinitialize(kPageSize, kPageSize);
        // White glyphs: the text's colour tints them.
        std::vector<Color32> pixels(Page::kBytes);
        // The whole page is rebuilt from its coverage, 1024 * 1024 pixels however few glyphs are
        // new, so it pays to queue a batch before applying.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Color32{255, 255, 255, p->alpha[i]};
        p->texture->SetPixels32(pixels);
        p->texture->Apply(false);
        p->dirty = false;
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
struct LibraryState {
    std::vector<std::string> configured;
    // Set even by an empty list, which then still replaces the config file's list.
    bool hasConfigured = false;
    std::shared_ptr<Font> font;
    // Remembers a fruitless search, so the disk is not walked and the error not logged on each
    // request; SetFontFiles clears it.
    bool failed = false;
};
LibraryState& Lib() {
    static LibraryState s;
    return s;
}

std::vector<std::string> SplitList(const std::string& s) { return Strings::Split(s, ':', Strings::EmptyParts::Skip); }

std::vector<std::string> ConfigFileList() {
    std::string root = "content";
    if (Runtime* rt = Runtime::TryCurrent()) root = rt->options().contentPath;
    std::ifstream in(root + "/ui/fonts.json");
    // The config file is optional: its absence is silent, while a malformed one is logged. Both
    // lead to the built-in list.
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::string error;
    if (!FontLibrary::ParseFontList(text, out, error)) {
        Log::ErrorF("ui/fonts.json: {}; using the built-in font list", error);
        return {};
    }
    return out;
}

// A file missing at its path may sit elsewhere in the font tree of another distribution layout.
std::string Locate(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
    std::string name = std::filesystem::path(file).filename().string();
    if (name.empty()) return {};
    static const char* roots[] = {"/usr/share/fonts", "/usr/local/share/fonts"};
    for (const char* root : roots) {
        std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
        }
        ec.clear();
    }
    return {};
}

// The sources are joined, not chosen between: the files of a later source still serve as fallbacks
// behind those of an earlier one. Only the configured list and the config file exclude each other.
std::vector<std::string> CandidateList() {
    std::vector<std::string> list;
    if (const char* env = std::getenv("TARN_UI_FONTS"); env && *env) {
        auto l = SplitList(env);
        list.insert(list.end(), l.begin(), l.end());
    }
    auto& s = Lib();
    if (s.hasConfigured) {
        list.insert(list.end(), s.configured.begin(), s.configured.end());
    } else {
        auto cfg = ConfigFileList();
        list.insert(list.end(), cfg.begin(), cfg.end());
    }
    const auto& builtIn = FontLibrary::BuiltInFontFiles();
    list.insert(list.end(), builtIn.begin(), builtIn.end());
    return list;
}
}  // namespace

bool FontLibrary::ParseFontList(std::string_view json, std::vector<std::string>& files, std::string& error) {
    files.clear();
    // Parsing runs with exceptions off, so bad JSON comes back as a discarded value. The object
    // test must precede the key lookups.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("fonts") || !j["fonts"].is_array()) {
        error = "expected {\"fonts\": [\"file\", ...]}";
        return false;
    }
    for (auto& v : j["fonts"])
        if (v.is_string()) files.push_back(v.get<std::string>());
    return true;
}

const std::vector<std::string>& FontLibrary::BuiltInFontFiles() {
    static const std::vector<std::string> files{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    };
    return files;
}

void FontLibrary::SetFontFiles(std::vector<std::string> files) {
    auto& s = Lib();
    s.configured = std::move(files);
    s.hasConfigured = true;
    // Fonts already handed out live on with their holders; only the next DefaultFont call builds a
    // new chain.
    s.font.reset();
    s.failed = false;
}

std::vector<std::string> FontLibrary::ResolvedFontFiles() {
    std::vector<std::string> out;
    for (const auto& f : CandidateList()) {
        std::string found = Locate(f);
        // Duplicates are judged by the resolved path, so two entries that lead to the same file
        // load it once, at its earlier position.
        if (!found.empty() && std::find(out.begin(), out.end(), found) == out.end()) out.push_back(found);
    }
    return out;
}

std::shared_ptr<Font> FontLibrary::DefaultFont() {
    auto& s = Lib();
    if (s.font || s.failed) return s.font;
    for (const auto& file : ResolvedFontFiles()) {
        std::string error;
        auto f = Font::LoadFile(file, error);
        if (!f) {
            Log::ErrorF("UI font skipped: {}", error);
            continue;
        }
        // The first file that loads becomes the main font and later ones hang directly on it, so a
        // damaged first entry promotes the second.
        if (!s.font) s.font = f;
        else s.font->AddFallback(f);
    }
    if (!s.font) {
        s.failed = true;
        Log::Error("No UI font found (install fonts-dejavu-core, or list font files in TARN_UI_FONTS); texts stay blank");
    }
    return s.font;
}

nlohmann::json FontLibrary::ListSchema() {
    // Stricter than ParseFontList, which skips entries that are not strings and ignores other
    // keys.
    return {{"type", "object"},
            {"required", {"fonts"}},
            {"properties",
             {{"fonts", {{"type", "array"},
                         {"items", {{"type", "string"}, {"description", "a font file; when missing there, looked for by name under /usr/share/fonts"}}},
                         {"description", "the main font first, then its fallbacks"}}}}},
            {"additionalProperties", false}};
}

}  // namespace Engine
