#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/app/samples/ToolProcess.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

// Teaches: the asset loader (QV::AssetBundle::AssetLoader) over the network. The sample
// publishes the content's bundles with tarn-bundle into a folder of its data, serves that folder
// with tarn-devserver's static mode on a free loopback port, and then does what a game does at
// each start: fetch the manifest (Initialize), download a bundle with its progress, and load a
// texture and a template out of it. The download cache keeps the bundle under its content hash,
// so the second run reads it from disk; with the server gone the loader reports its error type.
class AssetSample final : public Engine::Component {
public:
    enum class Phase { Publishing, Starting, Ready, Stopped, Failed };
    static constexpr const char* kBundle = "samples/showcase";

    template <class V>
    void VisitFields(V&) {}

    // One run as at a start of the game: a fresh loader, the manifest, the bundle, two assets.
    void Run();
    void ClearCache();
    void StopServer();

    Phase phase() const { return phase_; }
    bool running() const { return running_; }
    int runs() const { return runs_; }
    // Of the last run: whether the bundle was in the download cache before it, the progress
    // values reported, what was loaded, and the error (empty when none).
    bool lastRunCached() const { return cached_; }
    const std::vector<float>& progress() const { return progress_; }
    const std::shared_ptr<Engine::Texture2D>& texture() const { return texture_; }
    Engine::GameObject* instance() const { return instance_.Get(); }
    const std::string& error() const { return error_; }
    std::string statusLine() const { return status_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Serve();
    void Download();
    void LoadAssets();
    void Finish(const std::string& error);
    void SetStatus(const std::string& text, bool good);
    void Show();

    std::unique_ptr<ToolProcess> tool_;
    Phase phase_ = Phase::Publishing;
    std::string published_, serverAddress_, status_, error_;
    std::vector<std::string> history_;
    std::vector<float> progress_;
    bool running_ = false, cached_ = false, autoRun_ = true, triedPreferred_ = false;
    int preferredPort_ = 0;
    int runs_ = 0, pendingLoads_ = 0;
    std::shared_ptr<Engine::Texture2D> texture_;
    Engine::Ref<Engine::GameObject> instance_;
    Engine::Ref<Engine::UI::Text> statusLabel_, runLabel_, historyLabel_;
    Engine::Ref<Engine::UI::Image> bar_, picture_;
};

}  // namespace Samples
