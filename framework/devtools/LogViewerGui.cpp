#include "tarn/framework/devtools/LogViewerGui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/framework/core/LogViewer.h"
#include "tarn/framework/core/QVDebug.h"

namespace QV {

namespace {

constexpr int kHookOrder = 1900;  // late update, before the GUI frame is built
constexpr float kBoxPadding = 6.f;

// The runtime's hook: whether the GUI already draws the viewer.
struct ViewerHook {
    Engine::Disposable drawer;
    bool installed = false;
    ~ViewerHook() { drawer.Dispose(); }
};

// Scroll positions last written back into the viewer; a different value there was set by code
// and is handed to the GUI.
struct ScrollSync {
    Engine::Vector2 writtenA{0, 0}, writtenB{0, 0};
};
ScrollSync& Sync() {
    static ScrollSync s;
    return s;
}

void TakeScroll(Engine::Vector2& field, Engine::Vector2& written) {
    if (field != written) {
        ImGui::SetScrollX(field.x);
        ImGui::SetScrollY(field.y);
    }
    field = written = Engine::Vector2(ImGui::GetScrollX(), ImGui::GetScrollY());
}

constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;

}  // namespace

void LogViewerGui::Register() { LogViewer::SetDrawer([](LogViewer& viewer) { Draw(viewer); }); }

void LogViewerGui::Install(Engine::Runtime& runtime) {
    runtime.AddSystem(Engine::FramePhase::LateUpdate, kHookOrder, [] {
        auto& hook = Engine::Runtime::Current().Service<ViewerHook>();
        if (hook.installed) return;
        LogViewer* viewer = LogViewer::Instance();
        if (!viewer || !viewer->IsShowLog()) return;
        hook.installed = true;
        hook.drawer = Engine::UI::ImGuiLayer::Get().AddDrawer([] {
            if (LogViewer* v = LogViewer::Instance()) v->OnGUI();
        });
    });
}

void LogViewerGui::Draw(LogViewer& viewer) {
    const int w = std::max(Engine::Screen::width(), 1), h = std::max(Engine::Screen::height(), 1);
    const LogViewer::Layout layout = LogViewer::LayoutFor(w, h);
    ScrollSync& sync = Sync();

    ImGui::SetNextWindowPos(ImVec2(layout.screen.x, layout.screen.y));
    ImGui::SetNextWindowSize(ImVec2(layout.screen.width, layout.screen.height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    ImGui::Begin("##QV.LogViewer", nullptr, kPlain | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar(3);

    // Left: one button per log.
    const float listWidth = layout.listButton.x + ImGui::GetStyle().ScrollbarSize;
    ImGui::BeginChild("##logs", ImVec2(listWidth, layout.screen.height), false);
    TakeScroll(viewer.scrollPosA, sync.writtenA);
    const auto& logs = viewer.DebugList();
    QVDebug* picked = nullptr;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(logs[i]->LogName().c_str(), ImVec2(layout.listButton.x, layout.listButton.y))) picked = logs[i];
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (picked) viewer.SelectLog(picked);

    // Right: the chosen log in a box, text at the left, centred in the box's height.
    ImGui::SameLine(0, 0);
    ImGui::BeginChild("##text", ImVec2(0, layout.screen.height), false, ImGuiWindowFlags_HorizontalScrollbar);
    TakeScroll(viewer.scrollPosB, sync.writtenB);
    if (QVDebug* shown = viewer.ShowLog()) {
        const std::string text = shown->Output();
        // The box keeps its width even where the screen cuts it off; the text wraps inside the
        // part that can be seen, so no line ends out of sight.
        const float visible = std::min(layout.textWidth, ImGui::GetContentRegionAvail().x);
        const float wrap = std::max(visible - 2 * kBoxPadding, 1.f);
        const ImVec2 size = Engine::UI::Gui::CalcRichTextSize(text, wrap);
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImVec2 box(std::max(layout.textWidth, 1.f), size.y + 2 * kBoxPadding);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(origin, ImVec2(origin.x + box.x, origin.y + box.y), ImGui::GetColorU32(ImGuiCol_FrameBg));
        draw->AddRect(origin, ImVec2(origin.x + box.x, origin.y + box.y), ImGui::GetColorU32(ImGuiCol_Border));
        ImGui::SetCursorScreenPos(ImVec2(origin.x + kBoxPadding, origin.y + (box.y - size.y) * 0.5f));
        Engine::UI::Gui::RichText(text, wrap);
        ImGui::SetCursorScreenPos(origin);
        ImGui::Dummy(box);
    }
    ImGui::EndChild();
    ImGui::End();

    // The two buttons lie over the text view, so they get a window of their own in front of it.
    const Engine::Rect& reset = layout.resetButton;
    const Engine::Rect& close = layout.closeButton;
    ImGui::SetNextWindowPos(ImVec2(reset.x, reset.y));
    ImGui::SetNextWindowSize(ImVec2(std::max(reset.xMax(), close.xMax()) - reset.x, close.yMax() - reset.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    ImGui::Begin("##QV.LogViewer.Buttons", nullptr, kPlain | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar(2);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    bool doReset = false, doClose = false;
    ImGui::SetCursorScreenPos(ImVec2(reset.x, reset.y));
    doReset = ImGui::Button("Reset", ImVec2(reset.width, reset.height));
    ImGui::SetCursorScreenPos(ImVec2(close.x, close.y));
    doClose = ImGui::Button("Close", ImVec2(close.width, close.height));
    ImGui::End();

    if (doReset) viewer.ResetLogs();
    if (doClose) viewer.Close();
}

}  // namespace QV
