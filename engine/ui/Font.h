#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"

namespace Engine {

class Texture2D;

// One rasterised glyph: where it lies in the font's atlas and how it sits on the line, in pixels
// of the size it was made for (y up from the baseline).
struct Glyph {
    bool drawable = false;    // false for blanks (space) and glyphs no font has
    int page = 0;             // atlas page
    Vector4 uv{0};            // xMin, yMin, xMax, yMax in 0..1
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline
    float advance = 0;
    bool missing = false;     // no font of the chain has this character
};

// A TrueType font with fallbacks (characters it lacks come from the next font of the chain that
// has them) and an atlas of glyphs rasterised on demand, one set per pixel size. Text asks for
// glyphs at the size it is shown on screen, so letters stay crisp at any canvas scale.
class Font final : public Object {
public:
    ~Font() override;

    // Null with `error` when the file cannot be read or is not a TrueType/OpenType font.
    static std::shared_ptr<Font> LoadFile(const std::string& path, std::string& error);
    static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> data, const std::string& name, std::string& error);

    // Characters this font lacks are looked up in `fallback` (and its own fallbacks).
    void AddFallback(std::shared_ptr<Font> fallback);
    const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }
    const std::string& path() const { return path_; }
    // The font file's bytes (mapped from the file where the platform can, so only the parts a
    // text uses take memory).
    std::span<const std::uint8_t> data() const { return bytes_; }

    // Vertical metrics for a font size in pixels (the em square), from this font.
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // below the baseline, negative
    float LineHeight(float pixelSize) const;

    // True when this font or a fallback has the character.
    bool HasCharacter(std::uint32_t codepoint) const;
    // The glyph at a pixel size (1..256), rasterised into the atlas on first use.
    const Glyph& GetGlyph(std::uint32_t codepoint, int pixelSize);
    // Horizontal advance without rasterising.
    float Advance(std::uint32_t codepoint, int pixelSize);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Texture2D* page(int index) const;
    // Hands new glyph pixels to the page textures (before drawing).
    void ApplyPages();
    // Number of distinct glyphs rasterised so far.
    std::size_t glyphCount() const { return glyphs_.size(); }
    static constexpr int kPageSize = 1024;

private:
    Font() = default;
    struct Face;
    struct Page;
    // The face holding the character (this font's first), or null; `glyphIndex` is set.
    const Face* FaceFor(std::uint32_t codepoint, int& glyphIndex) const;
    bool Pack(int w, int h, int& page, int& x, int& y);
    bool InitFace(const std::string& name, std::string& error);

    std::string path_;
    std::vector<std::uint8_t> data_;  // the bytes when read into memory
    struct Mapping;
    std::unique_ptr<Mapping> mapping_;  // or the file mapped
    std::span<const std::uint8_t> bytes_;
    std::unique_ptr<Face> face_;
    std::vector<std::shared_ptr<Font>> fallbacks_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

// Where the UI's fonts come from: a list of font files, the first one found being the main font
// and the others its fallbacks. The list is, in order of preference: the TARN_UI_FONTS
// environment variable (files separated by ':'), SetFontFiles(), the "fonts" list of
// <content>/ui/fonts.json, and the Debian font packages' usual files. A file missing at its
// path is also looked for by name under /usr/share/fonts.
class FontLibrary {
public:
    // The default font of the UI and its fallbacks; null (one error in the log) when no font of
    // the list can be found.
    static std::shared_ptr<Font> DefaultFont();
    // Replaces the configured list (tests, tools) and forgets the current default font.
    static void SetFontFiles(std::vector<std::string> files);
    // The files of the current list that exist, in order.
    static std::vector<std::string> ResolvedFontFiles();
    // The "fonts" list of a fonts.json text; false with `error` when it is not one.
    static bool ParseFontList(std::string_view json, std::vector<std::string>& files, std::string& error);
    // Japanese-capable fallback fonts are searched by these names.
    static const std::vector<std::string>& BuiltInFontFiles();
    // The JSON Schema of ui/fonts.json: {"fonts": ["file", ...]}.
    static nlohmann::json ListSchema();
};

}  // namespace Engine
