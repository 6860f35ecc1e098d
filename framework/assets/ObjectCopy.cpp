/*
 * Copies an object tree by way of JSON: Describe walks the source depth first and writes a node
 * per object, then CopyObject parses the result as a template and instantiates it under the
 * parent. Parsing and instantiating can each fail, and both report through the same error string.
 * The source is only read.
 */
#include "tarn/framework/assets/ObjectCopy.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"

namespace QV::detail {

namespace {

nlohmann::json Describe(const Engine::GameObject& go, const Engine::JsonWriteContext& ctx) {
    using json = nlohmann::json;
    const Engine::Transform* t = go.transform();
    json node = json::object();
    node["name"] = go.Name();
    node["active"] = go.activeSelf();
    node["position"] = Engine::WriteValue<json>(t->localPosition(), ctx);
    node["rotation"] = Engine::WriteValue<json>(t->localRotation(), ctx);
    node["scale"] = Engine::WriteValue<json>(t->localScale(), ctx);
    node["tag"] = go.tag();
    node["layer"] = go.layer();
    json components = json::array();
    auto& registry = Engine::ComponentRegistry::Instance();
    for (const auto& c : go.Components()) {
        // Position, rotation and scale are already in the node itself, so the transform is not
        // written again as a component.
        if (dynamic_cast<const Engine::Transform*>(c.get())) continue;
        // Components that are no longer alive are dropped without the warning that unregistered
        // types get.
        if (!c->IsAlive()) continue;
        const auto* entry = registry.FindFor(*c);
        if (!entry) {
            Engine::Log::WarningF("{}: a component of an unregistered type cannot be copied and is left out", go.Name());
            continue;
        }
        components.push_back(json{{"type", entry->name}, {"enabled", c->enabled()}, {"fields", entry->write(*c, ctx)}});
    }
    node["components"] = std::move(components);
    json children = json::array();
    for (int i = 0; i < t->childCount(); ++i) children.push_back(Describe(*t->GetChild(i)->gameObject(), ctx));
    node["children"] = std::move(children);
    return node;
}

}  // namespace

Engine::GameObject* CopyObject(const Engine::GameObject& source, Engine::Transform* parent, std::string& error) {
    Engine::JsonWriteContext ctx;
    // The root stays the top of the copied tree through the whole recursion, so references in a
    // child are written against the same root as those in its parent.
    ctx.root = source.transform();
    auto copyOf = Engine::Template::Parse(Describe(source, ctx), "copy of " + source.Name(), error);
    if (!copyOf) return nullptr;
    Engine::GameObject* out = nullptr;
    if (!Engine::TryInstantiate(*copyOf, parent, out, error)) return nullptr;
    return out;
}

}  // namespace QV::detail
