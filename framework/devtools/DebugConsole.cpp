/*
 * Runs the debug console on one state object per runtime: option containers, cached values, drawn
 * rectangles, the log and the engine objects. Init builds the trigger button, whose click shows or
 * hides the panel. While shown, the panel draws its pages from the state, and edits go through an
 * option's setter and are read back into the cache. A container's change notice refreshes the
 * cache as well. Init must come before ShowPanel, while containers can be added earlier. The query
 * functions look the state up without creating it, so they also work without a runtime.
 */
#include "tarn/framework/devtools/DebugConsole.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/Text.h"

namespace QV {

namespace {

constexpr int kTriggerSortingOrder = 1000;
constexpr const char* kTriggerSprite = "UI/Button";

// Values are cached by option name alone, so names have to be unique across containers for each to
// show its own value.
struct ConsoleState {
    struct Registered {
        std::shared_ptr<IDebugOptionContainer> container;
        Engine::Event<const void*, const std::string&>::Handle handle;
    };
    Engine::Ref<Engine::GameObject> root;
    Engine::Ref<Engine::GameObject> panel;
    std::vector<Registered> containers;
    // The values the panel shows; read again when a container reports a change and when the
    // panel opens.
    std::map<std::string, double> numbers;
    std::map<std::string, bool> toggles;
    // Keyed by option name and the Part as a number. Emptied at the start of each panel draw and
    // when the panel is hidden.
    std::map<std::pair<std::string, int>, Engine::Rect> rects;
    std::unique_ptr<DebugConsoleLog> log;
    Engine::LogLevel logFilter = Engine::LogLevel::Info;
    std::optional<DebugConsole::Page> requestedPage;

    ~ConsoleState() {
        // Containers are shared and may outlive this state, so its handlers are taken off them
        // here.
        for (auto& r : containers) r.container->PropertyChanged.Remove(r.handle);
    }

