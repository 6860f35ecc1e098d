/*
 * Parses JSON into a tree of checked nodes and builds live objects from that tree. Parsing looks
 * up component types and loads placed templates, so an unknown name fails before an object is
 * made. Building walks the nodes, applies the stored fields and collects object references, which
 * are resolved once the template's whole tree exists. A placed template goes through the same
 * steps with links of its own, before the placing node's overrides are applied. InstantiateAt
 * wraps the build in a construction scope and removes a failed copy.
 */
#include "tarn/engine/content/Template.h"

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {

// At("children[0]", "name") gives "children[0].name"; with the empty path of a template's root it
// gives just "name", without a leading dot.
std::string At(const std::string& path, std::string_view key) {
    std::string out = path;
    if (!out.empty()) out += '.';
    out += key;
    return out;
}

std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

bool Fail(std::string& error, const std::string& path, std::string_view message) {
    error = path.empty() ? std::string(message) : path + ": " + std::string(message);
    return false;
}

// Reads one value of a node with the record reader, so that node values and component fields
// accept and reject the same forms.
template <class T>
bool ReadNodeValue(T& out, const nlohmann::json& j, const std::string& path, std::string& error) {
    // No ObjectLinks is passed, since a node's own values (name, placement, tag and so on) are not
    // object references.
    JsonReadContext ctx(JsonReadOptions{true}, nullptr, path);
    if (ReadValue(out, j, ctx)) return true;
    error = std::move(ctx.error);
    return false;
}

// J is a const document (its fields are copied) or one given up by its owner (they are moved).
template <class J>
bool ParseComponent(J& j, TemplateComponent& out, const std::string& path, std::string& error) {
    if (!j.is_object()) return Fail(error, path, "expected an object {\"type\": ..., \"fields\": {...}}");
    // Keys are checked before "type" is, so a misspelt "type" is reported as an unknown key rather
    // than as a missing type.
    for (auto& [key, value] : j.items()) {
        if (key != "type" && key != "fields" && key != "enabled") return Fail(error, At(path, key), "unknown key");
    }
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) return Fail(error, At(path, "type"), "expected a component type name");
    const std::string& typeName = type->template get_ref<const std::string&>();
    // Looked up while parsing, so a component type must be registered before the files that use it
    // are parsed. The node keeps the pointer for later builds, so the registry entry must outlive
    // it.
    out.type = ComponentRegistry::Instance().Find(typeName);
    if (!out.type) return Fail(error, path, "unknown component type \"" + typeName + "\"");
    out.fieldsPath = At(path, "fields");
    // A null "fields" counts as a missing one: out.fields stays a null value, and BuildNode still
    // hands that to the type's reader.
    if (auto fields = j.find("fields"); fields != j.end() && !fields->is_null()) {
        if (!fields->is_object()) return Fail(error, out.fieldsPath, "expected an object");
        if constexpr (std::is_const_v<J>) out.fields = *fields;
        else out.fields = std::move(*fields);
    }
    // Left empty when the key is absent, so that BuildNode can tell "not said" from an explicit
    // value.
    if (auto enabled = j.find("enabled"); enabled != j.end()) {
        bool value = true;
        if (!ReadNodeValue(value, *enabled, At(path, "enabled"), error)) return false;
        out.enabled = value;
    }
    return true;
}

