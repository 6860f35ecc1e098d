/*
 * Publishes bundles with one tool, serves them on loopback with another, and then loads from them
 * on request. Two chains do the work. Update polls the child process in tool_ and moves phase_
 * from Publishing through Starting to Ready, or to Failed. A run goes from Run through Download
 * and LoadAssets to Finish by way of the loader's callbacks, with running_ set from start to end
 * so that runs do not overlap. The callbacks hold a Ref to the component and do nothing once it is
 * gone.
 */
#include "tarn/app/samples/AssetSample.h"

#include <fmt/format.h>

#include <filesystem>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/bundle/DownloadCache.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetBundleException.h"
#include "tarn/framework/assets/AssetLoader.h"

namespace Samples {

using namespace QV::AssetBundle;

namespace {

// Turns a stored exception into text by throwing it again, the standard way to get at its type.
// `e` must hold an exception. Bundle errors give the name of their type, other standard exceptions
// their message.
std::string Why(Engine::Error e) {
    try {
        std::rethrow_exception(e);
    } catch (const AssetBundleException& ex) {
        return ErrorTypeName(ex.ErrorType());
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

}  // namespace

// Builds the page before it looks for the tools, so that a failure has a label to appear in. It
// only launches the bundler; Update waits for it to end.
void AssetSample::Start() {
    Engine::Camera* cam = Engine::FindObjectOfType<Engine::Camera>();
    if (cam) {
        // Aimed above the loaded object, so that it stands below the page.
        cam->transform()->SetPosition({0, 2.4f, -9.5f});
        cam->transform()->LookAt({0, 4.6f, 0});
    }
    auto* sun = Engine::GameObject::Create("Sun");
    sun->transform()->SetRotation(Engine::Euler(50, -30, 0));
    sun->AddComponent<Engine::Light>();

    SamplePage page("Asset loading", "The content's bundles published with tarn-bundle and served over loopback; "
                                     "each run fetches the manifest, downloads a bundle and loads a texture and a template.",
                    cam, 900);
    statusLabel_ = page.Paragraph("", 64, 22);
    page.Buttons("Run again", [this] { Run(); }, "Clear the cache", [this] { ClearCache(); });
    page.Button("Stop the server", [this] { StopServer(); }, 52);
    runLabel_ = page.Paragraph("", 64, 22);
    bar_ = page.ProgressBar();
    Engine::RectTransform* row = page.Space(150);
    auto* frame = Engine::RectTransform::Create("Texture", row);
    frame->SetLayoutValues({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {150, 150});
    picture_ = frame->gameObject()->AddComponent<Engine::UI::Image>();
    // Fully transparent until a texture has arrived, so that no blank square shows.
    picture_->SetColor(Engine::Color(1, 1, 1, 0));
    page.Label("Runs", 22, 28)->SetColor(SamplePage::Muted);
    historyLabel_ = page.Paragraph("", 150, 20);

    const std::string bundler = ToolProcess::Find("tarn-bundle");
    // Looks for both tools at once, so a missing server is reported before time is spent on
    // building bundles.
    if (bundler.empty() || ToolProcess::Find("tarn-devserver").empty()) {
        phase_ = Phase::Failed;
        SetStatus("tarn-bundle and tarn-devserver are not beside tarn. Publish and serve by hand:\n"
                  "tarn-bundle build --config content/bundles/bundles.json --out DIR; tarn-devserver static --root DIR --port 8090",
                  false);
        return;
    }
    published_ = Engine::Application::persistentDataPath() + "/published-bundles";
    tool_ = std::make_unique<ToolProcess>();
    std::string error;
    // A false result means the process could not be launched. tool_ stays set in that case, but
    // Update does nothing in the Failed phase.
    if (!tool_->Start(bundler, {"build", "--config", Engine::Content::Root() + "/bundles/bundles.json", "--out", published_}, error)) {
        phase_ = Phase::Failed;
        SetStatus(error, false);
        return;
    }
    SetStatus("Publishing the bundles with tarn-bundle...", true);
}

// The loader's state and the config are global, and the config names this sample's server, so both
// are cleared along with the process.
void AssetSample::OnDestroy() {
    tool_.reset();
    AssetLoader::Release();
    AssetBundleConfig::SetInstance(nullptr);
}

// Checks the process without waiting for it, so the page stays responsive. With no process there
// is nothing to advance.
void AssetSample::Update() {
    if (!tool_) return;
    if (phase_ == Phase::Publishing) {
        // The lines are not needed here; the loop only empties the queue before the exit is
        // examined.
        while (tool_->PollLine()) {
        }
        if (tool_->Running()) return;
        if (tool_->exitCode() != 0) {
            phase_ = Phase::Failed;
            SetStatus("tarn-bundle failed: " + tool_->output(), false);
            tool_.reset();
            return;
        }
        // The bundler has ended with code 0, so the same tool_ object can now run the server.
        Serve();
    } else if (phase_ == Phase::Starting) {
        while (auto line = tool_->PollLine()) {
            // "serving DIR on 127.0.0.1:PORT"
            const auto at = line->rfind(" on 127.0.0.1:");
            if (!line->starts_with("serving ") || at == std::string::npos) continue;
            serverAddress_ = "http://127.0.0.1:" + line->substr(at + 14) + "/";
            auto config = std::make_shared<AssetBundleConfig>();
            config->loadType = LoadType::Network;
            config->assetBundleFolderName = "AssetBundles";
            config->defaultServerAddress = serverAddress_;
            config->defaultAssetVersion = "1";
            config->timeOutSeconds = 10;
            // Has to be in place before Run, whose loader calls depend on this server address.
            AssetBundleConfig::SetInstance(config);
            phase_ = Phase::Ready;
            SetStatus("Serving " + published_ + " at " + serverAddress_ + " (tarn-devserver static).", true);
            if (autoRun_) Run();
            // Cleared after the first time, so the sample starts at most one run by itself.
            autoRun_ = false;
            return;
        }
        // Tested only after the waiting lines have been read, so an address already printed is not
        // missed.
        if (!tool_->Running()) {
            // Retries once at most: Serve has set triedPreferred_ by now, so its second call
            // leaves preferredPort_ at 0 and another failure ends in the branch below.
            if (preferredPort_ != 0) {  // taken meanwhile: any free port then
                Serve();
                return;
            }
            phase_ = Phase::Failed;
            SetStatus("tarn-devserver ended: " + tool_->output(), false);
            tool_.reset();
        }
    }
}

void AssetSample::Serve() {
    // The download cache files a bundle under its URL: the configured port, when free, lets the
    // next start of the sample find what this one downloaded. Otherwise any free port.
    int port = 0;
    const std::string address = AssetBundleConfig::DefaultServerAddress();
    const std::string loopback = "http://127.0.0.1:";
    if (!triedPreferred_ && address.starts_with(loopback)) {
        // atoi stops at the first character that is not a digit, so "8090/" gives 8090. Without
        // digits it gives 0, which asks for any free port.
        port = std::atoi(address.c_str() + loopback.size());
        // Something already answers there, so the port is taken.
        if (ToolProcess::AnswersOnLoopback(port)) port = 0;
    }
    triedPreferred_ = true;
    preferredPort_ = port;
    std::string error;
    if (!tool_->Start(ToolProcess::Find("tarn-devserver"), {"static", "--root", published_, "--port", std::to_string(port)}, error)) {
        phase_ = Phase::Failed;
        SetStatus(error, false);
        return;
    }
    phase_ = Phase::Starting;
    SetStatus("Starting tarn-devserver static...", true);
}

// Resets what the last run left and starts the next. Stopped is accepted as well as Ready, so that
// the cache can be tried without a server.
void AssetSample::Run() {
    if (running_ || (phase_ != Phase::Ready && phase_ != Phase::Stopped)) return;
    running_ = true;
    ++runs_;
    error_.clear();
    progress_.clear();
    cached_ = false;
    texture_.reset();
    // Removes the object of the last run, as otherwise each run would leave another one in the
    // scene.
    if (auto* old = instance_.Get()) Engine::Destroy(old);
    instance_ = nullptr;
    if (picture_) picture_->SetColor(Engine::Color(1, 1, 1, 0));
    if (bar_) bar_->SetFillAmount(0);
    // As a new start of the game: nothing loaded, only what the download cache holds.
    AssetLoader::Release();
    Show();
    Engine::Ref<AssetSample> self(this);
    AssetLoader::Initialize(
        [self] {
            if (AssetSample* s = self.Get()) s->Download();
        },
        [self](const AssetBundleException& e) {
            if (AssetSample* s = self.Get()) s->Finish(std::string("the manifest: ") + ErrorTypeName(e.ErrorType()));
        });
}

void AssetSample::Download() {
    // Asked before the download starts: afterwards the bundle would be in the cache either way,
    // and the history could not tell a hit from a download.
    cached_ = AssetLoader::IsAlreadyDownloaded(kBundle);
    Engine::Ref<AssetSample> self(this);
    AssetLoader::DownloadAsObservable(kBundle).Subscribe(
        [self](const float& p) {
            if (AssetSample* s = self.Get()) {
                s->progress_.push_back(p);
                s->Show();
            }
        },
        [self](Engine::Error e) {
            // A failure ends the run here, and LoadAssets is reached only through the completion
            // callback below.
            if (AssetSample* s = self.Get()) s->Finish(std::string(kBundle) + ": " + Why(e));
        },
        [self] {
            if (AssetSample* s = self.Get()) s->LoadAssets();
        });
}

void AssetSample::LoadAssets() {
    // Counts the two loads still open and is set before either starts, as a callback might come at
    // once. The one that brings it to 0 finishes the run, in whichever order they arrive. If one
    // fails, Finish sets it to 0, so a later success takes it to -1 and does not finish a second
    // time.
    pendingLoads_ = 2;
    Engine::Ref<AssetSample> self(this);
    auto failed = [self](Engine::Error e) {
        if (AssetSample* s = self.Get()) s->Finish("loading from " + std::string(kBundle) + ": " + Why(e));
    };
    AssetLoader::LoadAsObservable<Engine::Texture2D>(kBundle, "Tiles").Subscribe(
        [self](const std::shared_ptr<Engine::Texture2D>& t) {
            AssetSample* s = self.Get();
            if (!s) return;
            s->texture_ = t;
            if (s->picture_ && t) {
                s->picture_->SetSprite(Engine::Sprite::FromTexture(t));
                s->picture_->SetColor(Engine::Color::White());
            }
            if (--s->pendingLoads_ == 0) s->Finish({});
        },
        failed);
    AssetLoader::LoadAsObservable<Engine::Template>(kBundle, "Lantern").Subscribe(
        [self](const std::shared_ptr<Engine::Template>& t) {
            AssetSample* s = self.Get();
            if (!s) return;
            // An empty result still counts as an answer; the history line then says "missing" for
            // the template.
            if (t) s->instance_ = Engine::Instantiate(*t, Engine::Vector3(0, 0, 0), Engine::Euler(0, 30, 0), nullptr);
            if (--s->pendingLoads_ == 0) s->Finish({});
        },
        failed);
}

// Ends a run; an empty `error` means success. The check of running_ lets only the first call
// through, so when both loads fail the first message is the one kept.
void AssetSample::Finish(const std::string& error) {
    if (!running_) return;
    running_ = false;
    pendingLoads_ = 0;
    error_ = error;
    std::string line = fmt::format("Run {}: ", runs_);
    if (!error.empty()) line += Colored("failed, " + error, SamplePage::Bad);
    else
        line += Colored(cached_ ? "cache hit, nothing downloaded" : fmt::format("downloaded ({} progress reports)", progress_.size()),
                        SamplePage::Good) +
                fmt::format(", texture {}x{}, template {}", texture_ ? texture_->width() : 0, texture_ ? texture_->height() : 0,
                            instance_ ? instance_->Name() : "missing");
    history_.push_back(line);
    if (history_.size() > 5) history_.erase(history_.begin());
    // running_ is already false and the new line is in the history, so the run label now shows the
    // result in place of the progress.
    Show();
}

// Not possible during a run, which may be using the cache. The loader lets go of its bundles
// before the cache behind them is emptied.
void AssetSample::ClearCache() {
    if (running_) return;
    AssetLoader::Release();
    Engine::DownloadCache::Current().ClearCache();
    history_.push_back("Download cache cleared.");
    Show();
}

void AssetSample::StopServer() {
    if (phase_ != Phase::Ready || !tool_) return;
    tool_->Stop();
    // With tool_ empty Update returns at once, so the ended server is not taken for a failure.
    tool_.reset();
    phase_ = Phase::Stopped;
    SetStatus("The server is stopped. Run again: a cached bundle still loads; the manifest cannot be fetched.", false);
}

void AssetSample::SetStatus(const std::string& text, bool good) {
    status_ = text;
    if (statusLabel_) statusLabel_->SetText(Colored(text, good ? SamplePage::Good : SamplePage::Bad));
}

// Rewrites the bar and both labels from the stored state, so callers change the fields first and
// then call this. The latest progress report counts: after 0.25 and 0.6 the bar stands at 0.6 and
// the text says 60 %. Before the first report it is 0.
void AssetSample::Show() {
    const float p = progress_.empty() ? 0.f : progress_.back();
    if (bar_) bar_->SetFillAmount(p);
    if (runLabel_) {
        std::string text = running_ ? fmt::format("Run {}: {} {:.0f} %", runs_, cached_ ? "reading the cache" : "downloading", p * 100)
                                    : (history_.empty() ? std::string("No run yet.") : history_.back());
        runLabel_->SetText(text);
    }
    if (historyLabel_) {
        std::string text;
        for (const auto& h : history_) text += h + "\n";
        historyLabel_->SetText(text);
    }
}

}  // namespace Samples
