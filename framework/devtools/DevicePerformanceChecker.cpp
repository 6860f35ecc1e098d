/*
 * Chooses a render quality tier and applies it. Decide takes the first source that answers: an
 * explicit override, a stored result of the same build, a fresh measurement, or the default; only
 * a measurement is written to the preference store. MeasureProbe yields the kind of figure Decide
 * expects from `measure`, a frame time in milliseconds, which TierFor turns into a tier. The
 * latest decision stays in a file-wide variable that Last hands out.
 */
#include "tarn/framework/devtools/DevicePerformanceChecker.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/render/ParticleSystem.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/Surface.h"

namespace QV {

using Engine::QualitySettings;
using Engine::QualityTier;

double DevicePerformanceChecker::addedMillisecondsPerFrame = 0;

namespace {

// Holds Result's initial values until Decide has run.
DevicePerformanceChecker::Result g_last;

// Turns the probe's boxes, so that every frame draws a changed picture.
class ProbeSpin final : public Engine::Component {
protected:
    // Scaled by the frame's delta time, so the turn per frame follows the step MeasureProbe passes
    // in.
    void Update() override { transform()->Rotate(Engine::Vector3(0, 40, 15) * Engine::Time::deltaTime()); }
};

// Roughly a busy stage: a grid of lit boxes (about 7k triangles), two particle
// fountains and a sky, seen from above at an angle.
void BuildProbeScene() {
    auto* camGo = Engine::GameObject::Create("ProbeCamera");
    camGo->transform()->SetPosition({0, 14, -18});
    camGo->transform()->LookAt({0, 0, 0});
    auto* cam = camGo->AddComponent<Engine::Camera>();
    cam->SetClearFlags(Engine::CameraClearFlags::Skybox);
    auto* sun = Engine::GameObject::Create("ProbeSun");
    sun->transform()->SetRotation(Engine::Euler(Engine::Vector3(50, -30, 0)));
    sun->AddComponent<Engine::Light>();
    auto mesh = Engine::Mesh::CreatePrimitive(Engine::PrimitiveType::Box);
    auto* grid = Engine::GameObject::Create("ProbeGrid");
    grid->AddComponent<ProbeSpin>();
    // 24 by 24 gives 576 boxes of 12 triangles, 6912 in all. They share one mesh and, as children
    // of the grid, turn with its single ProbeSpin.
    for (int x = -12; x < 12; ++x)
        for (int z = -12; z < 12; ++z) {
            auto* box = Engine::GameObject::Create("Box");
            box->transform()->SetParent(grid->transform(), false);
            box->transform()->SetLocalPosition({x * 1.2f, 0, z * 1.2f});
            box->AddComponent<Engine::MeshRenderer>()->SetMesh(mesh);
        }
    for (float x : {-5.f, 5.f}) {
        auto* fx = Engine::GameObject::Create("ProbeFountain");
        fx->transform()->SetPosition({x, 1, 0});
        auto* ps = fx->AddComponent<Engine::ParticleSystem>();
        ps->main().looping = true;
        ps->main().maxParticles = 400;
        ps->emission().rateOverTime = 400;
        ps->Play();
    }
}

// Sorts its own copy. For an even count it returns the upper of the two middle values, so 24
// samples give the 13th smallest; a few slow outliers hardly move it.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ExtraMs() {
    double extra = DevicePerformanceChecker::addedMillisecondsPerFrame;
    // Added on top of the test hook's figure; text that is not a number counts as 0, which is what
    // atof returns for it.
    if (const char* env = std::getenv("TARN_QUALITY_PROBE_EXTRA_MS"); env && *env) extra += std::atof(env);
    return extra;
}

}  // namespace

// Both limits are inclusive: 8.0 ms is still High, 8.1 ms is Medium and 16.1 ms is Low.
QualityTier DevicePerformanceChecker::TierFor(double frameMs) {
    if (frameMs <= HighMs) return QualityTier::High;
    if (frameMs <= MediumMs) return QualityTier::Medium;
    return QualityTier::Low;
}