template <class J>
bool ParseNodeOf(J& j, TemplateNode& node, const std::string& path, std::string& error) {
    if (!j.is_object()) return Fail(error, path, "expected an object (an object description)");
    node.path = path;
    // Found before the loop because the check on "components" and "children" needs it: json
    // iterates object keys in sorted order, so both come up before "template" does.
    auto placed = j.find("template");
    bool placing = placed != j.end();
    for (auto& [key, value] : j.items()) {
        std::string at = At(path, key);
        // The flags are set on ordinary nodes too, but BuildNode consults them only for a node
        // that places a template.
        auto& o = node.overrides;
        if (key == "name") {
            if (!ReadNodeValue(node.name, value, at, error)) return false;
            o.name = true;
        } else if (key == "active") {
            if (!ReadNodeValue(node.active, value, at, error)) return false;
            o.active = true;
        } else if (key == "position") {
            if (!ReadNodeValue(node.position, value, at, error)) return false;
            o.position = true;
        } else if (key == "rotation") {
            if (!ReadNodeValue(node.rotation, value, at, error)) return false;
            o.rotation = true;
        } else if (key == "scale") {
            if (!ReadNodeValue(node.scale, value, at, error)) return false;
            o.scale = true;
        } else if (key == "tag") {
            if (!ReadNodeValue(node.tag, value, at, error)) return false;
            o.tag = true;
        } else if (key == "layer") {
            if (!ReadNodeValue(node.layer, value, at, error)) return false;
            o.layer = true;
        } else if (key == "template") {
            // read below
        } else if (placing && (key == "components" || key == "children")) {
            return Fail(error, at, "not allowed beside \"template\" (only name, active, position, rotation, scale, tag and layer)");
        } else if (key == "components") {
            if (!value.is_array()) return Fail(error, at, "expected an array of components");
            node.components.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!ParseComponent(value[i], node.components[i], Index(at, i), error)) return false;
            }
        } else if (key == "children") {
            if (!value.is_array()) return Fail(error, at, "expected an array of objects");
            node.children.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                // `value` keeps the constness of J, so fields are copied or moved the same way at
                // each depth of the tree.
                if (!ParseNodeOf(value[i], node.children[i], Index(at, i), error)) return false;
            }
        } else {
            return Fail(error, at, "unknown key");
        }
    }
    // Done after the loop, so that a bad key fails before another template is loaded.
    if (placing) {
        std::string at = At(path, "template");
        if (!placed->is_string() || placed->template get_ref<const std::string&>().empty())
            return Fail(error, at, "expected the address of a template");
        node.placedAddress = placed->template get<std::string>();
        std::string why;
        // The node shares ownership of the placed template, which therefore lives at least as long
        // as this node.
        node.placed = Assets::Load<Template>(node.placedAddress, why);
        if (!node.placed) return Fail(error, at, "cannot load \"" + node.placedAddress + "\": " + why);
    }
    return true;
}

}  // namespace

bool Template::ParseNode(const nlohmann::json& j, TemplateNode& node, const std::string& path, std::string& error) {
    return ParseNodeOf(j, node, path, error);
}

bool Template::ParseNodeTakingFields(nlohmann::json& j, TemplateNode& node, const std::string& path, std::string& error) {
    return ParseNodeOf(j, node, path, error);
}

template <class J>
std::shared_ptr<Template> Template::ParseDocument(J& doc, std::string file, std::string& error) {
    auto t = std::make_shared<Template>();
    t->file_ = std::move(file);
    std::string why;
    if (!ParseNodeOf(doc, t->root_, "", why)) {
        error = t->file_ + ": " + why;
        return nullptr;
    }
    return t;
}

std::shared_ptr<Template> Template::Parse(const nlohmann::json& doc, std::string file, std::string& error) {
    return ParseDocument(doc, std::move(file), error);
}

std::shared_ptr<Template> Template::Parse(nlohmann::json&& doc, std::string file, std::string& error) {
    return ParseDocument(doc, std::move(file), error);
}

