#pragma once
#include <string>

#include "tarn/framework/core/JsonSaveData.h"

namespace QV::Network {

// The client's identity with the server, kept in the encrypted save store under the type name
// "QV.Network.NetworkSaveData".
class NetworkSaveData : public JsonSaveData<NetworkSaveData> {
public:
    const std::string& UUID() const { return uuid; }
    const std::string& UserId() const { return userId; }
    const std::string& Password() const { return password; }
    void SetUUID(std::string v) { uuid = std::move(v); }
    void SetUserId(std::string v) { userId = std::move(v); }
    void SetPassword(std::string v) { password = std::move(v); }
    // Both the user id and the password are known.
    bool IsEntry() const { return !userId.empty() && !password.empty(); }

    template <class V>
    void VisitFields(V& v) {
        v("uuid", uuid);
        v("userId", userId);
        v("password", password);
    }

private:
    std::string uuid;
    std::string userId;
    std::string password;
};

}  // namespace QV::Network
