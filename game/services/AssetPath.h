#pragma once
#include <string>
#include <string_view>

namespace Tarn {

// Builders of asset addresses: each returns its prefix followed by the asset name.
struct AssetPath {
    struct ConfigAsset {
        static std::string Common(std::string_view name) { return "ConfigAsset/Common/" + std::string(name); }
        static std::string Game(std::string_view name) { return "ConfigAsset/Game/" + std::string(name); }
    };
    struct Sound {
        static std::string SE(std::string_view name) { return "Sound/SE/" + std::string(name); }
        static std::string BGM(std::string_view name) { return "Sound/BGM/" + std::string(name); }
    };
};

}  // namespace Tarn
