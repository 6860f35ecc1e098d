// Cost of the UI per frame: layout of the sample canvas, building its triangles, pointer hit
// tests, laying out a paragraph, and one immediate-mode GUI frame (all on the CPU, no surface).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <string>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/EventSystem.h"
#include "tarn/engine/ui/Font.h"
#include "tarn/engine/ui/ImGuiLayer.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/engine/ui/TextLayout.h"
#include "tarn/app/demos/UiGallery.h"
#include "tarn/engine/ui/UiSystem.h"

namespace {

using namespace Engine;

struct Scene {
    Runtime rt;
    UI::UiGallery gallery;
    Scene() {
        rt.StartFirstScene("Bench");
        Screen::SetPlatformSize(1280, 720);
        auto* cam = GameObject::Create("UICamera")->AddComponent<Camera>();
        gallery = UI::UiGallery::Build(std::string(TARN_SOURCE_DIR) + "/content", cam);
        rt.StepFrames(2);
    }
};

void BM_UiLayoutSampleCanvas(benchmark::State& state) {
    Scene s;
    auto& ui = UI::UiSystem::Get();
    for (auto _ : state) ui.UpdateLayout();
}
BENCHMARK(BM_UiLayoutSampleCanvas);

// The pass after a label changed its text (a counter ticking).
void BM_UiLayoutSampleCanvasTextChanged(benchmark::State& state) {
    Scene s;
    auto& ui = UI::UiSystem::Get();
    int n = 0;
    for (auto _ : state) {
        s.gallery.clicksLabel->SetText("Clicks: " + std::to_string(++n % 2));
        ui.UpdateLayout();
    }
}
BENCHMARK(BM_UiLayoutSampleCanvasTextChanged);

// A full layout: the screen turns between landscape and portrait every pass.
void BM_UiLayoutSampleCanvasScreenTurned(benchmark::State& state) {
    Scene s;
    auto& ui = UI::UiSystem::Get();
    bool portrait = false;
    for (auto _ : state) {
        portrait = !portrait;
        Screen::SetPlatformSize(portrait ? 720 : 1280, portrait ? 1280 : 720);
        ui.UpdateLayout();
    }
}
BENCHMARK(BM_UiLayoutSampleCanvasScreenTurned);

void BM_UiBuildTrianglesSampleCanvas(benchmark::State& state) {
    Scene s;
    auto& ui = UI::UiSystem::Get();
    std::size_t vertices = 0;
    for (auto _ : state) vertices = ui.BuildDrawData().vertices.size();
    state.counters["graphics"] = ui.graphicsDrawn();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["drawCalls"] = static_cast<double>(ui.drawData().commands.size());
}
BENCHMARK(BM_UiBuildTrianglesSampleCanvas);

void BM_UiRaycastSampleCanvas(benchmark::State& state) {
    Scene s;
    auto* events = UI::EventSystem::current();
    for (auto _ : state) benchmark::DoNotOptimize(events->RaycastAll({640, 360}));
}
BENCHMARK(BM_UiRaycastSampleCanvas);

void BM_UiSampleCanvasFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.rt.Step(1 / 60.f);
}
BENCHMARK(BM_UiSampleCanvasFrame);

void BM_TextLayoutParagraph(benchmark::State& state) {
    auto font = FontLibrary::DefaultFont();
    UI::TextSettings st;
    st.font = font.get();
    st.fontSize = 20;
    st.rect = {0, 0, 400, 1000};
    std::string text;
    for (int i = 0; i < 10; ++i) text += "The <color=red>quick</color> brown fox jumps over the lazy dog \u8a2d\u5b9a\u3092\u53cd\u6620. ";
    for (auto _ : state) benchmark::DoNotOptimize(UI::LayoutText(text, st).quads.size());
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_TextLayoutParagraph);

// Reading the UI's font files (the default font and its fallbacks), which the first text of a
// process does once.
void BM_UiFontFilesLoad(benchmark::State& state) {
    auto files = FontLibrary::ResolvedFontFiles();
    for (auto _ : state)
        for (auto& f : files) {
            std::string error;
            benchmark::DoNotOptimize(Font::LoadFile(f, error));
        }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_UiFontFilesLoad)->Unit(benchmark::kMillisecond);

void BM_ImGuiFrameWithLogWindow(benchmark::State& state) {
    Runtime rt;
    rt.StartFirstScene("Bench");
    auto& gui = UI::ImGuiLayer::Get();
    auto d = gui.AddDrawer([] {
        ImGui::Begin("Log");
        for (int i = 0; i < 40; ++i) UI::Gui::RichText("<color=yellow>warning</color> line with some text");
        ImGui::End();
    });
    for (auto _ : state) gui.BuildFrame();
}
BENCHMARK(BM_ImGuiFrameWithLogWindow);

}  // namespace

BENCHMARK_MAIN();
