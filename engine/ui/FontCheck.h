#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

// The rasteriser trusts every offset, count and coordinate it reads, so a font file is checked
// here before it is handed over: the table directory, the tables the rasteriser reads, every cmap
// subtable it may pick and the glyph locations at once; each glyph outline (with its components)
// before the glyph is first rasterised, so that a mapped font is not read whole at start-up.
// Only TrueType outlines are accepted (the rasteriser's CFF reader does not know where the table
// ends). The bytes must outlive the checker.
class FontChecker {
public:
    FontChecker();
    ~FontChecker();
    FontChecker(FontChecker&&) noexcept;
    FontChecker& operator=(FontChecker&&) noexcept;

    // `fontOffset`: where the face starts (0, or the first face of a collection). False with
    // `error` (what is damaged, without the file name).
    bool CheckTables(const std::uint8_t* data, std::size_t size, std::size_t fontOffset, std::string& error);
    // Glyph indices at or above it must not be asked for (0 before CheckTables succeeds).
    int numGlyphs() const;
    // The glyph's outline and those of its components; each verdict is kept.
    bool CheckGlyph(int glyph, std::string& error);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Every table and every glyph at once (tools and tests).
struct FontCheckResult {
    bool ok = false;
    std::string error;       // what is damaged, without the file name
    int numGlyphs = 0;       // glyph indices at or above it must not be asked for
};

FontCheckResult CheckFontFile(const std::uint8_t* data, std::size_t size, std::size_t fontOffset);

}  // namespace Engine
