// tarn-webicons: the browser build's icons and loading title, painted from the game's own logo.
// Usage: tarn-webicons <logo .sprite.json> <output folder>
// Writes title.png (the whole logo), icon-192.png and icon-512.png (the emblem on a clear
// background), icon-maskable-512.png (the emblem inside the safe circle a launcher may crop to,
// on the page's colour), apple-touch-icon.png (180, opaque, as home screens there want) and
// favicon.png (32).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tarn/engine/render/Image.h"
#include "tarn/engine/ui/VectorSprite.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The emblem (the lake in its ring) is the logo's lower part; the lettering above is left out of
// the small squares, where it could not be read. Logo pixels, from the bottom-left.
constexpr float kEmblemX = 196, kEmblemY = 260, kEmblemSize = 248;
const char* kPageColour = "#1d2b3a";

// The shapes moved by (dx, dy) then scaled by s: every coordinate and length a shape can hold.
json Transformed(const json& shape, float s, float dx, float dy) {
    json out = shape;
    auto point = [&](json& p) { p = json::array({(p[0].get<float>() + dx) * s, (p[1].get<float>() + dy) * s}); };
    if (out.contains("rect")) {
        auto& r = out["rect"];
        r = json::array({(r[0].get<float>() + dx) * s, (r[1].get<float>() + dy) * s, r[2].get<float>() * s, r[3].get<float>() * s});
    }
    if (out.contains("points"))
        for (auto& p : out["points"]) point(p);
    if (out.contains("center")) point(out["center"]);
    for (const char* key : {"radius", "strokeWidth", "size"})
        if (out.contains(key) && out[key].is_number()) out[key] = out[key].get<float>() * s;
    return out;
}

// Lowest y a shape reaches: the emblem's shapes all lie above the lettering's top.
float Bottom(const json& shape) {
    float y = 1e9f;
    if (shape.contains("rect")) y = shape["rect"][1].get<float>();
    if (shape.contains("points"))
        for (auto& p : shape["points"]) y = std::min(y, p[1].get<float>());
    return y;
}

bool Paint(const json& doc, const fs::path& path) {
    Engine::Image image;
    std::string error;
    if (!Engine::VectorSprite::Paint(doc, image, error)) {
        std::fprintf(stderr, "tarn-webicons: %s: %s\n", path.filename().c_str(), error.c_str());
        return false;
    }
    return image.WritePng(path.string());
}

// The emblem in a square of `size` pixels, filling `fill` of it, on `background` (or clear).
bool Icon(const json& logo, int size, float fill, const char* background, const fs::path& path) {
    json shapes = json::array();
    if (background)
        shapes.push_back({{"type", "polygon"}, {"points", {{0, 0}, {size, 0}, {size, size}, {0, size}}}, {"fill", background}});
    const float s = size * fill / kEmblemSize;
    const float margin = (size - kEmblemSize * s) / 2 / s;
    for (const auto& shape : logo["shapes"])
        if (Bottom(shape) >= kEmblemY) shapes.push_back(Transformed(shape, s, margin - kEmblemX, margin - kEmblemY));
    return Paint({{"size", {size, size}}, {"shapes", shapes}}, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("Usage: tarn-webicons <logo .sprite.json> <output folder>\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "tarn-webicons: usage: tarn-webicons <logo .sprite.json> <output folder>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    json logo = json::parse(in, nullptr, false);
    if (!in || logo.is_discarded() || !logo.contains("shapes") || !logo.contains("size")) {
        std::fprintf(stderr, "tarn-webicons: %s is not a sprite description\n", argv[1]);
        return 1;
    }
    fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    // At the logo's own size: the loading screen shows it 320 wide, and every byte of it is
    // downloaded before the bar can start.
    bool ok = Paint(logo, out / "title.png");
    ok = Icon(logo, 192, 0.96f, nullptr, out / "icon-192.png") && ok;
    ok = Icon(logo, 512, 0.96f, nullptr, out / "icon-512.png") && ok;
    // Launchers may cut a maskable icon to a circle of 80% of its width.
    ok = Icon(logo, 512, 0.72f, kPageColour, out / "icon-maskable-512.png") && ok;
    ok = Icon(logo, 180, 0.86f, kPageColour, out / "apple-touch-icon.png") && ok;
    ok = Icon(logo, 32, 1.0f, nullptr, out / "favicon.png") && ok;
    return ok ? 0 : 1;
}
