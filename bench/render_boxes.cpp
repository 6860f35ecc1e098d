// Frames per second of the renderer drawing a field of boxes offscreen at 1280x720, as a stage
// full of items would be: one ground plane, one light, sky, and N boxes in a few colours. Each
// frame runs in turn with a frame of an empty scene (a camera clearing to the sky) on a picture
// of the same size and samples.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/bench/Paired.h"

namespace {

using namespace Engine;

void RenderBoxes(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    std::string error;
    Runtime empty;
    auto emptySurface = Graphics::OpenOffscreen(empty, {1280, 720, samples}, error);
    {
        Runtime::CurrentScope current(empty);
        empty.StartFirstScene("Empty");
        auto* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
    }
    Runtime rt;
    Runtime::CurrentScope current(rt);
    auto surface = Graphics::OpenOffscreen(rt, {1280, 720, samples}, error);
    if (!surface || !emptySurface) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->SetFieldOfView(40);
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Euler(50, -30, 0));
    sun->AddComponent<Light>();
    auto* ground = GameObject::Create("Ground")->AddComponent<MeshRenderer>();
    ground->SetPrimitive(PrimitiveType::Plane);
    ground->transform()->SetLocalScale({10, 1, 10});
    ground->SetSharedMaterial(std::make_shared<Material>("Ground", Color(0.55f, 0.8f, 0.5f)));

    const Color palette[] = {{1, 0.48f, 0.42f}, {1, 0.82f, 0.4f}, {0.44f, 0.84f, 0.7f}, {0.45f, 0.66f, 1}};
    std::shared_ptr<Material> mats[4];
    for (int i = 0; i < 4; ++i) mats[i] = std::make_shared<Material>("Item", palette[i]);
    // A square field of boxes that fills the view, whatever the count.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
    float spacing = 1.25f;
    float half = side * spacing * 0.5f;
    for (int i = 0; i < boxes; ++i) {
        auto* r = GameObject::Create("Box")->AddComponent<MeshRenderer>();
        r->SetPrimitive(PrimitiveType::Box);
        r->SetSharedMaterial(mats[i % 4]);
        r->transform()->SetPosition({(i % side) * spacing - half, 0.5f, (i / side) * spacing - half});
        r->transform()->SetLocalScale(Vector3(0.8f));
    }
    cam->transform()->SetPosition({0, half * 1.1f + 4, -half * 1.6f - 4});
    cam->transform()->LookAt(Vector3(0, 0, 0));

    rt.StepFrames(3);  // shaders and buffers warm up
    glFinish();
    // The software rasteriser works on its own threads; waiting for it counts the whole frame.
    auto frameOf = [](Runtime& r) {
        Runtime::CurrentScope scope(r);
        r.Step(1.f / 60.f);
        glFinish();
    };
    for (int i = 0; i < 3; ++i) frameOf(empty);
    TarnBench::RunPaired(state, [&] { frameOf(rt); }, [&] { frameOf(empty); });
    Runtime::CurrentScope again(rt);
    auto& rs = rt.Service<RenderSystem>();
    state.counters["fps"] = state.counters["us"] > 0 ? 1e6 / state.counters["us"] : 0;
    state.counters["triangles"] = rs.triangles();
    state.counters["drawCalls"] = rs.drawCalls();
    state.counters["msaa"] = surface->samples();
}

BENCHMARK(RenderBoxes)
    ->ArgNames({"boxes", "msaa"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
