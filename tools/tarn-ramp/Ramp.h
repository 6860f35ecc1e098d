#pragma once
#include <string>
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/render/Image.h"

// Ramp textures: a strip of colour blended between stops, for materials that look a colour up by
// a coordinate (toon shading, gradients, heat maps). The input format is in docs/ramp.md.
namespace TarnRamp {

struct ColorStop {
    float position = 0;  // 0 to 1 along the ramp
    Engine::Color color{1, 1, 1, 1};

    template <class V>
    void VisitFields(V& v) {
        v("position", position);
        v("color", color);
    }
};

struct RampSpec {
    int width = 256;
    int height = 4;
    std::string direction = "horizontal";  // or "vertical"
    std::string interpolation = "linear";  // or "step"
    std::vector<ColorStop> stops;

    template <class V>
    void VisitFields(V& v) {
        v("width", width);
        v("height", height);
        v("direction", direction);
        v("interpolation", interpolation);
        v("stops", stops);
    }
};

// Reads and checks a ramp file; false with a message naming the file and the field.
bool ReadSpec(const std::string& file, RampSpec& out, std::string& error);
// Checks a ramp read some other way; false with a message naming the field.
bool Validate(const RampSpec& spec, std::string& error);

// The colour at t (0 to 1) along the ramp.
Engine::Color Sample(const RampSpec& spec, float t);
// The texture: pixel i along the ramp takes the colour at its centre, (i + 0.5) / length.
Engine::Image Render(const RampSpec& spec);

}  // namespace TarnRamp
