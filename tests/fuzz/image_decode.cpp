// PNG or JPEG bytes: an image of the size it says, or false with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarn/engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Image image;
    std::string error;
    if (!Engine::Image::Decode(data, size, image, &error)) return 0;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        std::abort();
    return 0;
}
