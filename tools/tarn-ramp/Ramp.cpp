/*
 * Reads a ramp description, checks it and paints it as an image. ReadSpec parses strictly and then
 * calls Validate, whose rules the other two lean on: Sample needs the stops in rising order, and
 * Render takes width and height as they stand. Render asks Sample for one colour per pixel along
 * the ramp and repeats it across the strip.
 */
#include "tarn/tools/tarn-ramp/Ramp.h"

#include <fmt/format.h>

#include <algorithm>

#include "tarn/engine/content/JsonRecord.h"

namespace TarnRamp {

namespace {
constexpr int kMaxSide = 4096;
}

bool Validate(const RampSpec& spec, std::string& error) {
    if (spec.width < 1 || spec.width > kMaxSide || spec.height < 1 || spec.height > kMaxSide) {
        error = fmt::format("width and height must be from 1 to {}, not {}x{}", kMaxSide, spec.width, spec.height);
        return false;
    }
    if (spec.direction != "horizontal" && spec.direction != "vertical") {
        error = "direction: \"" + spec.direction + "\" is not \"horizontal\" or \"vertical\"";
        return false;
    }
    if (spec.interpolation != "linear" && spec.interpolation != "step") {
        error = "interpolation: \"" + spec.interpolation + "\" is not \"linear\" or \"step\"";
        return false;
    }
    if (spec.stops.empty()) {
        error = "stops: at least one colour stop is needed";
        return false;
    }
    for (std::size_t i = 0; i < spec.stops.size(); ++i) {
        const ColorStop& s = spec.stops[i];
        // Written as a negated range so that NaN, which fails every comparison, is refused too;
        // the colour test below does the same.
        if (!(s.position >= 0 && s.position <= 1)) {
            error = fmt::format("stops[{}].position must be from 0 to 1, not {}", i, s.position);
            return false;
        }
        // Written in order, so that the file reads as the ramp looks; equal positions make a hard edge.
        if (i > 0 && s.position < spec.stops[i - 1].position) {
            // Positions 0, 0.7, 0.5 are refused at index 2. Sample walks the stops forward and
            // would pick wrong neighbours if they were out of order.
            error = fmt::format("stops[{}].position {} comes before the stop ahead of it ({})", i, s.position, spec.stops[i - 1].position);
            return false;
        }
        for (float c : {s.color.r, s.color.g, s.color.b, s.color.a}) {
            if (!(c >= 0 && c <= 1)) {
                error = fmt::format("stops[{}].color: components must be from 0 to 1", i);
                return false;
            }
        }
    }
    return true;
}

bool ReadSpec(const std::string& file, RampSpec& out, std::string& error) {
    nlohmann::json doc;
    if (!Engine::ReadJsonFile(file, doc, error)) return false;
    // Filled and checked apart from `out`, so the caller's spec is unchanged on failure.
    RampSpec spec;
    Engine::JsonReadOptions strict;
    strict.rejectUnknownFields = true;  // a misspelt key would silently keep its default
    // Validate runs only when the fields were read, so `error` holds the message of whichever step
    // failed, and the file name is put in front once.
    if (!Engine::FromJson(spec, doc, error, strict) || !Validate(spec, error)) {
        error = file + ": " + error;
        return false;
    }
    out = std::move(spec);
    return true;
}

Engine::Color Sample(const RampSpec& spec, float t) {
    const auto& stops = spec.stops;
    if (stops.empty()) return {};
    // Outside the stops the end colours hold. Past these two tests t lies before the last stop, so
    // the search below ends early enough for stops[i + 1] to exist.
    if (t <= stops.front().position) return stops.front().color;
    if (t >= stops.back().position) return stops.back().color;
    // The last stop at or before t, so that of two stops at one position the later one rules after it.
    std::size_t i = 0;
    while (i + 1 < stops.size() && stops[i + 1].position <= t) ++i;
    const ColorStop& a = stops[i];
    const ColorStop& b = stops[i + 1];
    // In step mode a colour holds until the next stop is reached.
    if (spec.interpolation == "step" || b.position <= a.position) return a.color;
    // The share of the way from a to b: with stops at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25,
    // a quarter of b's colour.
    const float u = (t - a.position) / (b.position - a.position);
    return {a.color.r + (b.color.r - a.color.r) * u, a.color.g + (b.color.g - a.color.g) * u,
            a.color.b + (b.color.b - a.color.b) * u, a.color.a + (b.color.a - a.color.a) * u};
}

Engine::Image Render(const RampSpec& spec) {
    Engine::Image image(spec.width, spec.height);
    const bool vertical = spec.direction == "vertical";
    const int length = vertical ? spec.height : spec.width;
    for (int i = 0; i < length; ++i) {
        // A length of 4 samples at 0.125, 0.375, 0.625 and 0.875, so the ends 0 and 1 are never
        // hit exactly.
        const Engine::Color32 c = Engine::Color32::From(Sample(spec, (static_cast<float>(i) + 0.5f) / static_cast<float>(length)));
        // Vertical ramps start at the bottom row: texture coordinate v = 0.
        if (vertical)
            for (int x = 0; x < spec.width; ++x) image.Set(x, i, c);
        else
            for (int y = 0; y < spec.height; ++y) image.Set(i, y, c);
    }
    return image;
}

}  // namespace TarnRamp
