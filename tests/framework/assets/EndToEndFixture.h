#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetLoader.h"
#include "tarn/framework/assets/Register.h"
#include "tarn/tests/framework/assets/AssetTestUtil.h"
#include "tarn/tests/framework/assets/LoaderTestUtil.h"
#include "tarn/tools/tarn-devserver/StaticFiles.h"

namespace AssetTest {

// The whole path over loopback: the sample bundles of content/ built by tarn-bundle (from a copy
// of the content, so tests can change it), served by the dev server's static mode, loaded by the
// real runtime with its download cache in a data folder of the test.
struct EndToEnd : ::testing::Test {
    TempFolder dir;
    std::unique_ptr<Tarn::DevServer::StaticFiles> server;
    std::unique_ptr<Engine::Runtime> rt;
    std::string bundlePath = "/AssetBundles/1/Linux/";

    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path source = TARN_SOURCE_DIR "/content";
        fs::create_directories(dir.path / "content/Resources");
        fs::copy(source / "bundles", dir.path / "content/bundles", fs::copy_options::recursive);
        fs::copy_file(source / "Resources/QV.AssetBundle.Config.json", dir.path / "content/Resources/QV.AssetBundle.Config.json");
        Build();
        server = std::make_unique<Tarn::DevServer::StaticFiles>(Tarn::DevServer::StaticOptions{0, dir / "out"});
        server->Start();
        StartRun();
    }
    void TearDown() override {
        rt.reset();
        server->Stop();
    }

    void Build() {
        auto r = RunCommand(std::string(TARN_BUNDLE_TOOL) + " build --config " + (dir / "content/bundles/bundles.json") + " --out " +
                            (dir / "out") + " 2>&1");
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }

    // A new run of the game: a fresh runtime over the same data folder (and download cache).
    void StartRun(float timeOutSeconds = 60.f, QV::AssetBundle::LoadType type = QV::AssetBundle::LoadType::Network) {
        rt.reset();
        Engine::RuntimeOptions options;
        options.contentPath = dir / "content";
        options.dataPath = dir / "data";
        rt = std::make_unique<Engine::Runtime>(options);
        Engine::Content::Install(*rt);
        QV::AssetBundle::RegisterAssetBundleDecoders();
        QV::AssetBundle::InstallBundleScenes(*rt);
        DebugLogs();
        auto config = std::make_shared<QV::AssetBundle::AssetBundleConfig>();
        config->loadType = type;
        config->assetBundleFolderName = "AssetBundles";
        config->defaultServerAddress = server->BaseUrl();
        config->defaultAssetVersion = "1";
        config->timeOutSeconds = timeOutSeconds;
        QV::AssetBundle::AssetBundleConfig::SetInstance(config);
    }

    // Steps frames (with a little real time between them for the server) until `done` holds;
    // false after a generous real-time bound, so a broken exchange fails instead of hanging.
    bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            rt->Step(1 / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool Initialize(std::optional<QV::AssetBundle::ErrorType>* error = nullptr) {
        bool done = false;
        QV::AssetBundle::AssetLoader::Initialize([&] { done = true; }, [&](const QV::AssetBundle::AssetBundleException& e) {
            done = true;
            if (error) *error = e.ErrorType();
        });
        return StepUntil([&] { return done; });
    }

    template <class T>
    struct Outcome {
        std::shared_ptr<T> asset;
        std::optional<QV::AssetBundle::ErrorType> error;
        bool done = false;
    };
    template <class T>
    Outcome<T> Load(const std::string& bundle, const std::string& asset) {
        auto out = std::make_shared<Outcome<T>>();
        QV::AssetBundle::AssetLoader::LoadAsObservable<T>(bundle, asset).Subscribe(
            [out](const std::shared_ptr<T>& a) {
                out->asset = a;
                out->done = true;
            },
            [out](Engine::Error e) {
                out->done = true;
                try {
                    std::rethrow_exception(e);
                } catch (const QV::AssetBundle::AssetBundleException& ex) {
                    out->error = ex.ErrorType();
                }
            });
        EXPECT_TRUE(StepUntil([out] { return out->done; }));
        return *out;
    }

    int Fetches(const std::string& bundle) const { return server->CountOf(bundlePath + bundle); }
    bool Logged(const std::string& line) const {
        auto lines = QV::AssetBundle::AssetBundleLog::Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace AssetTest
