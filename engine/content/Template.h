#pragma once
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

class Template;

struct TemplateComponent {
    const ComponentRegistry::Entry* type = nullptr;
    nlohmann::json fields;          // as written; applied at each instantiation
    std::optional<bool> enabled;
    std::string fieldsPath;         // JSON path of "fields", for errors
};

// One object of a template or scene file, already checked: every key known, every component type
// registered, every placed template loaded.
struct TemplateNode {
    std::string name = "GameObject";
    bool active = true;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    std::string tag = "Untagged";
    int layer = 0;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;

    // A node that places another template; the flags say which of the values above override the
    // placed template's root.
    std::shared_ptr<const Template> placed;
    std::string placedAddress;
    struct Overrides {
        bool name = false, active = false, position = false, rotation = false, scale = false, tag = false, layer = false;
    } overrides;

    std::string path;  // JSON path of the node in its file ("" for a template's root)
};

// A template: a tree of objects read from a JSON file once and instantiated any number
// of times. A node is
//   {"name", "active", "position", "rotation" (Euler degrees), "scale", "tag", "layer",
//    "components": [{"type": "TypeName", "enabled": bool, "fields": {...}}], "children": [nodes]}
// or {"template": "<address>"} with optional name, active, position, rotation, scale, tag and
// layer overriding those of the placed template's root.
class Template {
public:
    // Reads a template from its JSON form; `file` names it in errors. Placed templates are loaded
    // by address through Engine::Assets.
    static std::shared_ptr<Template> Parse(const nlohmann::json& doc, std::string file, std::string& error);
    // The same from a document given up: the components' fields are moved out of it, not copied.
    static std::shared_ptr<Template> Parse(nlohmann::json&& doc, std::string file, std::string& error);

    const std::string& file() const { return file_; }
    const TemplateNode& root() const { return root_; }

    // Reads one node (also used for the roots of scene files); `path` is its JSON path.
    static bool ParseNode(const nlohmann::json& j, TemplateNode& node, const std::string& path, std::string& error);
    // The same, moving the components' fields out of `j`.
    static bool ParseNodeTakingFields(nlohmann::json& j, TemplateNode& node, const std::string& path, std::string& error);

private:
    template <class J>
    static std::shared_ptr<Template> ParseDocument(J& doc, std::string file, std::string& error);

    std::string file_;
    TemplateNode root_;
};

// Builds a copy of the template under `parent` (a root of the active scene when null) with the
// template's local placement. Every component wakes (Awake, OnEnable) only after every field and
// object reference of the whole copy is set. On failure nothing of the copy remains; the Try form
// returns the error, the others log one error line and return null.
bool TryInstantiate(const Template& t, Transform* parent, GameObject*& out, std::string& error);
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
// The same, placed at a world position and rotation.
GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<const Template>& t, Transform* parent = nullptr);

// The copy's root component of type T; null (and the copy destroyed) when the root has none.
template <class T>
T* Instantiate(const Template& t, Transform* parent = nullptr) {
    GameObject* go = Instantiate(t, parent);
    if (!go) return nullptr;
    T* c = go->GetComponent<T>();
    if (!c) {
        Log::ErrorF("{}: the root of the template has no component of the requested type", t.file());
        DestroyImmediate(go);
    }
    return c;
}
template <class T>
T* Instantiate(const std::shared_ptr<const Template>& t, Transform* parent = nullptr) {
    if (!t) {
        Log::Error("Instantiate: the template is missing (null)");
        return nullptr;
    }
    return Instantiate<T>(*t, parent);
}

namespace detail {
// Builds `node` under `parent` inside an open construction scope. `created` is the new root (also
// on failure, so the caller can remove it). Object references are collected in `links`.
bool BuildNode(const TemplateNode& node, Transform* parent, ObjectLinks& links, const std::string& file,
               GameObject*& created, std::string& error);
GameObject* FindBelow(void* root, std::string_view path);
}  // namespace detail

}  // namespace Engine
