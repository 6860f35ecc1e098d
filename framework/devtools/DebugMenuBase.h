#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/ScrollRect.h"
#include "tarn/framework/devtools/DebugMenuBoolContent.h"
#include "tarn/framework/devtools/DebugMenuButtonContent.h"
#include "tarn/framework/devtools/DebugMenuHeader.h"
#include "tarn/framework/devtools/DebugMenuNumberContent.h"

namespace QV {

// An in-game panel of tuning values: a scrolling list of groups that fold, each with rows that
// read a value through a getter when they are built and write every change back through a
// setter. The starting values come back on "reset" and when the panel is destroyed. At most one
// menu exists; it is kept across scene loads.
class DebugMenuBase : public Engine::Component {
public:
    using Rows = std::vector<Engine::Ref<DebugMenuContentBase>>;

    // The open menu, or null.
    static DebugMenuBase* Instance() { return instance.Get(); }
    // Makes the menu from the template `path` in the built-in resources folder the first time
    // (and keeps it across scene loads), then shows it. Null (logged) when the template is
    // missing or its root has no menu.
    static DebugMenuBase* Show(const std::string& path);

    // Wires the close and reset buttons; a derived menu calls this first and then adds its
    // groups and rows.
    virtual void Init();
    void Show();
    void Hide();

    // Adds a group with a header ("■" + label) and returns its key (the label).
    std::string AddGroup(const std::string& label);
    // Rows are added to the end of an existing group (null, logged, when there is no such group
    // or the row template is unusable); their label is indented by two spaces.
    DebugMenuIntContent* AddIntContent(const std::string& key, const std::string& label,
                                       DebugMenuIntContent::GetParamDelegate getDelegate,
                                       DebugMenuIntContent::SetParamDelegate setDelegate, int min, int max);
    DebugMenuFloatContent* AddFloatContent(const std::string& key, const std::string& label,
                                           DebugMenuFloatContent::GetParamDelegate getDelegate,
                                           DebugMenuFloatContent::SetParamDelegate setDelegate, float min, float max);
    DebugMenuBoolContent* AddBoolContent(const std::string& key, const std::string& label,
                                         DebugMenuBoolContent::GetParamDelegate getDelegate,
                                         DebugMenuBoolContent::SetParamDelegate setDelegate);
    DebugMenuButtonContent* AddButtonContent(const std::string& key, const std::string& label,
                                             std::function<void()> onClick);

    // Writes every row's starting value back.
    void ResetValue();

    const std::map<std::string, Rows>& ContentGroups() const { return contentGroupDictionary; }
    // Headers in the order their groups were added.
    const std::vector<Engine::Ref<DebugMenuHeader>>& Headers() const { return headers; }
    Engine::UI::ScrollRect* ScrollRect() const { return scrollRect.Get(); }
    Engine::UI::Button* CloseButton() const { return closeButton.Get(); }
    Engine::UI::Button* ResetButton() const { return resetButton.Get(); }
    bool IsContentExpand() const { return isContentExpand; }

    template <class V>
    void VisitFields(V& v) {
        v("isContentExpand", isContentExpand);
        v("headerTemplate", headerTemplate);
        v("buttonContentTemplate", buttonContentTemplate);
        v("intContentTemplate", intContentTemplate);
        v("floatContentTemplate", floatContentTemplate);
        v("boolContentTemplate", boolContentTemplate);
        v("scrollRect", scrollRect);
        v("closeButton", closeButton);
        v("resetButton", resetButton);
    }

protected:
    void OnDestroy() override;

private:
    // A copy of the row template under the scroll content, in the group `key`.
    template <class Row>
    Row* AddRow(const std::string& key, const std::string& label, const std::shared_ptr<Engine::Template>& rowTemplate,
               const char* kind);
    Engine::Transform* ContentParent() const;
    void ToggleGroup(const std::string& key);

    inline static Engine::Ref<DebugMenuBase> instance;

    bool isContentExpand = true;
    std::shared_ptr<Engine::Template> headerTemplate;
    std::shared_ptr<Engine::Template> buttonContentTemplate;
    std::shared_ptr<Engine::Template> intContentTemplate;
    std::shared_ptr<Engine::Template> floatContentTemplate;
    std::shared_ptr<Engine::Template> boolContentTemplate;
    Engine::Ref<Engine::UI::ScrollRect> scrollRect;
    Engine::Ref<Engine::UI::Button> closeButton;
    Engine::Ref<Engine::UI::Button> resetButton;

    std::map<std::string, Rows> contentGroupDictionary;
    std::vector<Engine::Ref<DebugMenuHeader>> headers;
    Engine::CompositeDisposable buttonSubscriptions;
};

}  // namespace QV
