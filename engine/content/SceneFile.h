#pragma once
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Template.h"

namespace Engine {

// A scene file, content/scenes/<Name>.json: {"roots": [object descriptions...]}, each root a node
// as in a template (or a placed template). Object references in a scene are paths whose first
// part names a root ("Canvas/LoadingView").
class SceneFile {
public:
    static std::shared_ptr<SceneFile> Parse(const nlohmann::json& doc, std::string file, std::string& error);
    // The same from a document given up: the components' fields are moved out of it, not copied.
    static std::shared_ptr<SceneFile> Parse(nlohmann::json&& doc, std::string file, std::string& error);

    const std::string& file() const { return file_; }
    const std::vector<TemplateNode>& roots() const { return roots_; }

    // Builds the roots into the active scene. Call inside a construction scope (scene loads open
    // one). On failure every root built so far is destroyed again.
    bool Build(std::string& error) const;
    // Reads every field and object reference as a load would, without making the objects, and no
    // component wakes. False with the load's error.
    bool Check(std::string& error) const;

private:
    template <class J>
    static std::shared_ptr<SceneFile> ParseDocument(J& doc, std::string file, std::string& error);
    bool BuildRoots(Transform* parent, std::vector<GameObject*>& built, std::string& error) const;

    std::string file_;
    std::vector<TemplateNode> roots_;
};

namespace detail {
std::shared_ptr<void> MakeSceneFile(const std::string& file, std::string& error);
}

}  // namespace Engine
