/*
 * Turns a scene document into checked root nodes and later builds those nodes into live objects.
 * Parsing hands each root to the node parser of Template and stops at the first error. Building
 * creates the roots in file order with one shared ObjectLinks, and resolves the links once the
 * last root exists, so a reference may point to a root listed later.
 */
#include "tarn/engine/content/SceneFile.h"

#include "tarn/engine/content/TemplateCheck.h"
#include "tarn/engine/core/Runtime.h"

namespace Engine {

template <class J>
std::shared_ptr<SceneFile> SceneFile::ParseDocument(J& doc, std::string file, std::string& error) {
    auto scene = std::make_shared<SceneFile>();
    scene->file_ = std::move(file);
    // Returns nullptr, which converts to an empty shared_ptr, so a check can set the error and
    // leave in one statement.
    auto fail = [&](const std::string& why) {
        error = scene->file_ + ": " + why;
        return nullptr;
    };
    if (!doc.is_object()) return fail("expected an object {\"roots\": [...]}");
    for (auto& [key, value] : doc.items()) {
        if (key != "roots") return fail(key + ": unknown key");
    }
    auto roots = doc.find("roots");
    if (roots == doc.end()) return scene;  // an empty scene
    if (!roots->is_array()) return fail("roots: expected an array of objects");
    // Sized up front so that each node is parsed in place; a failure drops the whole scene,
    // including the roots already read.
    scene->roots_.resize(roots->size());
    for (std::size_t i = 0; i < roots->size(); ++i) {
        std::string why;
        const std::string path = "roots[" + std::to_string(i) + "]";
        bool ok;
        if constexpr (std::is_const_v<J>) ok = Template::ParseNode((*roots)[i], scene->roots_[i], path, why);
        else ok = Template::ParseNodeTakingFields((*roots)[i], scene->roots_[i], path, why);
        if (!ok) return fail(why);
    }
    return scene;
}

std::shared_ptr<SceneFile> SceneFile::Parse(const nlohmann::json& doc, std::string file, std::string& error) {
    return ParseDocument(doc, std::move(file), error);
}

std::shared_ptr<SceneFile> SceneFile::Parse(nlohmann::json&& doc, std::string file, std::string& error) {
    // A named rvalue reference is an lvalue, so J is deduced as non-const json here and
    // ParseDocument takes the moving branch.
    return ParseDocument(doc, std::move(file), error);
}

namespace {
// `scope` must be the vector of roots that BuildRoots passes to Resolve. "./Canvas/LoadingView"
// loses its "./", then "Canvas" picks the root and "LoadingView" is looked up below it. With two
// roots of the same name the first one decides, even when the rest is not found there.
GameObject* FindInScene(void* scope, std::string_view path) {
    auto& roots = *static_cast<std::vector<GameObject*>*>(scope);
    while (path.starts_with("./")) path.remove_prefix(2);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (first.empty()) return nullptr;
    for (GameObject* root : roots) {
        if (root->Name() != first) continue;
        if (rest.empty()) return root;
        Transform* t = root->transform()->Find(rest);
        return t ? t->gameObject() : nullptr;
    }
    return nullptr;
}
}  // namespace

// Builds every root under `parent` (the scene itself when null) and resolves the links between
// them; what was built is in `built` whether or not it succeeded.
bool SceneFile::BuildRoots(Transform* parent, std::vector<GameObject*>& built, std::string& error) const {
    built.reserve(roots_.size());
    ObjectLinks links;
    for (const auto& node : roots_) {
        GameObject* created = nullptr;
        const bool ok = detail::BuildNode(node, parent, links, file_, created, error);
        // Recorded before `ok` is tested, because a failed node can leave a half-built root that
        // Build must destroy.
        if (created) built.push_back(created);
        if (!ok) return false;
    }
    if (links.Empty()) return true;
    std::string why;
    if (links.Resolve(&FindInScene, &built, why)) return true;
    error = file_ + ": " + why;
    return false;
}

bool SceneFile::Build(std::string& error) const {
    std::vector<GameObject*> built;
    const bool ok = BuildRoots(nullptr, built, error);
    if (!ok) {
        // Covers failed links as well as failed nodes; roots go in the reverse of their creation
        // order.
        for (auto it = built.rbegin(); it != built.rend(); ++it) DestroyImmediate(*it);
    }
    return ok;
}

bool SceneFile::Check(std::string& error) const {
    TemplateCheck check;
    return check.Check(*this, error);
}

namespace detail {
std::shared_ptr<void> MakeSceneFile(const std::string& file, std::string& error) {
    nlohmann::json doc;
    if (!ReadJsonFile(file, doc, error)) return nullptr;
    return SceneFile::Parse(std::move(doc), file, error);
}
}  // namespace detail

}  // namespace Engine
