/*
 * Builds a debug menu from templates and keeps one shared instance of it. Show makes the menu on
 * first use, wires its close and reset buttons and then activates it. Groups are kept by label,
 * and each holds the rows added under it, so a group must be added before its rows. Clicking a
 * group's header shows or hides its rows. A reset goes through the rows of every group, from the
 * reset button or when the menu is destroyed.
 */
#include "tarn/framework/devtools/DebugMenuBase.h"

#include "tarn/engine/content/Resources.h"
#include "tarn/engine/core/Log.h"
#include "tarn/framework/devtools/ButtonExtensions.h"

namespace QV {

namespace {
// Seconds after an accepted click during which further clicks on the close or reset button are
// dropped.
constexpr float kClickWindow = 0.5f;
const char* const kHeaderMark = "\xE2\x96\xA0";  // ■
const char* const kRowIndent = "  ";
}  // namespace

DebugMenuBase* DebugMenuBase::Show(const std::string& path) {
    // The path matters just while there is no menu; later calls show the existing one, whatever
    // path they pass. A template that cannot be loaded or instantiated gives null and leaves the
    // instance unset, so the next call tries again.
    if (!instance.Get()) {
        auto tmpl = Engine::Resources::Load<Engine::Template>(path);
        if (!tmpl) return nullptr;
        auto* menu = Engine::Instantiate<DebugMenuBase>(*tmpl);
        if (!menu) return nullptr;
        instance = menu;
        menu->Init();
        Engine::DontDestroyOnLoad(menu->gameObject());
    }
    DebugMenuBase* menu = instance.Get();
    menu->Show();
    return menu;
}

void DebugMenuBase::Init() {
    // Dropping the earlier subscriptions first lets Init run again without a click being handled
    // twice.
    buttonSubscriptions.Clear();
    if (auto* b = closeButton.Get())
        buttonSubscriptions.Add(OnClickAsObservableWithTime(*b, kClickWindow).Subscribe([this] { Hide(); }));
    if (auto* b = resetButton.Get())
        buttonSubscriptions.Add(OnClickAsObservableWithTime(*b, kClickWindow).Subscribe([this] { ResetValue(); }));
}

void DebugMenuBase::Show() { gameObject()->SetActive(true); }
void DebugMenuBase::Hide() { gameObject()->SetActive(false); }

// Falls back to the menu's own transform when there is no scroll view or it has no content.
Engine::Transform* DebugMenuBase::ContentParent() const {
    auto* scroll = scrollRect.Get();
    auto* content = scroll ? scroll->content() : nullptr;
    return content ? content->transform() : transform();
}

std::string DebugMenuBase::AddGroup(const std::string& label) {
    if (contentGroupDictionary.count(label)) {
        Engine::Log::ErrorF("Debug menu: the group \"{}\" exists already; its rows go on in it", label);
        return label;
    }
    // Creates the empty group. This comes before the template check, so rows can be added even
    // when no header can be made.
    contentGroupDictionary[label];
    if (!headerTemplate) {
        Engine::Log::ErrorF("Debug menu \"{}\": no header template for the group \"{}\"", gameObject()->Name(), label);
        return label;
    }
    if (auto* header = Engine::Instantiate<DebugMenuHeader>(*headerTemplate, ContentParent())) {
        header->Init(kHeaderMark + label);
        headers.emplace_back(header);
        // The label is captured by value, since the click comes long after this call. It is the
        // bare label, without the header mark, because that is the group's key.
        AddDisposable(header->OnClickAsObservable().Subscribe([this, label] { ToggleGroup(label); }));
    }
    return label;
}

void DebugMenuBase::ToggleGroup(const std::string& key) {
    auto it = contentGroupDictionary.find(key);
    if (it == contentGroupDictionary.end() || it->second.empty()) return;
    DebugMenuContentBase* first = it->second.front().Get();
    // The first row decides for the whole group: if it is active, every row is hidden, otherwise
    // every row is shown. A first row that no longer exists counts as hidden. Rows in mixed states
    // come out alike.
    bool show = !(first && first->gameObject()->activeSelf());
    for (auto& row : it->second)
        if (auto* r = row.Get()) r->gameObject()->SetActive(show);
}

// The shared part of adding a row: finds the group, checks the template, makes the row and records
// it in the group. It returns null when any of these fails, so callers set the row up just when
// they get one.
template <class Row>
Row* DebugMenuBase::AddRow(const std::string& key, const std::string& label,
                           const std::shared_ptr<Engine::Template>& rowTemplate, const char* kind) {
    auto group = contentGroupDictionary.find(key);
    if (group == contentGroupDictionary.end()) {
        Engine::Log::ErrorF("Debug menu: no group \"{}\" for the {} row \"{}\"; add the group first", key, kind, label);
        return nullptr;
    }
    if (!rowTemplate) {
        Engine::Log::ErrorF("Debug menu \"{}\": no {} row template", gameObject()->Name(), kind);
        return nullptr;
    }
    Row* row = Engine::Instantiate<Row>(*rowTemplate, ContentParent());
    if (!row) return nullptr;
    // The starting state comes from isContentExpand, not from the group's other rows; the next
    // click on the header brings them in line.
    row->gameObject()->SetActive(isContentExpand);
    group->second.emplace_back(row);
    return row;
}

DebugMenuIntContent* DebugMenuBase::AddIntContent(const std::string& key, const std::string& label,
                                                  DebugMenuIntContent::GetParamDelegate getDelegate,
                                                  DebugMenuIntContent::SetParamDelegate setDelegate, int min, int max) {
    auto* row = AddRow<DebugMenuIntContent>(key, label, intContentTemplate, "integer");
    // The indent sets rows apart from their group header and is added to the shown label alone;
    // error messages use the plain one.
    if (row) row->Init(kRowIndent + label, std::move(getDelegate), std::move(setDelegate), min, max);
    return row;
}

DebugMenuFloatContent* DebugMenuBase::AddFloatContent(const std::string& key, const std::string& label,
                                                      DebugMenuFloatContent::GetParamDelegate getDelegate,
                                                      DebugMenuFloatContent::SetParamDelegate setDelegate, float min,
                                                      float max) {
    auto* row = AddRow<DebugMenuFloatContent>(key, label, floatContentTemplate, "decimal");
    if (row) row->Init(kRowIndent + label, std::move(getDelegate), std::move(setDelegate), min, max);
    return row;
}

DebugMenuBoolContent* DebugMenuBase::AddBoolContent(const std::string& key, const std::string& label,
                                                    DebugMenuBoolContent::GetParamDelegate getDelegate,
                                                    DebugMenuBoolContent::SetParamDelegate setDelegate) {
    auto* row = AddRow<DebugMenuBoolContent>(key, label, boolContentTemplate, "toggle");
    if (row) row->Init(kRowIndent + label, std::move(getDelegate), std::move(setDelegate));
    return row;
}

DebugMenuButtonContent* DebugMenuBase::AddButtonContent(const std::string& key, const std::string& label,
                                                        std::function<void()> onClick) {
    auto* row = AddRow<DebugMenuButtonContent>(key, label, buttonContentTemplate, "button");
    if (row) row->Init(kRowIndent + label, std::move(onClick));
    return row;
}

void DebugMenuBase::ResetValue() {
    for (auto& [key, rows] : contentGroupDictionary)
        for (auto& row : rows)
            if (auto* r = row.Get()) r->ResetValue();
}

void DebugMenuBase::OnDestroy() {
    // The button subscriptions capture this menu, so they end before the rows are reset for the
    // last time.
    buttonSubscriptions.Dispose();
    ResetValue();
}

}  // namespace QV
