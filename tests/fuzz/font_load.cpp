// Any bytes as a font file: refused with an error naming the file, or a font whose glyphs can be
// laid out and rasterised (the rasteriser itself does no range checking).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/ui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    std::string error;
    auto font = Engine::Font::FromMemory(std::vector<std::uint8_t>(data, data + size), "fuzz.ttf", error);
    if (!font) {
        if (error.find("fuzz.ttf") == std::string::npos) std::abort();
        return 0;
    }
    (void)font->LineHeight(20);
    for (std::uint32_t cp : {0x41u, 0x67u, 0x20u, 0xe9u, 0x3042u, 0x1f600u, 0u, 0xffffu})
        for (int px : {9, 33}) (void)font->GetGlyph(cp, px);
    return 0;
}
