/*
 * Stands in for the storage behind AssetLoader, so tests decide what each bundle holds, when a
 * fetch answers and whether it fails. Make installs the loader; fetches then either answer from a
 * frame step or wait in held until Answer, and both ways end in Reply, which looks the bundle up
 * in the tables.
 */
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/bundle/AssetBundle.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/AssetLoader.h"
#include "tarn/framework/assets/OptimizedAssetLoaderBase.h"
#include "tarn/framework/core/BasicConfig.h"

namespace AssetTest {

// A bundle with one text asset per name, each holding "<bundle>:<name>".
inline Engine::Bytes TextBundle(const std::string& bundle, const std::vector<std::string>& names) {
    Engine::AssetBundleWriter w(bundle);
    std::string error;
    for (auto& n : names) w.Add(n, Engine::AssetKind::Text, Engine::ToBytes(bundle + ":" + n), error);
    return w.Build();
}

// A source whose storage is a table in memory; each bundle fetch answers `answerAfterFrames`
// frames later, or waits for the test when that is negative.
class ScriptedLoader : public QV::AssetBundle::OptimizedAssetLoaderBase {
public:
    std::shared_ptr<QV::AssetBundle::CustomAssetBundleManifest> manifest;
    std::map<std::string, Engine::Bytes> files;
    std::map<std::string, QV::AssetBundle::ErrorType> failures;  // bundles that fail (until erased)
    // Filled when a fetch starts, so failed and repeated fetches are listed too.
    std::vector<std::string> fetched;
    int answerAfterFrames = 1;
    struct Pending {
        std::shared_ptr<QV::AssetBundle::CachedAssetBundleData> record;
        QV::AssetBundle::BundleCallback ok;
        QV::AssetBundle::ErrorCallback fail;
    };
    std::vector<Pending> held;

    // Answers a held fetch.
    void Answer(std::size_t i) {
        // Copied and erased before the reply, because the callbacks may start another fetch that
        // adds to held. The index must be below held.size(); it is not checked.
        auto p = held[i];
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        Reply(p);
    }

    using OptimizedAssetLoaderBase::Request;

    static ScriptedLoader* Make() {
        auto* go = Engine::GameObject::Create("ScriptedLoader");
        auto* loader = go->AddComponent<ScriptedLoader>();
        QV::AssetBundle::AssetLoader::UseLoader(loader);
        return loader;
    }

protected:
    void LoadManifest(const std::string&, QV::AssetBundle::BundleCallback, QV::AssetBundle::ErrorCallback) override {}
    void LoadCustomManifest(const std::string&,
                            std::function<void(std::shared_ptr<QV::AssetBundle::CustomAssetBundleManifest>)> completed,
                            QV::AssetBundle::ErrorCallback) override {
        // The pointer is taken now, so a manifest assigned after this call is not the one
        // delivered.
        auto m = manifest;
        AddFrameStep([m, completed] {
            completed(m);
            return true;
        });
    }
    void LoadBundle(const std::shared_ptr<QV::AssetBundle::CachedAssetBundleData>& record, QV::AssetBundle::BundleCallback ok,
                    QV::AssetBundle::ErrorCallback fail) override {
        fetched.push_back(record->AssetBundleName());
        Pending p{record, ok, fail};
        if (answerAfterFrames < 0) {
            held.push_back(p);
            return;
        }
        // Shared, so that copies of the step count down together and the lambda can change the
        // number without being mutable.
        auto left = std::make_shared<int>(answerAfterFrames);
        AddFrameStep([this, p, left] {
            // With 1, the first run lowers the count to 0 and waits, and the second run replies;
            // with 0, the first run replies.
            if ((*left)-- > 0) return false;
            Reply(p);
            return true;
        });
    }
    void ClearInstance() override {}

private:
    // The tables are read at reply time, so a change made while a fetch is pending still counts.
    // An entry in failures wins over a file of the same name.
    void Reply(const Pending& p) {
        const std::string& name = p.record->AssetBundleName();
        if (auto f = failures.find(name); f != failures.end()) {
            p.fail(QV::AssetBundle::AssetBundleException(f->second));
            return;
        }
        auto it = files.find(name);
        if (it == files.end()) {
            p.fail(QV::AssetBundle::AssetBundleException(QV::AssetBundle::ErrorType::Null));
            return;
        }
        p.ok(Engine::AssetBundle::LoadFromMemory(it->second));
    }
};

// Replaces the shared config instance, so debug mode stays on until another instance is set.
inline void DebugLogs() {
    auto basic = std::make_shared<QV::BasicConfig>();
    basic->SetIsDebugMode(true);
    QV::BasicConfig::SetInstance(basic);
}

}  // namespace AssetTest
