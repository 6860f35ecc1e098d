// Cost of the UI per frame: layout of the sample canvas, building its triangles, pointer hit
// tests, laying out a paragraph, and one immediate-mode GUI frame (all on the CPU, no surface).
// Each runs in turn with its baseline: the same step on an empty canvas (a frame of it for the
// frame), the font's advances of the paragraph's characters, reading the font files' bytes, and
// an immediate-mode frame without windows.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <fstream>
#include <iterator>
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
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/bench/Paired.h"

namespace {

using namespace Engine;

struct Scene {
    Runtime rt;
    UI::UiGallery gallery;
    Scene() {
        rt.StartFirstScene("Bench");
        Screen::SetPlatformSize(1280, 720);
        auto* cam = GameObject::Create("UICamera")->AddComponent<Camera>();
        gallery = UI::UiGallery::Build(TARN_BINARY_DIR "/share/tarn/content", cam);
        rt.StepFrames(2);
    }
};

// A runtime with the same camera and an empty screen-space canvas.
struct EmptyCanvas {
    Runtime rt;
    EmptyCanvas() {
        Runtime::CurrentScope current(rt);
        rt.StartFirstScene("Empty");
        auto* cam = GameObject::Create("UICamera")->AddComponent<Camera>();
        auto* canvas = RectTransform::Create("Canvas")->gameObject()->AddComponent<Canvas>();
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(cam);
        rt.StepFrames(2);
    }
};

// `measured` in the gallery's runtime beside `baseline` in an empty canvas's, in turn.
template <class M, class B>
void BesideEmpty(benchmark::State& state, Scene& s, M measured, B baseline) {
    EmptyCanvas empty;
    TarnBench::RunPaired(
        state,
        [&] {
            Runtime::CurrentScope current(s.rt);
            measured();
        },
        [&] {
            Runtime::CurrentScope current(empty.rt);
            baseline();
        });
}

void BM_UiLayoutSampleCanvas(benchmark::State& state) {
    Scene s;
    auto layout = [] { UI::UiSystem::Get().UpdateLayout(); };
    BesideEmpty(state, s, layout, layout);
}
BENCHMARK(BM_UiLayoutSampleCanvas);

// The pass after a label changed its text (a counter ticking).
void BM_UiLayoutSampleCanvasTextChanged(benchmark::State& state) {
    Scene s;
    int n = 0;
    BesideEmpty(
        state, s,
        [&] {
            s.gallery.clicksLabel->SetText("Clicks: " + std::to_string(++n % 2));
            UI::UiSystem::Get().UpdateLayout();
        },
        [] { UI::UiSystem::Get().UpdateLayout(); });
}
BENCHMARK(BM_UiLayoutSampleCanvasTextChanged);

// A full layout: the screen turns between landscape and portrait every pass.
void BM_UiLayoutSampleCanvasScreenTurned(benchmark::State& state) {
    Scene s;
    bool portrait = false;
    auto turned = [&] {
        portrait = !portrait;
        Screen::SetPlatformSize(portrait ? 720 : 1280, portrait ? 1280 : 720);
        UI::UiSystem::Get().UpdateLayout();
    };
    BesideEmpty(state, s, turned, turned);
}
BENCHMARK(BM_UiLayoutSampleCanvasScreenTurned);

void BM_UiBuildTrianglesSampleCanvas(benchmark::State& state) {
    Scene s;
    std::size_t vertices = 0;
    BesideEmpty(
        state, s, [&] { vertices = UI::UiSystem::Get().BuildDrawData().vertices.size(); },
        [] { benchmark::DoNotOptimize(UI::UiSystem::Get().BuildDrawData().vertices.size()); });
    Runtime::CurrentScope current(s.rt);
    auto& ui = UI::UiSystem::Get();
    state.counters["graphics"] = ui.graphicsDrawn();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["drawCalls"] = static_cast<double>(ui.drawData().commands.size());
}
BENCHMARK(BM_UiBuildTrianglesSampleCanvas);

void BM_UiRaycastSampleCanvas(benchmark::State& state) {
    Scene s;
    auto raycast = [] {
        if (auto* events = UI::EventSystem::current()) benchmark::DoNotOptimize(events->RaycastAll({640, 360}));
    };
    BesideEmpty(state, s, raycast, raycast);
}
BENCHMARK(BM_UiRaycastSampleCanvas);

void BM_UiSampleCanvasFrame(benchmark::State& state) {
    Scene s;
    auto step = [] { Runtime::Current().Step(1 / 60.f); };
    BesideEmpty(state, s, step, step);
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
    const std::u32string chars = UI::DecodeUtf8(text);
    TarnBench::RunPaired(
        state, [&] { benchmark::DoNotOptimize(UI::LayoutText(text, st).quads.size()); },
        [&] {
            float x = 0;
            for (char32_t c : chars) x += font->Advance(c, 20);
            benchmark::DoNotOptimize(x);
        });
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_TextLayoutParagraph);

// Reading the UI's font files (the default font and its fallbacks), which the first text of a
// process does once.
void BM_UiFontFilesLoad(benchmark::State& state) {
    auto files = FontLibrary::ResolvedFontFiles();
    TarnBench::RunPaired(
        state,
        [&] {
            for (auto& f : files) {
                std::string error;
                benchmark::DoNotOptimize(Font::LoadFile(f, error));
            }
        },
        [&] {
            for (auto& f : files) {
                std::ifstream in(f, std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                benchmark::DoNotOptimize(bytes.data());
            }
        });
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
    Runtime bare;
    {
        Runtime::CurrentScope current(bare);
        bare.StartFirstScene("Bare");
    }
    TarnBench::RunPaired(
        state, [&] { gui.BuildFrame(); },
        [&] {
            Runtime::CurrentScope current(bare);
            UI::ImGuiLayer::Get().BuildFrame();
        });
}
BENCHMARK(BM_ImGuiFrameWithLogWindow);

}  // namespace

BENCHMARK_MAIN();