namespace detail {

std::shared_ptr<Template> ReadTemplateFile(const std::string& file, std::string& error) {
    nlohmann::json doc;
    if (!ReadJsonFile(file, doc, error)) return nullptr;
    return Template::Parse(std::move(doc), file, error);
}

// Lookup for ObjectLinks::Resolve; `root` must be the Transform that BuildTemplate passes. "", "."
// and "./" mean the root object itself, while "./Panel/Icon" is searched as "Panel/Icon" below it.
GameObject* FindBelow(void* root, std::string_view path) {
    auto* t = static_cast<Transform*>(root);
    while (path.starts_with("./")) path.remove_prefix(2);
    if (path.empty() || path == ".") return t->gameObject();
    Transform* found = t->Find(path);
    return found ? found->gameObject() : nullptr;
}

namespace {

// Each template gets its own ObjectLinks, because its paths are relative to its own root. The
// references of a placed template are thus settled here and never mix with those of the file that
// places it. `created` may be set even when this fails.
bool BuildTemplate(const Template& t, Transform* parent, GameObject*& created, std::string& error) {
    ObjectLinks links;
    if (!BuildNode(t.root(), parent, links, t.file(), created, error)) return false;
    std::string why;
    if (!links.Empty() && !links.Resolve(&FindBelow, created->transform(), why)) {
        error = t.file() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

// Callers rely on `created` being set as soon as the object exists, before the steps that can
// fail, so that they can remove a partial tree. Children are built depth first and share `links`
// with their parent, so references are left for the caller to resolve after the last node.
bool BuildNode(const TemplateNode& node, Transform* parent, ObjectLinks& links, const std::string& file,
               GameObject*& created, std::string& error) {
    if (node.placed) {
        std::string why;
        bool ok = BuildTemplate(*node.placed, parent, created, why);
        if (!ok) {
            std::string where = node.path.empty() ? std::string() : node.path + ": ";
            error = file + ": " + where + "template \"" + node.placedAddress + "\": " + why;
            return false;
        }
        // Applied once the placed template is complete, and only where the file gave a value; the
        // rest keeps what the placed root had. The outer links are resolved later still, so a path
        // in the placing file must use the overridden name.
        auto& o = node.overrides;
        Transform* t = created->transform();
        if (o.name) created->SetName(node.name);
        if (o.position) t->SetLocalPosition(node.position);
        if (o.rotation) t->SetLocalRotation(node.rotation);
        if (o.scale) t->SetLocalScale(node.scale);
        if (o.tag) created->SetTag(node.tag);
        if (o.layer) created->SetLayer(node.layer);
        if (o.active) created->SetActive(node.active);
        return true;
    }
    GameObject* go = GameObject::Create(node.name, parent);
    created = go;
    Transform* t = go->transform();
    t->SetLocalPosition(node.position);
    t->SetLocalRotation(node.rotation);
    t->SetLocalScale(node.scale);
    go->SetTag(node.tag);
    go->SetLayer(node.layer);
    if (!node.active) go->SetActive(false);
    for (const auto& comp : node.components) {
        Component* c = comp.type->add(*go);
        // Passing `links` lets the reader put object references aside, as their targets may be
        // nodes that are not built yet. fieldsPath gives the reader its place in the file for
        // errors.
        JsonReadContext ctx(JsonReadOptions{true}, &links, comp.fieldsPath);
        if (!comp.type->read(*c, comp.fields, ctx)) {
            error = file + ": " + ctx.error;
            return false;
        }
        // Runs after the fields are read. A missing "enabled" and an explicit true both leave the
        // component as it is; only false changes it.
        if (comp.enabled && !*comp.enabled) c->SetEnabled(false);
    }
    for (const auto& child : node.children) {
        // `sub` is not passed up: a failed child already hangs below `t`, so it goes when the
        // caller destroys the topmost object.
        GameObject* sub = nullptr;
        if (!BuildNode(child, t, links, file, sub, error)) return false;
    }
    return true;
}

bool InstantiateAt(const Template& t, Transform* parent, const Vector3* position, const Quaternion* rotation,
                   GameObject*& out, std::string& error) {
    // Cleared first, so the caller sees null on each failing way out, including the check of the
    // parent.
    out = nullptr;
    if (parent && !parent->IsAlive()) {
        error = t.file() + ": the parent was destroyed";
        return false;
    }
    GameObject* created = nullptr;
    bool ok;
    {
        // Holds back waking until the block ends. The build, the links and the world placement
        // must all stay inside it, or Awake could see a copy that is unfinished or in the wrong
        // place.
        Runtime::ConstructionScope scope;
        ok = BuildTemplate(t, parent, created, error);
        if (ok) {
            // Sets the world placement after the parent is in place, replacing the local one from
            // the template's root. A null pointer keeps the template's value.
            if (position) created->transform()->SetPosition(*position);
            if (rotation) created->transform()->SetRotation(*rotation);
        } else if (created) {
            // Nothing has woken yet, so the half-built copy goes without running any hook.
            DestroyImmediate(created);
        }
    }
    if (ok) out = created;
    return ok;
}

}  // namespace detail

// Leaves reporting to the caller: the error is returned and nothing is logged here, unlike in the
// Instantiate forms below.
bool TryInstantiate(const Template& t, Transform* parent, GameObject*& out, std::string& error) {
    return detail::InstantiateAt(t, parent, nullptr, nullptr, out, error);
}

GameObject* Instantiate(const Template& t, Transform* parent) {
    GameObject* out = nullptr;
    std::string error;
    if (!detail::InstantiateAt(t, parent, nullptr, nullptr, out, error)) Log::ErrorF("Instantiate failed: {}", error);
    return out;
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    GameObject* out = nullptr;
    std::string error;
    if (!detail::InstantiateAt(t, parent, &position, &rotation, out, error))
        Log::ErrorF("Instantiate failed: {}", error);
    return out;
}

// An empty pointer is caught here because the forms above take a reference and would need a
// template to name in their errors.
GameObject* Instantiate(const std::shared_ptr<const Template>& t, Transform* parent) {
    if (!t) {
        Log::Error("Instantiate: the template is missing (null)");
        return nullptr;
    }
    return Instantiate(*t, parent);
}

}  // namespace Engine
