#include "tarn/framework/core/JsonSaveData.h"

#include <stdexcept>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/Encrypter.h"

namespace QV::detail {

namespace {

constexpr std::size_t kKeyCharacters = 16;
constexpr int kBlockBits = 128;
constexpr std::size_t kIvBytes = 16;

// The key material cannot be used; nothing about the stored entry is known then.
class KeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first 16 characters of the key material. They must be ASCII: that makes them 16 bytes, an
// AES-128 key.
std::string CipherKey() {
    // The configuration is looked up on each call, so no key is cached between loads and saves.
    BasicConfig* config = BasicConfig::Instance();
    if (!config) throw KeyError(std::string("the basic configuration \"") + BasicConfig::ConfigName + "\" is missing");
    const std::string material = config->EncryptHashKey();
    // Counts the leading ASCII bytes. Sixteen or more are enough, even if later characters are not
    // ASCII; with fewer, the size of the material decides which of the two messages fits.
    std::size_t ascii = 0;
    while (ascii < material.size() && static_cast<unsigned char>(material[ascii]) < 0x80) ++ascii;
    if (ascii < kKeyCharacters) {
        throw KeyError(material.size() < kKeyCharacters
                           ? "the key material encryptHashKey is shorter than 16 characters"
                           : "the first 16 characters of the key material encryptHashKey are not all ASCII");
    }
    return material.substr(0, kKeyCharacters);
}

}  // namespace

// typeName is declared before storeKey and so is initialized first; storeKey must therefore encode
// the member, as the parameter has been moved from by then.
SaveEntry::SaveEntry(std::string fullTypeName)
    : typeName(std::move(fullTypeName)), storeKey(Engine::Base64::Encode(std::string_view(typeName))) {
    constexpr std::string_view framework = "QV.";
    // "QV.Network.NetworkSaveData" gets the Base64 of "Network.NetworkSaveData" as its earlier
    // key, while "Tarn.UserSaveData" has none.
    if (std::string_view(typeName).starts_with(framework))
        earlierStoreKey = Engine::Base64::Encode(std::string_view(typeName).substr(framework.size()));
}

void SaveEntry::MoveEarlierEntry() const {
    // Checked on every use rather than once: the store can be swapped (a new data folder, tests).
    if (earlierStoreKey.empty() || !Engine::PlayerPrefs::HasKey(earlierStoreKey)) return;
    if (Engine::PlayerPrefs::HasKey(storeKey)) {
        // The current entry is the newer one; the earlier one (old credentials, say) goes.
        Engine::PlayerPrefs::DeleteKey(earlierStoreKey);
        if (Engine::PlayerPrefs::Save()) Engine::Log::InfoF("{}: the stale record under its earlier key was removed", typeName);
        return;
    }
    Engine::PlayerPrefs::SetString(storeKey, Engine::PlayerPrefs::GetString(earlierStoreKey));
    Engine::PlayerPrefs::DeleteKey(earlierStoreKey);
    if (Engine::PlayerPrefs::Save()) {
        Engine::Log::InfoF("{}: the record stored under its earlier key was moved to the current key", typeName);
    } else {
        Engine::Log::ErrorF("Save Error: {}: the record under its earlier key could not be moved", typeName);
    }
}

bool SaveEntry::Exists() const {
    MoveEarlierEntry();
    return Engine::PlayerPrefs::HasKey(storeKey);
}

// Because the entry is deleted, the next load finds no record and starts from defaults instead of
// failing again.
void SaveEntry::FailLoad(std::string_view why) const {
    Engine::Log::ErrorF("Load Error: {}: {}", typeName, why);
    Delete();
}

bool SaveEntry::FailSave(std::string_view why) const {
    Engine::Log::ErrorF("Save Error: {}: {}", typeName, why);
    Engine::PlayerPrefs::Save();
    return false;
}

std::optional<std::string> SaveEntry::ReadJson() const {
    MoveEarlierEntry();
    std::string stored = Engine::PlayerPrefs::GetString(storeKey);
    if (stored.empty()) return std::nullopt;
    // Two kinds of failure are kept apart: unusable key material says nothing about the entry,
    // which stays, while any other exception means the entry itself cannot be read, and FailLoad
    // deletes it. The KeyError handler must come first, since KeyError is also a std::exception.
    try {
        const std::string key = CipherKey();
        auto bytes = Engine::Base64::Decode(stored);
        if (!bytes) throw std::runtime_error("the stored value is not valid Base64");
        if (bytes->size() < kIvBytes) {
            throw std::runtime_error("the stored value is shorter than its 16-byte IV");
        }
        // The first 16 bytes are the IV that WriteJson put there; the rest is cipher text.
        Bytes iv(bytes->begin(), bytes->begin() + kIvBytes);
        Bytes plain =
            Encrypter::Decrypt(ByteSpan(bytes->data() + kIvBytes, bytes->size() - kIvBytes), key, iv, kBlockBits);
        // The text ends at the first zero byte, which drops the padding. JSON written by dump()
        // escapes control characters, so it has no zero byte of its own.
        std::string json = Engine::ToTextUntilZero(plain);
        // An empty text could only come from damage; it would otherwise read as "no record".
        if (json.empty()) throw std::runtime_error("the stored value holds no text");
        return json;
    } catch (const KeyError& e) {
        Engine::Log::ErrorF("Load Error: {}: {}", typeName, e.what());
        return std::nullopt;
    } catch (const std::exception& e) {
        FailLoad(e.what());
        return std::nullopt;
    }
}

bool SaveEntry::WriteJson(std::string_view json) const {
    try {
        const std::string key = CipherKey();
        // A JSON text of 20 bytes is padded to 32; with the 16-byte IV that makes 48 bytes, stored
        // as 64 Base64 characters.
        Bytes iv = Encrypter::GetIV(kBlockBits);
        Bytes cipher = Encrypter::Encrypt(Engine::AsBytes(json), key, iv, kBlockBits);
        // The store is first touched here, after the key, IV and cipher text have been made, so an
        // exception in those steps leaves the previous entry as it was.
        Engine::PlayerPrefs::SetString(storeKey, Engine::Base64::Encode(Engine::Concat(iv, cipher)));
    } catch (const std::exception& e) {
        return FailSave(e.what());
    }
    if (!Engine::PlayerPrefs::Save()) {
        Engine::Log::ErrorF("Save Error: {}: {}", typeName, "the preference store could not be written");
        return false;
    }
    return true;
}

void SaveEntry::Delete() const {
    Engine::PlayerPrefs::DeleteKey(storeKey);
    // Else a deleted record would come back from its earlier key.
    if (!earlierStoreKey.empty()) Engine::PlayerPrefs::DeleteKey(earlierStoreKey);
    Engine::PlayerPrefs::Save();
}

}  // namespace QV::detail
