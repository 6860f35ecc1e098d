// The input recording reader on any text: a replay or an error naming the line, never undefined
// behaviour (numbers out of range, wrong types, deep nesting).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarn/engine/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto replay = Engine::InputReplay::Parse(text, error);
    if (!replay) {
        if (error.rfind("line ", 0) != 0 && error != "the input recording is empty") std::abort();
        return 0;
    }
    if (replay->screenWidth() < 0 || replay->screenHeight() < 0) std::abort();
    return 0;
}
