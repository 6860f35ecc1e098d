/*
 * Builds JSON Schemas for the engine's data: single values such as colours, templates, scenes and
 * the address catalogue. TemplateSchema does the main work, joining the value schemas with one
 * field schema per registered component type, so a component must be registered before the call to
 * appear. SceneSchema reuses that result under a different top level, and SchemaDocument adds the
 * dialect and title to a schema passed to it.
 */
#include "tarn/engine/content/JsonSchema.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

namespace detail {
nlohmann::json NullOr(nlohmann::json schema) { return {{"anyOf", {{{"type", "null"}}, std::move(schema)}}}; }
}  // namespace detail

// The pattern takes six or eight hex digits, so "#ff8800" and "#ff8800cc" match but the short
// "#f80" does not.
nlohmann::json FieldCodec<Color>::Schema() {
    return {{"anyOf",
             {{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}},
              {{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}}},
            {"description", "[r, g, b], [r, g, b, a] in 0..1, \"#rrggbb\" or \"#rrggbbaa\""}};
}
nlohmann::json FieldCodec<Quaternion>::Schema() {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3},
            {"description", "Euler angles in degrees [x, y, z]"}};
}
nlohmann::json FieldCodec<Rect>::Schema() {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 4}, {"maxItems", 4},
            {"description", "[x, y, width, height]"}};
}

nlohmann::json TemplateSchema() {
    using J = nlohmann::json;
    const J vector3 = SchemaOf<Vector3>();
    // `required` tests only that a key is present, so next to `template` even an empty `children`
    // array is refused.
    J object = {
        {"type", "object"},
        {"properties",
         {{"name", {{"type", "string"}}},
          {"active", {{"type", "boolean"}}},
          {"position", vector3},
          {"rotation", SchemaOf<Quaternion>()},
          {"scale", vector3},
          {"tag", {{"type", "string"}}},
          {"layer", SchemaOf<int>()},
          {"template", {{"type", "string"}, {"minLength", 1}, {"description", "the address of a template placed here"}}},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
          {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
        {"additionalProperties", false},
        // A placed template may override its root's own values, not its parts.
        {"if", {{"required", {"template"}}}},
        {"then", {{"not", {{"anyOf", {{{"required", {"components"}}}, {{"required", {"children"}}}}}}}}}};

    auto& registry = ComponentRegistry::Instance();
    J names = J::array();
    J byType = J::array();
    for (const std::string& name : registry.Names()) {
        const auto* entry = registry.Find(name);
        names.push_back(name);
        J fields = entry->schema();
        fields["type"] = {"object", "null"};  // null: no fields given
        // A pair constrains `fields` only when `type` equals its name; for other types the `if`
        // fails and the pair passes.
        byType.push_back({{"if", {{"properties", {{"type", {{"const", name}}}}}}},
                          {"then", {{"properties", {{"fields", fields}}}}}});
    }
    // `fields` is listed with an empty schema because `additionalProperties` does not look inside
    // `allOf`; without the entry every component with fields would be refused.
    J component = {{"type", "object"},
                   {"required", {"type"}},
                   {"properties", {{"type", {{"enum", names}}}, {"fields", J::object()}, {"enabled", {{"type", "boolean"}}}}},
                   {"additionalProperties", false},
                   {"allOf", byType}};
    // The `$ref` paths start at the document root, so `$defs` must stay at the top level.
    return {{"$defs", {{"object", object}, {"component", component}}}, {"$ref", "#/$defs/object"}};
}

nlohmann::json SceneSchema() {
    nlohmann::json schema = TemplateSchema();
    // Left in place, the reference would also apply the object schema to the scene itself, which
    // refuses `roots` as an unknown key.
    schema.erase("$ref");
    schema["type"] = "object";
    schema["properties"] = {{"roots", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}};
    schema["additionalProperties"] = false;
    return schema;
}

nlohmann::json CatalogueSchema() {
    return {{"type", "object"},
            {"additionalProperties", {{"type", "string"}, {"minLength", 1}}},
            {"description", "addresses and the files below the content folder they name"}};
}

nlohmann::json SchemaDocument(nlohmann::json schema, const std::string& title) {
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = title;
    return schema;
}

}  // namespace Engine
