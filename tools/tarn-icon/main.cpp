// tarn-icon: paints a sprite description (the format of content/ui/sprites) into a PNG, for the
// desktop icon the install carries. Usage: tarn-icon <description.json> <out.png>
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tarn/engine/render/Image.h"
#include "tarn/engine/ui/VectorSprite.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("usage: tarn-icon <description.json> <out.png>\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "tarn-icon: usage: tarn-icon <description.json> <out.png>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!in || doc.is_discarded()) {
        std::fprintf(stderr, "tarn-icon: %s: cannot read it as JSON\n", argv[1]);
        return 1;
    }
    Engine::Image image;
    std::string error;
    if (!Engine::VectorSprite::Paint(doc, image, error)) {
        std::fprintf(stderr, "tarn-icon: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!image.WritePng(argv[2])) {
        std::fprintf(stderr, "tarn-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