std::optional<DevicePerformanceChecker::Result> DevicePerformanceChecker::Stored() {
    const std::string text = Engine::PlayerPrefs::GetString(PrefsKey);
    if (text.empty()) return std::nullopt;
    try {
        auto j = nlohmann::json::parse(text);
        // at() throws when the key is absent and the catch below turns that into "nothing stored";
        // the other two keys have fallbacks and may be absent.
        auto tier = QualitySettings::Parse(j.at("tier").get<std::string>());
        if (!tier) return std::nullopt;
        Result r;
        r.tier = *tier;
        r.frameMs = j.value("frameMs", 0.0);
        r.build = j.value("build", std::string());
        // Store does not write the source, so it is set here.
        r.source = "stored";
        return r;
    } catch (const std::exception& e) {
        Engine::Log::WarningF("The stored device performance cannot be read ({}); measuring again", e.what());
        return std::nullopt;
    }
}

void DevicePerformanceChecker::Store(const Result& r) {
    nlohmann::json j = {{"tier", QualitySettings::Name(r.tier)}, {"frameMs", r.frameMs}, {"build", r.build}};
    Engine::PlayerPrefs::SetString(PrefsKey, j.dump());
    Engine::PlayerPrefs::Save();
}

DevicePerformanceChecker::Result DevicePerformanceChecker::Decide(std::optional<QualityTier> override, const std::string& build,
                                                                  const std::function<double()>& measure) {
    Result r;
    // Read before the override is looked at, because that branch borrows the stored frame time.
    auto stored = Stored();
    if (override) {
        // An override is not stored, so a later start without one finds the earlier measurement
        // unchanged.
        r.tier = *override;
        r.source = "override";
        // The figure measured earlier still tells the debug menu how fast the device is.
        if (stored) r.frameMs = stored->frameMs;
        r.build = build;
    } else if (stored && stored->build == build) {
        r = *stored;
    } else if (measure) {
        r.frameMs = measure();
        r.tier = TierFor(r.frameMs);
        r.build = build;
        r.source = "measured";
        Store(r);
        Engine::Log::InfoF("Device performance: {:.1f} ms a probe frame, quality {}", r.frameMs, QualitySettings::Name(r.tier));
    } else {
        // The tier keeps Result's initial value, High.
        r.source = "default";
        r.build = build;
    }
    // Reached from every branch, so a stored or default tier is applied just like a measured one.
    QualitySettings::SetCurrent(QualitySettings::For(r.tier));
    g_last = r;
    return r;
}

double DevicePerformanceChecker::MeasureProbe(Engine::Surface& surface) {
    Engine::RuntimeOptions options;
    Engine::Runtime probe(options);
    // Builds the probe scene in code, whatever scene name is asked for.
    probe.SetSceneSource([](Engine::Scene&, std::string&) {
        BuildProbeScene();
        return true;
    });
    surface.AttachTo(probe);
    std::vector<double> times;
    if (probe.StartFirstScene("QualityProbe")) {
        // Read once, so every sample gets the same addition.
        const double extra = ExtraMs();
        for (int i = 0; i < WarmupFrames + MeasuredFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // A fixed step moves the scene equally far per frame on every device; only the real
            // time spent on it differs.
            probe.Step(1.f / 60.f);
            // The frame counts once the GPU has drawn it, not when its commands were queued.
            surface.WaitForGpu();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // Warm-up frames are drawn but not counted, which keeps first-use costs out of the
            // median.
            if (i >= WarmupFrames) times.push_back(ms + extra);
        }
    }
    // Runs while `probe` still exists, and also when the scene did not start; in that case there
    // are no samples and the result is 0.
    surface.Detach();
    return Median(times);
}

const DevicePerformanceChecker::Result& DevicePerformanceChecker::Last() { return g_last; }

}  // namespace QV
