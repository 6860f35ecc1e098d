// The game in the browser: the same runtime and game set-up as the desktop program, stepped once
// per animation frame of the page. Content is packed with the page under /content; the save
// record lives in the page's local storage through the preference store.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

#include "tarn/app/samples/SampleCatalog.h"
#include "tarn/engine/audio/AudioSystem.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/input/Input.h"
#include "tarn/engine/net/HttpClient.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/QualitySettings.h"
#include "tarn/engine/render/WindowSurface.h"
#include "tarn/framework/devtools/DevicePerformanceChecker.h"
#include "tarn/game/ui/BuildVersionText.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/bot/AutoplayBot.h"
#include "tarn/game/data/UserSaveData.h"
#include "tarn/game/flow/MainGameScene.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/services/AdsCanvasPresenter.h"
#include "tarn/game/stage/ItemStockModel.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/PlayerModel.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/TitleCard.h"

namespace {

struct LateFile {
    std::string path;  // relative to the content root
    std::string url;
};

struct WebGame {
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::WindowSurface> window;
    std::shared_ptr<Tarn::AutoplayBot> bot;
    std::vector<LateFile> lateFiles;
    std::size_t lateLeft = 0;
    double lastMs = 0;
    long frames = 0;
};
WebGame* g_game = nullptr;

// "?autoplay=N" in the page's address: the game's bot plays N stages (0: on and on), as
// `tarn --autoplay --stages=N` does on the desktop.
EM_JS(int, tarn_web_autoplay_stages, (), {
    var value = new URLSearchParams(location.search).get('autoplay');
    if (value === null) return -1;
    var n = parseInt(value, 10);
    return isNaN(n) || n < 0 ? 0 : n;
});

// "?quality=low|medium|high" in the page's address overrides the measured tier, as
// `tarn --quality` does on the desktop.
EM_JS(int, tarn_web_quality_override, (), {
    var value = new URLSearchParams(location.search).get('quality');
    return value === 'low' ? 0 : value === 'medium' ? 1 : value === 'high' ? 2 : -1;
});

// "?demo=NAME" in the page's address opens a sample scene instead of the game, as
// `tarn --demo NAME` does on the desktop. The name is only looked up in the catalogue.
EM_JS(void, tarn_web_demo, (char* out, int size), {
    stringToUTF8(new URLSearchParams(location.search).get('demo') || '', out, size);
});

// The content files the page fetches once the game draws (the music and the longer effects), so a
// first visit downloads only what the first frames need: "path<TAB>url" lines, from the list the
// build wrote into the page.
EM_JS(char*, tarn_web_late_files, (), {
    var late = Module.tarnLateFiles || {};
    var text = Object.keys(late).map(function (path) {
        return path + '\t' + new URL(late[path], location.href).href;
    }).join('\n');
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

std::vector<LateFile> ReadLateFiles() {
    std::vector<LateFile> files;
    char* text = tarn_web_late_files();
    std::string lines = text;
    std::free(text);
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (auto tab = line.find('\t'); tab != std::string::npos) files.push_back({line.substr(0, tab), line.substr(tab + 1)});
        start = end + 1;
    }
    return files;
}

// A load of a late file waits for it (the music starts when it comes); one that cannot be fetched
// fails as a missing file would, and the game plays on without that sound.
void FetchLateFiles(WebGame& game, const std::string& contentRoot) {
    for (const LateFile& file : game.lateFiles) {
        Engine::HttpRequest request;
        request.method = "GET";
        request.url = file.url;
        request.cacheable = true;  // content-hashed names: the offline cache serves them too
        Engine::HttpClient::Current().Send(std::move(request), [&game, file, contentRoot](const Engine::HttpResponse& r) {
            if (r.error.empty() && r.status == 200) {
                const std::filesystem::path target = std::filesystem::path(contentRoot) / file.path;
                std::error_code ec;
                std::filesystem::create_directories(target.parent_path(), ec);
                std::ofstream out(target, std::ios::binary);
                out.write(reinterpret_cast<const char*>(r.body.data()), static_cast<std::streamsize>(r.body.size()));
                if (!out) Engine::Log::WarningF("Cannot keep {}: the file cannot be written", file.path);
            } else {
                Engine::Log::WarningF("{} did not arrive: {}", file.path, r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error);
            }
            Engine::Assets::MarkArrived(file.path);
            if (--game.lateLeft == 0) EM_ASM({ if (Module.onLateFiles) Module.onLateFiles(); });
        });
    }
}

constexpr float kMaxDeltaTime = 0.1f;  // a stalled tab counts as this much time

// The most drawing-buffer pixels per CSS pixel; the engine's page takes the device's own ratio up
// to this: sharp text on DPR-3 phones. The device's quality tier lowers it where the frame budget
// is tight (Engine::QualitySettings, measured by the device performance checker).
float MaxPixelRatio() { return 3.f; }

void Frame(void* arg) {
    auto& game = *static_cast<WebGame*>(arg);
    Engine::Runtime& rt = *game.runtime;
    if (rt.quitRequested) {
        emscripten_cancel_main_loop();
        return;
    }
    game.window->PumpEvents();
    double now = emscripten_get_now();
    float dt = game.frames == 0 ? 1.f / 60.f : static_cast<float>((now - game.lastMs) / 1000.0);
    game.lastMs = now;
    try {
        rt.Step(std::clamp(dt, 0.f, kMaxDeltaTime));
    } catch (const std::exception& e) {
        // The desktop program would end with this message; the page shows it and stops stepping.
        Engine::Log::ErrorF("The game stopped: {}", e.what());
        EM_ASM({ if (Module.onFatal) Module.onFatal('The game stopped: ' + UTF8ToString($0)); }, e.what());
        emscripten_cancel_main_loop();
        return;
    }
    if (++game.frames == 1) {
        // The page's loading screen goes once there is something to see; what can come later
        // starts on its way now, rather than competing with the first download.
        EM_ASM({
            Module.tarnFirstFrameMs = performance.now();
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
        if (game.lateFiles.empty()) EM_ASM({ if (Module.onLateFiles) Module.onLateFiles(); });
        else FetchLateFiles(game, rt.options().contentPath);
    }
}

}  // namespace

// What the page's tests read: the scene's state, the player and what it carries, the clears saved.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarn_web_state() {
    static std::string text;
    nlohmann::json s = {{"frames", g_game ? g_game->frames : 0}};
    if (g_game && g_game->runtime) {
        if (auto* scene = Engine::FindObjectOfType<Tarn::MainGameScene>()) {
            s["mainGame"] = static_cast<int>(scene->State());
            s["mainGameRunning"] = scene->State() == Tarn::MainGameScene::GameState::Main;
            if (auto* stage = scene->Stage(); stage && stage->Model()) s["stage"] = stage->Model()->Id();
            if (auto* player = scene->Player()) {
                auto p = player->transform()->position();
                s["player"] = {p.x, p.y, p.z};
                if (player->Model()) s["carried"] = player->Model()->ItemStock()->Quantity();
            }
        }
        s["clearCount"] = Tarn::UserSaveData::Load().ClearCount();
        s["title"] = Tarn::TitleCard::IsShowing();
        s["width"] = Engine::Screen::width();
        s["height"] = Engine::Screen::height();
        // Where the frame's parts lie, in drawing-buffer pixels from the bottom-left: a part
        // that keeps the size of the shape the page had before a turn shows here.
        auto rect = [](const Engine::Rect& r) { return nlohmann::json::array({r.x, r.y, r.width, r.height}); };
        int cw = 0, ch = 0;
        emscripten_get_canvas_element_size("#canvas", &cw, &ch);
        s["canvas"] = {cw, ch};
        s["safeArea"] = rect(Engine::Screen::safeArea());
        if (auto* scene = Engine::FindObjectOfType<Tarn::MainGameScene>(); scene && scene->mainCamera)
            s["camera"] = rect(scene->mainCamera->pixelRect());
        if (auto* canvas = g_game->runtime->Find("BannerAreaCanvas"))
            if (auto* strip = canvas->transform()->Find("BannerArea")) {
                s["banner"] = rect(Tarn::HudArea::ScreenRectOf(strip->GetComponent<Engine::RectTransform>()));
                // The strip is backed only under a banner on screen; before one the world shows there.
                auto* backing = strip->GetComponent<Engine::UI::Image>();
                s["bannerBacked"] = backing && backing->enabled();
            }
        // The stand-in advert drawn on the strip, while one is on screen.
        if (auto* overlay = g_game->runtime->Find(Tarn::AdsCanvasPresenter::ObjectName))
            if (auto* advert = overlay->transform()->Find("Banner"); advert && advert->gameObject()->activeInHierarchy())
                s["advert"] = rect(Tarn::HudArea::ScreenRectOf(advert->GetComponent<Engine::RectTransform>()));
    }
    text = s.dump();
    return text.c_str();
}

// The quality tier and its settings as JSON ({"tier":"medium","maxPixelRatio":1.5,...}).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarn_quality() {
    static std::string text;
    text = Engine::QualitySettings::Current().ToJson();
    return text.c_str();
}

int main() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Info);
    Engine::RuntimeOptions options;
    options.contentPath = "/content";
    options.dataPath = "/data";
    g_game = new WebGame();
    g_game->runtime = std::make_unique<Engine::Runtime>(options);
    Engine::Runtime& rt = *g_game->runtime;
    Tarn::InstallGame(rt);
    g_game->lateFiles = ReadLateFiles();
    g_game->lateLeft = g_game->lateFiles.size();
    for (const LateFile& file : g_game->lateFiles) Engine::Assets::MarkArriving(file.path);

    EM_ASM({ Module.tarnMaxPixelRatio = $0; }, MaxPixelRatio());
    Engine::WindowOptions wo;
    wo.samples = 0;  // multisampling costs more than it shows on phones' software paths
    std::string error;
    g_game->window = Engine::WindowSurface::Create(wo, error);
    if (!g_game->window) {
        Engine::Log::ErrorF("The game cannot draw: {}", error);
        EM_ASM({
            if (Module.onNoWebGL2) Module.onNoWebGL2(UTF8ToString($0));
            else if (Module.onFatal) Module.onFatal(UTF8ToString($0));
        }, error.c_str());
        return 1;
    }
    // The quality tier (measured on the page's canvas at first start and after an update) is what
    // the page reads for its pixel ratio: Module.tarnQuality, and tarn_quality() at any time.
    std::optional<Engine::QualityTier> qualityOverride;
    if (int q = tarn_web_quality_override(); q >= 0) qualityOverride = static_cast<Engine::QualityTier>(q);
    Engine::WindowSurface& canvas = *g_game->window;
    QV::DevicePerformanceChecker::Decide(qualityOverride, Tarn::BuiltBuildNumber(),
                                         [&canvas] { return QV::DevicePerformanceChecker::MeasureProbe(canvas); });
    EM_ASM({
        Module.tarnQuality = JSON.parse(UTF8ToString($0));
        // The tier can only lower the ratio; the page reads the cap again at its next measurement.
        Module.tarnMaxPixelRatio = Math.min(Module.tarnMaxPixelRatio || 3, Module.tarnQuality.maxPixelRatio);
    }, Engine::QualitySettings::Current().ToJson().c_str());
    g_game->window->AttachTo(rt);
    Engine::AudioSystem::Get().OpenDevice();
    std::string firstScene = "Boot";
    char demoName[64] = {};
    tarn_web_demo(demoName, sizeof demoName);
    const std::string demo = demoName;
    if (!demo.empty()) {
        const Samples::SampleInfo* sample = Samples::FindSample(demo);
        std::string problem;
        if (!sample) problem = "There is no sample \"" + demo + "\".";
        else if (sample->scene.empty() || sample->desktopOnly)
            problem = "The " + demo + " sample runs only in the desktop program: tarn --demo " + demo;
        if (!problem.empty()) {
            EM_ASM({ if (Module.onFatal) Module.onFatal(UTF8ToString($0)); }, problem.c_str());
            return 1;
        }
        Samples::RegisterSampleComponents();
        firstScene = sample->scene;
    }
    if (!rt.StartFirstScene(firstScene)) {
        Engine::Log::ErrorF("The first scene \"{}\" could not be loaded", firstScene);
        return 1;
    }
    if (int stages = tarn_web_autoplay_stages(); stages >= 0) {
        Tarn::AutoplaySettings settings;
        settings.stages = stages;
        g_game->bot = std::make_shared<Tarn::AutoplayBot>(settings);
        Engine::Input::AddSource(g_game->bot);
    }
    // Stepped by the browser's animation frames; main returns and the runtime stays.
    emscripten_set_main_loop_arg(Frame, g_game, 0, false);
    return 0;
}
