#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine {

// The rasteriser trusts every offset, count and coordinate it reads, so a font file is checked
// here before it is handed over: the table directory, the tables the rasteriser reads, every cmap
// subtable it may pick, the glyph locations and every glyph outline. Only TrueType outlines are
// accepted (the rasteriser's CFF reader does not know where the table ends).
struct FontCheckResult {
    bool ok = false;
    std::string error;       // what is damaged, without the file name
    int numGlyphs = 0;       // glyph indices at or above it must not be asked for
};

// `fontOffset` is the start of the face inside the file (0, or the first face of a collection).
FontCheckResult CheckFontFile(const std::uint8_t* data, std::size_t size, std::size_t fontOffset);

}  // namespace Engine
