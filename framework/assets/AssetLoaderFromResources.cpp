/*
 * Loads assets from the content's Resources folder instead of from bundles, treating bundle and
 * asset names as a path. No manifest is fetched and the base pump is never started; loads and
 * scene operations run as frame steps of the base loader. A failed load tries the path again with
 * each configured variant in turn before it reports an error. The count of running loads is shared
 * by all loaders of the runtime.
 */
#include "tarn/framework/assets/AssetLoaderFromResources.h"

#include <filesystem>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Paths.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Strings.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/AssetLoader.h"

namespace QV::AssetBundle {

namespace {
// Loads under way in this runtime, over every loader.
struct Loading {
    // Raised when an attempt is queued and lowered when that attempt is looked up, so each retry
    // with a variant counts anew.
    int count = 0;
};
int& LoadingCountOfRuntime() { return Engine::CurrentService<Loading>().count; }

std::vector<std::string> Split(const std::string& path) { return Engine::Strings::Split(path, '/'); }

// One step of the variant search: variants are cut off, and the first segment after which no
// segment has one gets the variant.
std::string NextVariantPath(const std::string& path, const std::string& variant) {
    // With variant "hd", "a/b" gives "a.hd/b", then "a/b.hd", then "a/b" again. The return to a
    // path without a dot tells the callers that this variant is used up. Any dot in a segment is
    // taken for a variant.
    auto parts = Split(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto dot = parts[i].find('.');
        if (dot != std::string::npos) {
            parts[i] = parts[i].substr(0, dot);
            continue;
        }
        bool laterHasDot = false;
        for (std::size_t k = i + 1; k < parts.size(); ++k) laterHasDot = laterHasDot || parts[k].find('.') != std::string::npos;
        if (laterHasDot) continue;
        parts[i] += "." + variant;
        break;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}
}  // namespace

namespace detail {
// Turns a resource name into a file path relative to the content root. For "ui/btn" it gives
// "Resources/ui/btn.json" if that file exists, otherwise a file such as "Resources/ui/btn.png". On
// failure it returns false with the reason in error.
bool ResolveResourceFile(const std::string& resourcePath, std::string& relative, std::string& error) {
    std::string clean;
    if (!Engine::CleanRelativePath(resourcePath, clean, error)) {
        error = "bad resource name: " + error;
        return false;
    }
    namespace fs = std::filesystem;
    const fs::path root = fs::path(Engine::Content::Root()) / "Resources";
    const fs::path wanted = fs::path(clean);
    std::error_code ec;
    // The extension is appended, not replaced, so that a name with a variant such as "btn.hd"
    // keeps its ".hd". A JSON file wins over other files of the same name.
    if (fs::is_regular_file(root / (clean + ".json"), ec)) {
        relative = "Resources/" + clean + ".json";
        return true;
    }
    // Other kinds of asset (images, sounds) keep their own extension.
    const fs::path folder = root / wanted.parent_path();
    // The error code keeps a missing folder from throwing; the loop then ends and the resource is
    // reported as not found. Directory order is unspecified, so names should differ by more than
    // their extension.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().stem() == wanted.filename()) {
            relative = "Resources/" + (wanted.parent_path() / it->path().filename()).generic_string();
            return true;
        }
    }
    error = "no resource \"" + clean + "\"";
    return false;
}
}  // namespace detail

int AssetLoaderFromResources::LoadingCount() { return LoadingCountOfRuntime(); }

bool AssetLoaderFromResources::IsLoading() const { return LoadingCountOfRuntime() > 0; }

// There is nothing to fetch, so it completes within the call and the error callback is never
// needed.
void AssetLoaderFromResources::Initialize(std::function<void()> completedEvent, ErrorCallback) {
    if (completedEvent) completedEvent();
}

// The bundle name alone is the resource path here. The auto-unload flag and the retry handler have
// no effect, since no bundle record is created.
void AssetLoaderFromResources::LoadMainAsset(const std::string& assetBundleName, const AssetQuery& query, bool,
                                             AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate) {
    LoadResources(assetBundleName, query, std::move(completedEvent), std::move(errorEvent), 0);
}

void AssetLoaderFromResources::LoadAsset(const std::string& assetBundleName, const std::string& assetName, const AssetQuery& query,
                                         bool, AssetCallback completedEvent, ErrorCallback errorEvent, RetryHandlingDelegate) {
    LoadResources(assetBundleName + "/" + assetName, query, std::move(completedEvent), std::move(errorEvent), 0);
}

