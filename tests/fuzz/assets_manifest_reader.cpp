// The custom bundle manifest reader on any bytes: it either loads or throws ManifestFormatError
// (never crashes, hangs or reads out of bounds), and what it loads writes back to a file that
// loads to the same manifest. Inputs that are not gzip are compressed first, so that the payload
// parser behind the gzip layer is explored too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tarn/engine/codec/Gzip.h"
#include "tarn/framework/assets/CustomAssetBundleManifest.h"

using QV::AssetBundle::CustomAssetBundleManifest;
using QV::AssetBundle::ManifestFormatError;

namespace {

bool SameEntries(const CustomAssetBundleManifest& a, const CustomAssetBundleManifest& b) {
    if (a.Count() != b.Count()) return false;
    for (std::size_t i = 0; i < a.Count(); ++i) {
        const auto& i1 = a.InfoAt(i);
        const auto& i2 = b.InfoAt(i);
        if (a.NameAt(i) != b.NameAt(i) || a.DependenciesAt(i) != b.DependenciesAt(i) || i1.Hash != i2.Hash ||
            i1.FileSize != i2.FileSize || i1.ByPlatform != i2.ByPlatform || i1.FileNameHash != i2.FileNameHash)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::ByteSpan input(data, size);
    Engine::Bytes file = Engine::Gzip::LooksLikeGzip(input) ? Engine::Bytes(input.begin(), input.end()) : Engine::Gzip::Compress(input);
    CustomAssetBundleManifest manifest;
    try {
        manifest.Load(file);
    } catch (const ManifestFormatError&) {
        return 0;
    }
    // Lookups of every listed name (dependency cycles included) end.
    for (const auto& name : manifest.GetAllAssetBundles()) {
        (void)manifest.GetAllDependencies(name);
        (void)manifest.GetAssetBundleHash(name);
        (void)manifest.GetAssetBundleFileSize(name);
    }
    CustomAssetBundleManifest again(manifest.ToBytes());
    if (!SameEntries(manifest, again)) std::abort();
    return 0;
}
