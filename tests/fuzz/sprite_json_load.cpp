// Vector sprite descriptions and the font list's JSON: a sprite or one error naming the bad part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Image.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/VectorSprite.h"

// Feeds one input to two readers, as a parsed document to the sprite reader and then as raw text
// to the font list reader, aborting if either refuses without an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::None);
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    // Input that is not JSON stops here, so the font list reader never sees it either.
    if (doc.is_discarded()) return 0;
    std::string error;
    auto sprite = Engine::VectorSprite::FromJson(doc, "fuzz", error);
    if (!sprite && error.empty()) std::abort();
    std::vector<std::string> files;
    // A refused sprite leaves its message here, which would hide a font list refusal that gives
    // none.
    error.clear();
    if (!Engine::FontLibrary::ParseFontList(std::string_view(reinterpret_cast<const char*>(data), size), files, error) &&
        error.empty())
        std::abort();
    return 0;
}
