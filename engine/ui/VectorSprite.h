#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/render/Image.h"

namespace Engine {

class Sprite;

// Sprites drawn from a description of shapes (the UI's panels, buttons, bars and the item
// icons), so that no picture files have to be made or fetched. A description is a JSON object:
//
//   {"size": [w, h], "border": [l, b, r, t], "pixelsPerUnit": 100,
//    "shapes": [ {"type": "roundedRect", "rect": [x, y, w, h], "radius": r, ...},
//                {"type": "ellipse", "rect": [x, y, w, h], ...},
//                {"type": "polygon", "points": [[x, y], ...], ...},
//                {"type": "text", "text": "$", "size": px, "center": [x, y], ...} ]}
//
// Pixels count from the bottom-left corner. Each shape takes "fill" (a colour: "#rrggbb",
// "#rrggbbaa" or a name) or "gradient": {"top": colour, "bottom": colour}, and optionally a
// "stroke" colour with "strokeWidth" (drawn inside the edge) and an "opacity". Shapes are painted
// in order with smooth edges. "border" marks the nine-slice edges for sliced images.
class VectorSprite {
public:
    // Paints a description; false with `error` naming the bad part.
    static bool Paint(const nlohmann::json& doc, Image& out, std::string& error);
    static std::shared_ptr<Sprite> FromJson(const nlohmann::json& doc, const std::string& name, std::string& error);
    static std::shared_ptr<Sprite> LoadFile(const std::string& path, std::string& error);
    // The JSON Schema of a description (docs/content.md), for editors and the content check.
    static nlohmann::json DescriptionSchema();
};

}  // namespace Engine
