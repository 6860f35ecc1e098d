#pragma once
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/JsonSchema.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/GameObject.h"

namespace Engine {

// Component types by name, so that templates and scenes can create them and set their fields.
// Each module registers its types once from its registration function
// (Engine::RegisterRenderComponents(), ...); registering again is harmless.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        bool hasFields;
        // Adds a new component of this type to `go`.
        Component* (*add)(GameObject& go);
        // Applies a JSON object of field values to a component of this type (see JsonRecord.h).
        bool (*read)(Component& c, const nlohmann::json& fields, JsonReadContext& ctx);
        // The fields of a component of this type as a JSON object ({} without fields).
        nlohmann::json (*write)(const Component& c, const JsonWriteContext& ctx);
        // The JSON Schema of the fields object (JsonSchema.h).
        nlohmann::json (*schema)();
    };

    static ComponentRegistry& Instance();

    template <class T>
    void Register(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        static_assert(std::is_default_constructible_v<T>, "a registered component needs a public default constructor");
        Add(Entry{std::string(name), std::type_index(typeid(T)), HasFields<T>, &AddOf<T>, &ReadOf<T>, &WriteOf<T>,
                    &SchemaFor<T>});
    }

    const Entry* Find(std::string_view name) const;
    const Entry* Find(std::type_index type) const;
    const Entry* FindFor(const Component& c) const { return Find(std::type_index(typeid(c))); }
    std::vector<std::string> Names() const;

    // Adds a component by type name and applies `fields` (an object; null for none). On failure
    // nothing is added and `error` says why.
    Component* Create(GameObject& go, std::string_view typeName, const nlohmann::json& fields, std::string& error,
                      const JsonReadOptions& options = {true});
    // Applies field values to an existing registered component.
    bool ApplyFields(Component& c, const nlohmann::json& fields, std::string& error, const JsonReadOptions& options = {});
    // The fields of a registered component (null when its type is not registered).
    nlohmann::json FieldsToJson(const Component& c, const JsonWriteContext& ctx = {}) const;

private:
    ComponentRegistry() = default;
    void Add(Entry entry);

    template <class T>
    static Component* AddOf(GameObject& go) { return go.AddComponent<T>(); }
    template <class T>
    static bool ReadOf(Component& c, const nlohmann::json& fields, JsonReadContext& ctx) {
        if (fields.is_null()) return true;
        if constexpr (HasFields<T>) {
            return detail::ReadRecord(static_cast<T&>(c), fields, ctx);
        } else {
            if (!fields.is_object()) return ctx.Fail("expected an object");
            if (ctx.options.rejectUnknownFields && !fields.empty()) {
                ctx.PushKey(fields.begin().key());
                return ctx.Fail("unknown field (this component has no fields)");
            }
            return true;
        }
    }
    template <class T>
    static nlohmann::json SchemaFor() {
        if constexpr (HasFields<T>) return SchemaOf<T>();
        else return {{"type", "object"}, {"maxProperties", 0}};
    }
    template <class T>
    static nlohmann::json WriteOf(const Component& c, const JsonWriteContext& ctx) {
        if constexpr (HasFields<T>) return WriteValue(static_cast<const T&>(c), ctx);
        else return nlohmann::json::object();
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> byName_;
    std::map<std::type_index, const Entry*> byType_;
};

}  // namespace Engine
