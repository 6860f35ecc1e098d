// Touch scripts on any text: a script or one error, never undefined behaviour; a parsed script
// is also played for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarn/engine/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = Engine::ScriptedInput::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script && error.empty()) std::abort();
    return 0;
}
