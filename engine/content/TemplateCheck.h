#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Template.h"

namespace Engine {

class SceneFile;

// Reads every component field and object reference of templates and scene files as building them
// would, and gives the error building would give, without making their objects: fields are read
// into one stand-in object per list of component types, and references are looked up in the
// described tree. A placed template is checked once, however often it is placed. Nothing wakes:
// the stand-ins live under an inactive object, removed with the checker.
class TemplateCheck {
public:
    TemplateCheck();
    ~TemplateCheck();
    TemplateCheck(const TemplateCheck&) = delete;
    TemplateCheck& operator=(const TemplateCheck&) = delete;

    bool Check(const std::shared_ptr<const Template>& t, std::string& error);
    bool Check(const SceneFile& scene, std::string& error);

private:
    // The components a built object would hold, in their order; `go` answers GetComponent as it would.
    struct StandIn {
        GameObject* go = nullptr;
        std::vector<Component*> components;
    };
    struct Scope;

    // A template's verdict, kept by its address while the checker holds the template.
    struct Verdict {
        std::shared_ptr<const Template> keep;
        bool ok = false;
        std::string error;
    };

    bool CheckTree(const Template& t, std::string& error);
    bool CheckPlaced(const std::shared_ptr<const Template>& t, std::string& error);
    bool CheckNode(const TemplateNode& node, const Scope& scope, const std::string& file, std::string& linkError,
                   std::string& error);
    StandIn& StandInFor(const TemplateNode& concrete);
    static GameObject* FindInTemplate(void* scope, std::string_view path);
    static GameObject* FindInScene(void* scope, std::string_view path);

    GameObject* holder_ = nullptr;
    std::map<std::vector<const ComponentRegistry::Entry*>, StandIn> standIns_;
    std::map<const Template*, Verdict> checked_;
};

}  // namespace Engine
