/*
 * Turns raw input events into JSON objects and back, with the "t" member telling which kind of
 * event an object holds. Writing tests the variant's alternatives in turn. Reading checks the
 * members that kind needs, builds the event in a local and assigns it to the output as the last
 * step, so a refused event leaves the output as it was. Both directions rely on the same key name
 * tables, through KeyCodeName and KeyCodeFromName. The functions keep no state between calls.
 */
#include "tarn/engine/input/InputEventJson.h"

#include <cmath>

namespace Engine {

namespace {
const char* PointerKindName(PointerEventType t) {
    switch (t) {
    case PointerEventType::Down: return "down";
    case PointerEventType::Move: return "move";
    case PointerEventType::Up: return "up";
    case PointerEventType::Cancel: return "cancel";
    }
    // Reached only by a value outside the four enumerators; the result is still a kind that
    // InputEventFromJson accepts.
    return "move";
}
nlohmann::json Vec(Vector2 v) { return nlohmann::json::array({v.x, v.y}); }
}  // namespace

bool ReadVector2(const nlohmann::json& j, Vector2& out) {
    // Integers count as numbers here, so [3, 4.5] gives (3, 4.5), while a third element or a
    // string is refused. `out` is written only after both values have passed.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    double x = j[0].get<double>(), y = j[1].get<double>();
    // Beyond float's range the conversion is undefined; no screen is that large anyway.
    constexpr double kLimit = 1e9;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLimit || std::fabs(y) > kLimit) return false;
    out = Vector2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

nlohmann::json InputEventToJson(const InputEvent& event) {
    using nlohmann::json;
    if (auto* p = std::get_if<PointerEvent>(&event)) {
        return json{{"t", "pointer"}, {"k", PointerKindName(p->type)},
                    {"src", p->source == PointerSource::Mouse ? "mouse" : "touch"}, {"id", p->pointerId}, {"p", Vec(p->position)}};
    }
    if (auto* k = std::get_if<KeyEvent>(&event)) {
        return json{{"t", "key"}, {"down", k->down}, {"key", std::string(KeyCodeName(k->key))}, {"repeat", k->repeat}};
    }
    if (auto* t = std::get_if<TextEvent>(&event)) return json{{"t", "text"}, {"s", t->text}};
    if (auto* w = std::get_if<WheelEvent>(&event)) return json{{"t", "wheel"}, {"d", Vec(w->delta)}};
    // std::get throws std::bad_variant_access for any other alternative, so a new kind of
    // InputEvent needs its own branch above this line.
    const auto& f = std::get<FocusEvent>(event);
    return json{{"t", "focus"}, {"on", f.focused}};
}

bool InputEventFromJson(const nlohmann::json& j, InputEvent& out, std::string& error) {
    if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) {
        error = "an event needs a \"t\" type";
        return false;
    }
    const std::string type = j["t"].get<std::string>();
    if (type == "pointer") {
        PointerEvent p;
        // value() gives "" when the member is absent, which then fails as an unknown kind, but it
        // throws a JSON exception when the member holds something other than a string. Callers
        // have to catch that, as InputReplay::Parse does.
        std::string kind = j.value("k", std::string());
        if (kind == "down") p.type = PointerEventType::Down;
        else if (kind == "move") p.type = PointerEventType::Move;
        else if (kind == "up") p.type = PointerEventType::Up;
        else if (kind == "cancel") p.type = PointerEventType::Cancel;
        else { error = "unknown pointer kind \"" + kind + "\""; return false; }
        std::string src = j.value("src", std::string());
        if (src == "mouse") p.source = PointerSource::Mouse;
        else if (src == "touch") p.source = PointerSource::Touch;
        else { error = "unknown pointer source \"" + src + "\""; return false; }
        if (!j.contains("id") || !j["id"].is_number_integer()) { error = "a pointer event needs an integer \"id\""; return false; }
        p.pointerId = j["id"].get<std::int64_t>();
        if (!j.contains("p") || !ReadVector2(j["p"], p.position)) { error = "a pointer event needs \"p\": [x, y]"; return false; }
        out = p;
        return true;
    }
    if (type == "key") {
        KeyEvent k;
        if (!j.contains("down") || !j["down"].is_boolean()) { error = "a key event needs \"down\""; return false; }
        k.down = j["down"].get<bool>();
        std::string name = j.value("key", std::string());
        k.key = KeyCodeFromName(name);
        // KeyCodeFromName answers None for an unknown name and for "None" itself, so both are
        // refused here.
        if (k.key == KeyCode::None) { error = "unknown key \"" + name + "\""; return false; }
        // Optional, unlike "down": an absent "repeat" reads as false.
        k.repeat = j.value("repeat", false);
        out = k;
        return true;
    }
    if (type == "text") {
        if (!j.contains("s") || !j["s"].is_string()) { error = "a text event needs \"s\""; return false; }
        out = TextEvent{j["s"].get<std::string>()};
        return true;
    }
    if (type == "wheel") {
        WheelEvent w;
        if (!j.contains("d") || !ReadVector2(j["d"], w.delta)) { error = "a wheel event needs \"d\": [x, y]"; return false; }
        out = w;
        return true;
    }
    if (type == "focus") {
        if (!j.contains("on") || !j["on"].is_boolean()) { error = "a focus event needs \"on\""; return false; }
        out = FocusEvent{j["on"].get<bool>()};
        return true;
    }
    error = "unknown event type \"" + type + "\"";
    return false;
}

}  // namespace Engine
