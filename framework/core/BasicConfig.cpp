#include "tarn/framework/core/BasicConfig.h"

#include <cstdlib>

#include "tarn/engine/content/ConfigAsset.h"

namespace QV {

namespace {
// Given on the command line, so it holds for the whole process.
std::optional<std::string>& KeyOverride() {
    // Built on first use, so an override can be set even during static initialization.
    static std::optional<std::string> key;
    return key;
}
}  // namespace

BasicConfig* BasicConfig::Instance() { return Engine::ConfigAsset<BasicConfig>::Get(ConfigName); }

void BasicConfig::SetInstance(std::shared_ptr<BasicConfig> config) {
    Engine::ConfigAsset<BasicConfig>::Set(std::move(config));
}

void BasicConfig::OverrideEncryptHashKey(std::optional<std::string> key) { KeyOverride() = std::move(key); }

std::string BasicConfig::EncryptHashKey() const {
    const auto& keyOverride = KeyOverride();
    // An empty override counts as none and falls through to the environment.
    if (keyOverride && !keyOverride->empty()) return *keyOverride;
    if (const char* env = std::getenv(EncryptHashKeyEnvironment); env && *env) return env;
    return encryptHashKey;
}

bool BasicConfig::CheckEncryptHashKey(std::string& error) const {
    constexpr std::size_t kKeyCharacters = 16;  // an AES-128 key, one byte per character
    const auto& keyOverride = KeyOverride();
    const char* env = std::getenv(EncryptHashKeyEnvironment);
    const std::string from = keyOverride && !keyOverride->empty() ? std::string("the key given on the command line")
                             : env && *env ? std::string(EncryptHashKeyEnvironment)
                                           : std::string(ConfigName) + ".encryptHashKey";
    const std::string material = EncryptHashKey();
    std::size_t ascii = 0;
    while (ascii < material.size() && static_cast<unsigned char>(material[ascii]) < 0x80) ++ascii;
    if (ascii >= kKeyCharacters) return true;
    error = from + (material.size() < kKeyCharacters ? ": the save key is shorter than 16 characters"
                                                      : ": the first 16 characters of the save key are not all ASCII") +
            "; nothing could be saved";
    return false;
}

}  // namespace QV