// Queues one attempt. On a miss it queues the next path and ends its own step, so completedEvent
// or errorEvent runs only once the whole search is decided.
void AssetLoaderFromResources::LoadResources(const std::string& resourcePath, const AssetQuery& query,
                                             AssetCallback completedEvent, ErrorCallback errorEvent, std::size_t variantIndex) {
    ++LoadingCountOfRuntime();
    // The load answers on the next frame, as an asynchronous load would.
    auto waited = std::make_shared<bool>(false);
    AddFrameStep([this, waited, resourcePath, query, completedEvent, errorEvent, variantIndex] {
        if (!*waited) {
            *waited = true;
            return false;
        }
        // Lowered before the callbacks run, so a callback that asks IsLoading doesn't count its
        // own load.
        --LoadingCountOfRuntime();
        std::string why;
        std::shared_ptr<void> asset = query.fromResources(resourcePath, why);
        if (asset) {
            if (completedEvent) completedEvent(asset);
            AssetBundleLog::Succeeded(resourcePath);
            return true;
        }
        const auto& variants = AssetLoader::Variants();
        if (!variants.empty() && variantIndex < variants.size()) {
            std::string next = NextVariantPath(resourcePath, variants[variantIndex]);
            // The index moves on only when the new path has no dot. For "a/b" and one variant,
            // "a.hd/b" and "a/b.hd" run with index 0 and the final "a/b" with index 1, after which
            // a miss is an error.
            LoadResources(next, query, completedEvent, errorEvent,
                          next.find('.') == std::string::npos ? variantIndex + 1 : variantIndex);
            return true;
        }
        if (errorEvent) errorEvent(AssetBundleException(ErrorType::Null));
        AssetBundleLog::Error("Null", resourcePath);
        return true;
    });
}

// Lists the paths LoadResources would try, in the same order, without loading anything. "a/b" with
// "hd" gives "a/b", "a.hd/b", "a/b.hd", "a/b", so the two loops must be changed together.
std::vector<std::string> AssetLoaderFromResources::VariantPaths(const std::string& resourcePath,
                                                                const std::vector<std::string>& variants) {
    std::vector<std::string> tries{resourcePath};
    std::string path = resourcePath;
    std::size_t index = 0;
    while (!variants.empty() && index < variants.size()) {
        path = NextVariantPath(path, variants[index]);
        tries.push_back(path);
        if (path.find('.') == std::string::npos) ++index;
    }
    return tries;
}

// The scene is opened by name alone and the bundle name is ignored. A null operation counts as
// done and the callback gets the result of the lookup by name.
void AssetLoaderFromResources::LoadScene(const std::string&, const std::string& sceneName, Engine::LoadSceneMode sceneMode,
                                         SceneCallback completedEvent, ErrorCallback) {
    auto op = Engine::SceneManager::LoadSceneAsync(sceneName, sceneMode);
    AddFrameStep([op, sceneName, completedEvent] {
        if (op && !op->isDone()) return false;
        if (completedEvent) completedEvent(Engine::SceneManager::GetSceneByName(sceneName));
        return true;
    });
}

void AssetLoaderFromResources::UnloadScene(const std::string&, const std::string& sceneName, bool isUnloadScene,
                                           std::function<void()> completedEvent) {
    if (!isUnloadScene) return;
    auto op = Engine::SceneManager::UnloadSceneAsync(sceneName);
    // A null operation is handled inside the step, so completedEvent waits for the frame steps to
    // run and is not called from within UnloadScene.
    AddFrameStep([op, completedEvent] {
        if (op && !op->isDone()) return false;
        if (completedEvent) completedEvent();
        return true;
    });
}

// Resources need no download, so it completes at once. Callers must expect the null record.
std::shared_ptr<CachedAssetBundleData> AssetLoaderFromResources::Download(const std::string&, std::function<void()> completedEvent,
                                                                          ErrorCallback, RetryHandlingDelegate) {
    if (completedEvent) completedEvent();
    return nullptr;
}

// Clears the instance held for this source before destroying its object. The base Release is not
// called, so the deferred loads shared with other loaders stay queued.
void AssetLoaderFromResources::Release() {
    SourceInstance<AssetLoaderFromResources>::Clear();
    if (gameObject()) Engine::Destroy(gameObject());
}

}  // namespace QV::AssetBundle
