#pragma once
#include <memory>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/net/Reachability.h"
#include "tarn/framework/assets/AssetBundleException.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"

namespace QV::AssetBundle::detail {

// The manifest in downloaded bytes; null when they hold none.
inline std::shared_ptr<CustomAssetBundleManifest> ManifestFrom(const Engine::Bytes& bytes) {
    try {
        return std::make_shared<CustomAssetBundleManifest>(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A network failure counts as NotFound while the device could reach the internet.
inline ErrorType NetworkFailure() {
    return Engine::Reachability::internetReachability() == Engine::NetworkReachability::NotReachable ? ErrorType::NotConnected
                                                                                                      : ErrorType::NotFound;
}

}  // namespace QV::AssetBundle::detail
