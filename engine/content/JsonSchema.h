#pragma once
// JSON Schemas (draft 2020-12) of the data files, made from the same field visitors and value
// types that read them (JsonRecord.h), so that an editor can check a file before the game reads
// it. A record allows only its own fields (the game reads data files strictly) and requires none
// (a missing key keeps the default). A FieldCodec may give `static nlohmann::json Schema()`; one
// that does not accepts any value here.
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "tarn/engine/content/JsonRecord.h"

namespace Engine {

template <class T>
nlohmann::json SchemaOf();

// The object tree of templates and scenes ({"roots": [...]}), with the fields of every component
// type registered so far; the catalogue (address -> file).
nlohmann::json TemplateSchema();
nlohmann::json SceneSchema();
nlohmann::json CatalogueSchema();
// `schema` as a document of its own, with its "$schema" and "title".
nlohmann::json SchemaDocument(nlohmann::json schema, const std::string& title);

namespace detail {

template <class T>
concept HasCodecSchema = requires { { FieldCodec<T>::Schema() } -> std::convertible_to<nlohmann::json>; };

nlohmann::json NullOr(nlohmann::json schema);

template <class I>
nlohmann::json IntegerSchema() {
    return {{"type", "integer"},
            {"minimum", static_cast<std::int64_t>(std::numeric_limits<I>::min())},
            {"maximum", std::numeric_limits<I>::max()}};
}

template <class T>
nlohmann::json RecordSchema(T& record) {
    nlohmann::json properties = nlohmann::json::object();
    auto visitor = [&](const char* name, auto& field) {
        properties[name] = SchemaOf<std::remove_cvref_t<decltype(field)>>();
    };
    record.VisitFields(visitor);
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

}  // namespace detail

template <class T>
nlohmann::json SchemaOf() {
    using namespace detail;
    using J = nlohmann::json;
    if constexpr (HasCodecSchema<T>) {
        return FieldCodec<T>::Schema();
    } else if constexpr (HasFieldCodec<T>) {
        return J::object();
    } else if constexpr (std::is_same_v<T, bool>) {
        return {{"type", "boolean"}};
    } else if constexpr (std::is_enum_v<T>) {
        return IntegerSchema<std::underlying_type_t<T>>();
    } else if constexpr (std::is_integral_v<T>) {
        return IntegerSchema<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        return {{"type", "number"}};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {{"type", "string"}};
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        return J::object();
    } else if constexpr (IsGlmVec<T>::value) {
        constexpr int n = IsGlmVec<T>::size;
        J item = std::is_integral_v<typename IsGlmVec<T>::Elem> ? J{{"type", "integer"}} : J{{"type", "number"}};
        return {{"type", "array"}, {"items", item}, {"minItems", n}, {"maxItems", n}};
    } else if constexpr (IsVector<T>::value) {
        return {{"type", "array"}, {"items", SchemaOf<typename T::value_type>()}};
    } else if constexpr (IsStringMap<T>::value) {
        return {{"type", "object"}, {"additionalProperties", SchemaOf<typename T::mapped_type>()}};
    } else if constexpr (IsOptional<T>::value) {
        return NullOr(SchemaOf<typename T::value_type>());
    } else if constexpr (IsSharedPtr<T>::value) {
        return {{"type", {"string", "null"}}, {"description", "an asset address"}};
    } else if constexpr (IsRef<T>::value) {
        return {{"type", {"string", "null"}}, {"description", "the path of an object of the same template"}};
    } else if constexpr (HasFields<T>) {
        static_assert(std::is_default_constructible_v<T>, "a record needs a default constructor for its schema");
        auto record = std::make_unique<T>();
        return RecordSchema(*record);
    } else {
        static_assert(kAlwaysFalse<T>, "this field type has no schema; give it VisitFields or a FieldCodec");
        return J();
    }
}

}  // namespace Engine
