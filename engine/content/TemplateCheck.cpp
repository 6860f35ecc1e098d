#include "tarn/engine/content/TemplateCheck.h"

#include "tarn/engine/content/SceneFile.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {

// The node whose components and children a node's object gets: a placed template's root, followed
// through templates that place another at their root.
const TemplateNode& Concrete(const TemplateNode& node) {
    const TemplateNode* n = &node;
    while (n->placed) n = &n->placed->root();
    return *n;
}

// The name the node's object gets: the outermost name that overrides a placed root wins.
const std::string& NameOf(const TemplateNode& node) {
    if (!node.placed || node.overrides.name) return node.name;
    return NameOf(node.placed->root());
}

// The node a path leads to from `from`, part by part, each part the first child of that name (as
// Transform::Find walks a built tree).
const TemplateNode* FindDown(const TemplateNode& from, std::string_view path) {
    const TemplateNode* cur = &from;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const TemplateNode* next = nullptr;
        for (const TemplateNode& child : Concrete(*cur).children) {
            if (NameOf(child) == part) {
                next = &child;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

}  // namespace

// What object references of one template or scene file are looked up in.
struct TemplateCheck::Scope {
    TemplateCheck* self;
    const TemplateNode* root;                // a template's root, or
    const std::vector<TemplateNode>* roots;  // a scene file's roots
};

TemplateCheck::TemplateCheck() {
    Runtime::ConstructionScope scope;
    holder_ = GameObject::Create("content check");
    holder_->SetActive(false);
}

TemplateCheck::~TemplateCheck() { DestroyImmediate(holder_); }

TemplateCheck::StandIn& TemplateCheck::StandInFor(const TemplateNode& concrete) {
    std::vector<const ComponentRegistry::Entry*> types;
    types.reserve(concrete.components.size());
    for (const TemplateComponent& c : concrete.components) types.push_back(c.type);
    auto it = standIns_.find(types);
    if (it != standIns_.end()) return it->second;
    StandIn made;
    {
        Runtime::ConstructionScope scope;
        made.go = GameObject::Create("stand-in", holder_->transform());
        for (const ComponentRegistry::Entry* type : types) made.components.push_back(type->add(*made.go));
    }
    return standIns_.emplace(std::move(types), std::move(made)).first->second;
}

GameObject* TemplateCheck::FindInTemplate(void* scope, std::string_view path) {
    auto& s = *static_cast<Scope*>(scope);
    while (path.starts_with("./")) path.remove_prefix(2);
    const TemplateNode* found = path.empty() || path == "." ? s.root : FindDown(*s.root, path);
    return found ? s.self->StandInFor(Concrete(*found)).go : nullptr;
}

GameObject* TemplateCheck::FindInScene(void* scope, std::string_view path) {
    auto& s = *static_cast<Scope*>(scope);
    while (path.starts_with("./")) path.remove_prefix(2);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (first.empty()) return nullptr;
    for (const TemplateNode& root : *s.roots) {
        if (NameOf(root) != first) continue;
        const TemplateNode* found = rest.empty() ? &root : FindDown(root, rest);
        return found ? s.self->StandInFor(Concrete(*found)).go : nullptr;
    }
    return nullptr;
}

// As building a node: its components' fields in order, then its children. The references a
// component's fields make are looked up at once, while the fields they point into are still
// those just read; the first that fails is kept in `linkError`, which a build would report only
// once the whole tree stands.
bool TemplateCheck::CheckNode(const TemplateNode& node, const Scope& scope, const std::string& file,
                              std::string& linkError, std::string& error) {
    if (node.placed) {
        std::string why;
        if (!CheckPlaced(node.placed, why)) {
            const std::string where = node.path.empty() ? std::string() : node.path + ": ";
            error = file + ": " + where + "template \"" + node.placedAddress + "\": " + why;
            return false;
        }
        return true;
    }
    StandIn& standIn = StandInFor(node);
    const ObjectLinks::Find find = scope.roots ? &FindInScene : &FindInTemplate;
    for (std::size_t i = 0; i < node.components.size(); ++i) {
        const TemplateComponent& comp = node.components[i];
        ObjectLinks links;
        JsonReadContext ctx(JsonReadOptions{true}, &links, comp.fieldsPath);
        if (!comp.type->read(*standIn.components[i], comp.fields, ctx)) {
            error = file + ": " + ctx.error;
            return false;
        }
        if (linkError.empty() && !links.Empty()) {
            std::string why;
            if (!links.Resolve(find, const_cast<Scope*>(&scope), why)) linkError = why;
        }
    }
    for (const TemplateNode& child : node.children)
        if (!CheckNode(child, scope, file, linkError, error)) return false;
    return true;
}

bool TemplateCheck::CheckTree(const Template& t, std::string& error) {
    std::string linkError;
    Scope scope{this, &t.root(), nullptr};
    if (!CheckNode(t.root(), scope, t.file(), linkError, error)) return false;
    if (linkError.empty()) return true;
    error = t.file() + ": " + linkError;
    return false;
}

bool TemplateCheck::CheckPlaced(const std::shared_ptr<const Template>& t, std::string& error) {
    if (auto it = checked_.find(t.get()); it != checked_.end()) {
        error = it->second.error;
        return it->second.ok;
    }
    const bool ok = CheckTree(*t, error);
    checked_.emplace(t.get(), Verdict{t, ok, ok ? std::string() : error});
    return ok;
}

bool TemplateCheck::Check(const std::shared_ptr<const Template>& t, std::string& error) { return CheckPlaced(t, error); }

bool TemplateCheck::Check(const SceneFile& scene, std::string& error) {
    std::string linkError;
    Scope scope{this, nullptr, &scene.roots()};
    for (const TemplateNode& root : scene.roots())
        if (!CheckNode(root, scope, scene.file(), linkError, error)) return false;
    if (linkError.empty()) return true;
    error = scene.file() + ": " + linkError;
    return false;
}

}  // namespace Engine
