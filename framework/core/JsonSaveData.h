#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/framework/core/TypeName.h"

namespace QV {

namespace detail {

// The non-template half of the save store: the stored entry of one record type.
struct SaveEntry {
    std::string typeName;  // "Tarn.UserSaveData"
    std::string storeKey;  // Base64 of the type name
    // Earlier builds wrote the framework's own records under their name without the outer "QV."
    // ("Network.NetworkSaveData"); such an entry is moved to storeKey when first met. Empty for
    // records that never had another key.
    std::string earlierStoreKey;

    explicit SaveEntry(std::string fullTypeName);

    bool Exists() const;
    // Moves an entry stored under earlierStoreKey to storeKey, unless storeKey already holds one.
    void MoveEarlierEntry() const;
    // The record's JSON text, or nullopt when there is no entry (empty: none either). An entry that
    // cannot be read is logged as "Load Error: <type>: <why>" and deleted; when the key material
    // itself is unusable the entry is kept, since it may well be intact.
    std::optional<std::string> ReadJson() const;
    // Enciphers and stores the JSON text, then flushes the store. On failure logs
    // "Save Error: <type>: <why>", keeps the previous entry and returns false.
    bool WriteJson(std::string_view json) const;
    void Delete() const;
    // Logs "Save Error: <type>: <why>", flushes the store and returns false.
    bool FailSave(std::string_view why) const;
    // Logs "Load Error: <type>: <why>" and deletes the entry.
    void FailLoad(std::string_view why) const;
};

}  // namespace detail

// A record kept in the preference store, one entry per record type T (T derives from
// JsonSaveData<T>, is default-constructible and lists its stored fields with VisitFields).
// Entry: key = Base64(UTF-8 full type name); value = Base64(IV || AES-128-CBC(zero-padded JSON)),
// IV = 16 fresh random bytes per save, cipher key = the first 16 characters of
// BasicConfig::EncryptHashKey(). The JSON is the stored fields in order, without white space.
template <class T>
class JsonSaveData {
public:
    static constexpr int BlockByteSize = 16;

    static std::string SaveDataKey() { return Entry().storeKey; }
    static bool IsExist() { return Entry().Exists(); }

    // The stored record; a new T when there is none or it cannot be read (fields missing from
    // the stored JSON keep their defaults).
    static T Load() {
        T record;
        auto json = Entry().ReadJson();
        if (!json) return record;
        try {
            auto doc = nlohmann::json::parse(*json);
            std::string error;
            if (!Engine::FromJson(record, doc, error)) {
                Entry().FailLoad(error);
                return T();
            }
        } catch (const std::exception& e) {
            Entry().FailLoad(e.what());
            return T();
        }
        return record;
    }

    // Writes this record; false (logged, previous entry kept) when it could not be written.
    bool Save() const {
        std::string json;
        try {
            json = Engine::ToJson<nlohmann::ordered_json>(static_cast<const T&>(*this)).dump();
        } catch (const std::exception& e) {
            // Text fields that are not UTF-8 cannot become JSON.
            return Entry().FailSave(e.what());
        }
        return Entry().WriteJson(json);
    }

    static void Delete() { Entry().Delete(); }

protected:
    JsonSaveData() = default;

private:
    static const detail::SaveEntry& Entry() {
        static const detail::SaveEntry entry(FullTypeName<T>());
        return entry;
    }
};

}  // namespace QV
