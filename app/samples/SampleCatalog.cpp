/*
 * Holds the table of samples, a lookup by name, and the registration of the component classes the
 * sample scenes use. The menu page walks the table to make its buttons. A new sample with a scene
 * needs an entry in the table and its component registered below; the two lists are separate and
 * nothing here checks one against the other.
 */
#include "tarn/app/samples/SampleCatalog.h"

#include "tarn/app/samples/AnimationPreview.h"
#include "tarn/app/samples/AssetSample.h"
#include "tarn/app/samples/CipherSample.h"
#include "tarn/app/samples/NetworkSample.h"
#include "tarn/app/samples/ParticleSample.h"
#include "tarn/app/samples/QualitySample.h"
#include "tarn/app/samples/RampSample.h"
#include "tarn/app/samples/SampleMenu.h"
#include "tarn/app/samples/SecureSaveSample.h"
#include "tarn/app/samples/ShopSample.h"
#include "tarn/app/samples/TextAnimationSample.h"
#include "tarn/engine/content/ComponentRegistry.h"

namespace Samples {

// The table is built on the first call and lives until the program ends, so references to it and
// pointers into it stay valid.
const std::vector<SampleInfo>& Catalog() {
    // The fields are name, scene, line for the menu and, where given, desktopOnly, which is false
    // when left out. The name "menu" is also compared in SampleMenu::Start, which skips that
    // entry, so the two have to change together.
    static const std::vector<SampleInfo> samples = {
        {"menu", "Samples/Menu", "this list: every sample with what it shows"},
        {"render", "", "the renderer: meshes, materials, lights, particles, virtual cameras"},
        {"ui", "", "the UI toolkit: every widget, layout, rich text, an immediate-mode window"},
        {"cipher", "Samples/Cipher", "AES and Rijndael-256 cipher texts, the HMAC, and decrypting back"},
        {"secure-save", "Samples/SecureSave", "a record in the save store sealed with a password (PBKDF2)"},
        {"network", "Samples/Network", "gate/open, user/entry, user/login against the development server", true},
        {"assets", "Samples/Assets", "bundles published, served, downloaded with progress, then cache hits", true},
        {"shop", "Samples/Shop", "model, view and presenter joined by reactive streams"},
        {"text", "Samples/TextAnimation", "text whose characters wave and pop in one after another"},
        {"particles", "Samples/Particles", "effects played at a point or on an object from a pool"},
        {"animation", "Samples/AnimationPreview", "the player's and companion's animator states, an orbiting camera, speed"},
        {"ramps", "Samples/Ramps", "ramp textures written by tarn-ramp from colour stops, on two materials"},
        {"quality", "Samples/Quality", "the device performance checker: frame time and quality tier"},
    };
    return samples;
}

// The match is exact and minds upper and lower case: "ramps" is found, "Ramps" gives null. The
// pointer belongs to the catalog and is not to be deleted.
const SampleInfo* FindSample(std::string_view name) {
    for (const SampleInfo& s : Catalog())
        if (s.name == name) return &s;
    return nullptr;
}

// Each class is registered under its own name as a string. The "render" and "ui" entries have no
// scene and so no component here.
void RegisterSampleComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<SampleMenu>("SampleMenu");
    r.Register<CipherSample>("CipherSample");
    r.Register<SecureSaveSample>("SecureSaveSample");
    r.Register<NetworkSample>("NetworkSample");
    r.Register<AssetSample>("AssetSample");
    r.Register<ShopSample>("ShopSample");
    r.Register<TextAnimationSample>("TextAnimationSample");
    r.Register<ParticleSample>("ParticleSample");
    r.Register<QualitySample>("QualitySample");
    r.Register<AnimationPreview>("AnimationPreview");
    r.Register<RampSample>("RampSample");
}

}  // namespace Samples
