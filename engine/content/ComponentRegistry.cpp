/*
 * Keeps a process-wide table of component types, found by name or by C++ type. Add fills both maps
 * under the mutex; Create, ApplyFields and FieldsToJson look up an entry and call its function
 * pointers, which know the concrete type. The lock covers the lookup and not those calls.
 */
#include "tarn/engine/content/ComponentRegistry.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(Entry entry) {
    std::lock_guard lock(mutex_);
    auto it = byName_.find(entry.name);
    if (it != byName_.end()) {
        // Registering the same name and type again is silently ignored; a different type under a
        // taken name is logged.
        if (it->second->type != entry.type)
            Log::ErrorF("Component type name \"{}\" is already registered for another type; the first one stays",
                        entry.name);
        return;
    }
    auto owned = std::make_unique<Entry>(std::move(entry));
    // Must come before the next line, which moves owned away. The map can keep the raw pointer
    // because the Entry stays at its place on the heap.
    byType_.emplace(owned->type, owned.get());  // a type registered under two names keeps its first
    byName_.emplace(owned->name, std::move(owned));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    // The result stays valid after the lock is released, as the registry has no way to remove
    // entries.
    std::lock_guard lock(mutex_);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) const {
    std::lock_guard lock(mutex_);
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (auto& [name, entry] : byName_) names.push_back(name);
    return names;
}

Component* ComponentRegistry::Create(GameObject& go, std::string_view typeName, const nlohmann::json& fields,
                                     std::string& error, const JsonReadOptions& options) {
    const Entry* entry = Find(typeName);
    if (!entry) {
        error = "unknown component type \"" + std::string(typeName) + "\"";
        return nullptr;
    }
    // The component wakes only after its fields are set.
    Runtime::ConstructionScope scope;
    Component* c = entry->add(go);
    JsonReadContext ctx(options);
    if (!entry->read(*c, fields, ctx)) {
        error = std::move(ctx.error);
        // Takes the new component off again, so bad fields leave no half-set component behind.
        DestroyImmediate(c);
        return nullptr;
    }
    return c;
}

bool ComponentRegistry::ApplyFields(Component& c, const nlohmann::json& fields, std::string& error,
                                    const JsonReadOptions& options) {
    // Looks up the object's dynamic type, so a derived component needs its own registration.
    const Entry* entry = FindFor(c);
    if (!entry) {
        error = "the component's type is not registered";
        return false;
    }
    JsonReadContext ctx(options);
    // Unlike in Create, a failed read does not destroy the component.
    if (!entry->read(c, fields, ctx)) {
        error = std::move(ctx.error);
        return false;
    }
    return true;
}

nlohmann::json ComponentRegistry::FieldsToJson(const Component& c, const JsonWriteContext& ctx) const {
    const Entry* entry = FindFor(c);
    // An unregistered type gives null, while a registered one without fields gives {}, so callers
    // can tell them apart.
    return entry ? entry->write(c, ctx) : nlohmann::json();
}

}  // namespace Engine