    // An empty name reads every option again, any other name just the options called that. An
    // option without a getter leaves the cache untouched.
    void Refresh(const std::string& name) {
        for (auto& r : containers)
            for (const DebugOption& o : r.container->Options()) {
                if (!name.empty() && o.name != name) continue;
                if (o.kind == DebugOption::Kind::Number && o.getNumber) numbers[o.name] = o.getNumber();
                if (o.kind == DebugOption::Kind::Toggle && o.getToggle) toggles[o.name] = o.getToggle();
            }
    }
};

ConsoleState& State() { return Engine::Runtime::Current().Service<ConsoleState>(); }

// Screen pixels from the bottom-left corner of the last item drawn.
Engine::Rect LastItemRect() {
    // ImGui measures y downwards from the top, so it is flipped here. On a screen 1080 high, an
    // item from y 100 to 130 gets y 950 and height 30.
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    float h = static_cast<float>(Engine::Screen::height());
    return Engine::Rect{a.x, h - b.y, b.x - a.x, b.y - a.y};
}

// Rounds to the nearest step counted from min, then limits to the range. With min 0, max 12 and
// step 5, the value 13 rounds to 15 and is cut to 12, so an end of the range can lie off the step
// grid. The limits are ordered first because std::clamp needs the lower one first.
double Snap(const DebugOption& o, double v) {
    if (o.step > 0) v = o.min + std::round((v - o.min) / o.step) * o.step;
    return std::clamp(v, std::min(o.min, o.max), std::max(o.min, o.max));
}

// Shows the cached value, falling back to the getter and then to 0. The slider and both buttons
// only propose a new value; the setter runs once at the end, and just when the value differs from
// the one shown.
void DrawNumber(ConsoleState& st, const DebugOption& o) {
    auto cached = st.numbers.find(o.name);
    double shown = cached != st.numbers.end() ? cached->second : (o.getNumber ? o.getNumber() : 0.0);
    double next = shown;
    ImGui::TextUnformatted(o.displayName.c_str());
    ImGui::PushID(o.name.c_str());
    const float buttonWidth = 44.f;
    // Without a step, a press moves by a tenth of the range: 5 for a range from 0 to 50.
    if (ImGui::Button("-", ImVec2(buttonWidth, 0))) next = Snap(o, shown - (o.step > 0 ? o.step : (o.max - o.min) / 10));
    st.rects[{o.name, static_cast<int>(DebugConsole::Part::Decrease)}] = LastItemRect();
    ImGui::SameLine();
    // Leaves room on the row for the "+" button and the gap before it, but never shrinks the
    // slider below 40.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - buttonWidth - ImGui::GetStyle().ItemSpacing.x, 40.f));
    float slider = static_cast<float>(shown);
    // Whole steps such as 1 or 5 show no decimals; a step of 0.25, or none, shows two.
    std::string format = o.step > 0 && std::floor(o.step) == o.step ? "%.0f" : "%.2f";
    // The slider works on a float copy. Taking it over just on a reported change keeps the
    // rounding from double to float from counting as an edit.
    if (ImGui::SliderFloat("##value", &slider, static_cast<float>(o.min), static_cast<float>(o.max), format.c_str()))
        next = Snap(o, slider);
    st.rects[{o.name, static_cast<int>(DebugConsole::Part::Control)}] = LastItemRect();
    ImGui::SameLine();
    if (ImGui::Button("+", ImVec2(buttonWidth, 0))) next = Snap(o, shown + (o.step > 0 ? o.step : (o.max - o.min) / 10));
    st.rects[{o.name, static_cast<int>(DebugConsole::Part::Increase)}] = LastItemRect();
    ImGui::PopID();
    if (next != shown && o.setNumber) {
        o.setNumber(next);
        // Reads the value back rather than storing `next`, so the panel shows what the option
        // holds even if the setter adjusted it.
        if (o.getNumber) st.numbers[o.name] = o.getNumber();
    }
}

void DrawToggle(ConsoleState& st, const DebugOption& o) {
    auto cached = st.toggles.find(o.name);
    bool on = cached != st.toggles.end() ? cached->second : (o.getToggle && o.getToggle());
    bool before = on;
    ImGui::PushID(o.name.c_str());
    ImGui::Checkbox(o.displayName.c_str(), &on);
    st.rects[{o.name, static_cast<int>(DebugConsole::Part::Control)}] = LastItemRect();
    ImGui::PopID();
    // The checkbox flips `on` in place, so comparing with the earlier value makes the setter run
    // once per click, not once per frame.
    if (on != before && o.setToggle) {
        o.setToggle(on);
        if (o.getToggle) st.toggles[o.name] = o.getToggle();
    }
}

void DrawOptions(ConsoleState& st) {
    // A copy of the entries, so an action that adds a container while the page draws does not
    // disturb the loops below.
    std::vector<DebugOption> entries = DebugConsole::Entries();
    std::vector<std::string> categories;
    // Collects categories in order of first appearance, which a sorted set would lose.
    for (const DebugOption& o : entries)
        if (std::find(categories.begin(), categories.end(), o.category) == categories.end()) categories.push_back(o.category);
    if (entries.empty()) ImGui::TextDisabled("No options");
    for (const std::string& category : categories) {
        // Entries under a collapsed header are not drawn, so they have no rectangle for EntryRect
        // in that frame.
        if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (const DebugOption& o : entries) {
            if (o.category != category) continue;
            switch (o.kind) {
                case DebugOption::Kind::Number: DrawNumber(st, o); break;
                case DebugOption::Kind::Toggle: DrawToggle(st, o); break;
                case DebugOption::Kind::Action: {
                    ImGui::PushID(o.name.c_str());
                    // A width of -FLT_MIN makes ImGui stretch the button to the right edge.
                    bool pressed = ImGui::Button(o.displayName.c_str(), ImVec2(-FLT_MIN, 0));
                    st.rects[{o.name, static_cast<int>(DebugConsole::Part::Control)}] = LastItemRect();
                    ImGui::PopID();
                    if (pressed && o.invoke) o.invoke();
                    break;
                }
            }
        }
    }
}

void DrawSystem() {
    ImGui::Text("Platform: %s", Engine::Application::platform());
    ImGui::Text("Version: %s", Engine::Application::version().c_str());
    ImGui::Text("Screen: %d x %d", Engine::Screen::width(), Engine::Screen::height());
    ImGui::Text("Frame: %ld", Engine::Time::frameCount());
    ImGui::Text("Time: %.1f s (scale %.2f)", Engine::Time::time(), Engine::Time::timeScale());
    // Unscaled, so the real frame time still shows when the time scale is 0. A delta of 0.02 s
    // reads as 20.0 ms.
    float dt = Engine::Time::unscaledDeltaTime();
    ImGui::Text("Frame time: %.1f ms", dt * 1000.f);
}

void DrawLog(ConsoleState& st) {
    static const Engine::LogLevel levels[] = {Engine::LogLevel::Debug, Engine::LogLevel::Info,
                                              Engine::LogLevel::Warning, Engine::LogLevel::Error};
    ImGui::SetNextItemWidth(160);
    if (ImGui::BeginCombo("Level", Engine::Log::LevelName(st.logFilter))) {
        for (Engine::LogLevel level : levels) {
            if (ImGui::Selectable(Engine::Log::LevelName(level), level == st.logFilter)) st.logFilter = level;
        }
        // ImGui wants EndCombo just when BeginCombo returned true, unlike EndChild below, which is
        // due in either case.
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (ImGui::Button("Clear") && st.log) st.log->Clear();
    ImGui::Separator();
    ImGui::BeginChild("##lines", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    // Read before this frame's lines are submitted, so that a new line does not make a reader at
    // the bottom look scrolled up.
    const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    if (st.log) {
        for (const DebugConsoleLog::Line& line : st.log->Lines(st.logFilter)) {
            // Error is compared with >=, so any level ranked above it is red too; what matches
            // none of the tests is white.
            ImVec4 colour = line.level >= Engine::LogLevel::Error     ? ImVec4(1.f, 0.45f, 0.4f, 1.f)
                            : line.level == Engine::LogLevel::Warning ? ImVec4(1.f, 0.85f, 0.3f, 1.f)
                            : line.level == Engine::LogLevel::Debug   ? ImVec4(0.65f, 0.65f, 0.65f, 1.f)
                                                                      : ImVec4(1.f, 1.f, 1.f, 1.f);
            ImGui::PushStyleColor(ImGuiCol_Text, colour);
            // Log text is passed as an argument, never as the format, so a percent sign in it is
            // printed as it is.
            ImGui::TextWrapped("[%s] %s", line.source.c_str(), line.text.c_str());
            ImGui::PopStyleColor();
        }
    }
    // Follows new lines unless the reader has scrolled up.
    if (atBottom) ImGui::SetScrollHereY(1.f);
    ImGui::EndChild();
}

// The options panel's object: it draws while it is active.
class DebugConsolePanel final : public Engine::Component {
protected:
    void Awake() override {
        // The drawer captures this component, so its registration is handed to the component's own
        // disposables.
        AddDisposable(Engine::UI::ImGuiLayer::Get().AddDrawer(this, [this] { Draw(); }));
    }

private:
    void Draw() {
        ConsoleState& st = State();
        // Starting empty means that EntryRect reports just what this draw put on the screen.
        st.rects.clear();
        const float w = static_cast<float>(std::max(Engine::Screen::width(), 1));
        const float h = static_cast<float>(std::max(Engine::Screen::height(), 1));
        ImGui::SetNextWindowPos(ImVec2(16, 16), ImGuiCond_Appearing);
        // Keeps a margin on small screens: 1280 x 720 gives a window of 560 x 688. Size and
        // position apply when the window appears, so moving or resizing it holds while it stays
        // open.
        ImGui::SetNextWindowSize(ImVec2(std::min(w - 32, 560.f), std::min(h - 32, 720.f)), ImGuiCond_Appearing);
        bool open = true;
        if (ImGui::Begin("Debug Console##QV.DebugConsole", &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
            if (ImGui::BeginTabBar("##pages")) {
                auto page = [&](const char* label, DebugConsole::Page which) {
                    // An empty request equals no page, so the tab the reader chose stays selected.
                    const bool select = st.requestedPage == which;
                    return ImGui::BeginTabItem(label, nullptr, select ? ImGuiTabItemFlags_SetSelected : 0);
                };
                if (page("Options", DebugConsole::Page::Options)) {
                    DrawOptions(st);
                    ImGui::EndTabItem();
                }
                if (page("Log", DebugConsole::Page::Log)) {
                    DrawLog(st);
                    ImGui::EndTabItem();
                }
                if (page("System", DebugConsole::Page::System)) {
                    DrawSystem();
                    ImGui::EndTabItem();
                }
                // A request counts for one draw. Left in place, it would force its tab in every
                // frame and the reader could not switch. While the tab bar is not drawn, the
                // request waits.
                st.requestedPage.reset();
                ImGui::EndTabBar();
            }
        }
        // ImGui needs End for every Begin, even when Begin returned false for a window with
        // nothing to draw.
        ImGui::End();
        // The window's close button clears `open`. Hiding waits until the window is finished, and
        // its clearing of the rectangles then covers this draw too.
        if (!open) DebugConsole::HidePanel();
    }
};

}  // namespace

void DebugConsole::Init() {
    ConsoleState& st = State();
    // The root marks the console as made; a second pass would build another trigger and replace
    // the collected log.
    if (st.root) return;
    Engine::GameObject* root = Engine::GameObject::Create(RootObjectName);
    Engine::DontDestroyOnLoad(root);
    st.root = root;
    st.log = std::make_unique<DebugConsoleLog>();

    Engine::RectTransform* canvasRect = Engine::RectTransform::Create(TriggerCanvasName, root->transform());
    canvasRect->gameObject()->AddComponent<Engine::Canvas>()->SetSortingOrder(kTriggerSortingOrder);
    canvasRect->gameObject()->AddComponent<Engine::UI::CanvasScaler>();

    Engine::RectTransform* trigger = Engine::RectTransform::Create(TriggerContainerName, canvasRect);
    // Middle of the left edge: the corners belong to the game's own UI (item row, build label).
    trigger->SetAnchors({0, 0.5f}, {0, 0.5f});
    trigger->SetPivot({0, 0.5f});
    trigger->SetAnchoredPosition({8, 0});
    trigger->SetSizeDelta({48, 48});
    auto* image = trigger->gameObject()->AddComponent<Engine::UI::Image>();
    image->SetColor(Engine::Color(0.29f, 0.44f, 0.65f, 0.85f));
    // Without the sprite, or when loading it fails, the button stays a plain coloured rectangle.
    if (Engine::Assets::Exists(kTriggerSprite)) {
        std::string error;
        if (auto sprite = Engine::Assets::Load<Engine::Sprite>(kTriggerSprite, error)) {
            image->SetSprite(sprite);
            image->SetType(Engine::UI::Image::Type::Sliced);
        }
    }
    auto* button = trigger->gameObject()->AddComponent<Engine::UI::Button>();
    // The subscription is stored with the button itself, so nothing else has to keep it.
    button->AddDisposable(button->OnClickAsObservable().Subscribe([] {
        if (IsPanelShown()) HidePanel();
        else ShowPanel();
    }));
    Engine::RectTransform* label = Engine::RectTransform::Create("Label", trigger);
    // Anchors at opposite corners with no extra size make the label fill the trigger.
    label->SetAnchors({0, 0}, {1, 1});
    label->SetSizeDelta({0, 0});
    auto* text = label->gameObject()->AddComponent<Engine::UI::Text>();
    text->SetText("DBG");
    text->SetFontSize(16);
    text->SetAlignment(Engine::UI::TextAnchor::MiddleCenter);
    text->SetColor(Engine::Color::White());
    // Keeps the label from taking the clicks meant for the button beneath it.
    text->SetRaycastTarget(false);
}

bool DebugConsole::IsInitialized() {
    auto* rt = Engine::Runtime::TryCurrent();
    auto* st = rt ? rt->FindService<ConsoleState>() : nullptr;
    return st && st->root;
}

void DebugConsole::AddOptionContainer(std::shared_ptr<IDebugOptionContainer> container) {
    if (!container) return;
    ConsoleState& st = State();
    // Adding the same container again changes nothing; otherwise its entries would be listed
    // twice.
    for (auto& r : st.containers)
        if (r.container == container) return;
    // The handler finds the state when it is called instead of capturing it, so a notice that
    // comes without a runtime or state is ignored. The handle is taken before the container is
    // moved into the list.
    auto handle = container->PropertyChanged.Add([](const void*, const std::string& name) {
        if (auto* rt = Engine::Runtime::TryCurrent())
            if (auto* s = rt->FindService<ConsoleState>()) s->Refresh(name);
    });
    st.containers.push_back({std::move(container), handle});
}

std::vector<DebugOption> DebugConsole::Entries() {
    std::vector<DebugOption> out;
    auto* rt = Engine::Runtime::TryCurrent();
    auto* st = rt ? rt->FindService<ConsoleState>() : nullptr;
    if (!st) return out;
    for (auto& r : st->containers)
        for (DebugOption& o : r.container->Options()) out.push_back(std::move(o));
    return out;
}

// The request is kept in the state, so it can be made before the panel is first opened.
void DebugConsole::ShowPage(Page page) { State().requestedPage = page; }

std::vector<DebugConsoleLog::Line> DebugConsole::LogLines(Engine::LogLevel atLeast) {
    auto* rt = Engine::Runtime::TryCurrent();
    auto* st = rt ? rt->FindService<ConsoleState>() : nullptr;
    return st && st->log ? st->log->Lines(atLeast) : std::vector<DebugConsoleLog::Line>{};
}

void DebugConsole::SetLogFilter(Engine::LogLevel atLeast) { State().logFilter = atLeast; }

void DebugConsole::ShowPanel() {
    ConsoleState& st = State();
    if (!st.root) {
        Engine::Log::Error("Debug console: ShowPanel before Init");
        return;
    }
    // Reads every value again, which picks up changes made without a notice while the panel was
    // closed.
    st.Refresh({});
    // Later openings activate the same object again, so its drawer is registered once.
    if (!st.panel) {
        Engine::GameObject* panel = Engine::GameObject::Create(PanelObjectName, st.root->transform());
        panel->AddComponent<DebugConsolePanel>();
        st.panel = panel;
    }
    st.panel->SetActive(true);
}

void DebugConsole::HidePanel() {
    auto* rt = Engine::Runtime::TryCurrent();
    auto* st = rt ? rt->FindService<ConsoleState>() : nullptr;
    if (!st) return;
    if (st->panel) st->panel->SetActive(false);
    // Without this, EntryRect would go on giving the positions of controls no longer on the
    // screen.
    st->rects.clear();
}

bool DebugConsole::IsPanelShown() {
    auto* rt = Engine::Runtime::TryCurrent();
    auto* st = rt ? rt->FindService<ConsoleState>() : nullptr;
    return st && st->panel && st->panel->activeSelf();
}

std::optional<Engine::Rect> DebugConsole::EntryRect(const std::string& name, Part part) {
    auto* rt = Engine::Runtime::TryCurrent();
    auto* st = rt ? rt->FindService<ConsoleState>() : nullptr;
    if (!st) return std::nullopt;
    auto it = st->rects.find({name, static_cast<int>(part)});
    if (it == st->rects.end()) return std::nullopt;
    return it->second;
}

}  // namespace QV
