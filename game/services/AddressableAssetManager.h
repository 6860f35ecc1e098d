#pragma once
#include <memory>
#include <string>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/rx/Observable.h"

namespace Tarn {

class AddressableAssetLoadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One-shot loads of assets by address.
class AddressableAssetManager {
public:
    // Cold: each subscription starts one load. Emits the asset and completes, or logs the failure
    // and ends with its error. The loaded asset is not released here.
    template <class T>
    static Engine::Observable<std::shared_ptr<T>> LoadAsObservable(const std::string& assetPath) {
        return Engine::Observable<std::shared_ptr<T>>([assetPath](Engine::Observer<std::shared_ptr<T>> o) {
            auto request = Engine::Assets::LoadAsync<T>(assetPath);
            auto alive = std::make_shared<bool>(true);
            request->Then([o, alive, assetPath](const std::shared_ptr<T>& asset, const std::string& error) {
                if (!*alive) return;
                if (asset) {
                    if (o.onNext) o.onNext(asset);
                    if (o.onCompleted) o.onCompleted();
                    return;
                }
                Engine::Log::Error(LoadFailedText() + " path = " + assetPath);
                if (!error.empty()) Engine::Log::Warning(error);  // why, for whoever reads the log
                if (o.onError) o.onError(std::make_exception_ptr(AddressableAssetLoadException(error)));
            });
            // The content module keeps the request until it completes; the handle only silences it.
            return Engine::Disposable([alive] { *alive = false; });
        });
    }

    static const std::string& LoadFailedText() {
        static const std::string text = "Failed to load an asset";
        return text;
    }
};

}  // namespace Tarn
