/*
 * Encodes one command into the bytes and headers that NetworkManager sends, and logs them with
 * credentials masked. The constructor does all the work and turns exceptions into a stored one, so
 * the caller has to look at Exception() before using the body. Only the URL is worked out later,
 * on each call.
 */
#include "tarn/framework/network/NetworkRequest.h"

#include <regex>

#include "tarn/engine/core/Strings.h"
#include "tarn/framework/network/NetworkLog.h"
#include "tarn/framework/network/NetworkManager.h"

namespace QV::Network {

namespace {

using Engine::Strings::ToLowerAscii;

// Walks objects and arrays to any depth. An empty password stays empty, so the log shows that none
// was sent, and a "pwd" member that is not a string is searched like any other value.
void MaskIn(nlohmann::ordered_json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "pwd" && it->is_string()) {
                if (!it->get_ref<const std::string&>().empty()) *it = NetworkRequest::Mask;
            } else {
                MaskIn(*it);
            }
        }
    } else if (j.is_array()) {
        for (auto& e : j) MaskIn(e);
    }
}

}  // namespace

std::string NetworkRequest::MaskPassword(const std::string& text) {
    // The last argument turns parse exceptions off; bad input gives a discarded document instead.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!doc.is_discarded()) {
        MaskIn(doc);
        return doc.dump();
    }
    // Not JSON (a custom encoder's text): mask anything that looks like a pwd member.
    static const std::regex pwd(R"re("pwd"\s*:\s*"(?:[^"\\]|\\.)+")re");
    return std::regex_replace(text, pwd, std::string("\"pwd\":\"") + Mask + "\"");
}

NetworkRequest::NetworkRequest(std::shared_ptr<CommandBase> command, const Encoder& encoder)
    : currentCommand_(std::move(command)) {
    try {
        if (!currentCommand_ || !currentCommand_->Request()) throw std::invalid_argument("the command has no request body");
        if (!encoder) throw std::logic_error("no request encoder");
        CommandBase::RequestBodyBase& body = *currentCommand_->Request();
        // Must come before Encode(), or the fields it sets would be missing from the encoded
        // bytes.
        body.SetRequired();
        HttpDataPtr data = encoder->Encode(body);
        // Format() checks for recording too, but only after its arguments are built; this check
        // saves the parsing and masking when nothing is kept.
        if (NetworkLog::IsRecording()) NetworkLog::Format("Request: {0}", MaskPassword(data->ToString()));
        requestBody_ = data->GetBody();
        if (HttpHeaderMap headers = data->GetHeaders()) headers_ = *headers;

        NetworkLog::AddLine();
        NetworkLog::Add("Request");
        NetworkLog::AddLine();
        NetworkLog::Format("URL: {0}", Url());
        for (const auto& [name, value] : headers_)
            NetworkLog::Format("{0}: {1}", name, Engine::HttpHeaders::NameEquals(name, "sid") ? std::string(Mask) : value);
        NetworkLog::AddLine();
    } catch (const NetworkException& e) {
        // Keeps the error type, which Execute() needs to recognise FailedEncrypt. This handler has
        // to come before the std::exception one, which would also match.
        exception_ = e;
    } catch (const std::exception& e) {
        exception_ = NetworkException(ClientErrorType::Unknown);
        NetworkLog::BasicLogError(e.what());
    }
}

std::string NetworkRequest::Url() const {
    std::string api = currentCommand_ ? currentCommand_->ApiName() : std::string();
    // Nothing is put between the base URL and the API name, so the base must bring its own
    // separator: "/Api/" and "User/Login" give "/api/user/login/".
    return ToLowerAscii(ToLowerAscii(NetworkManager::BaseApiUrl()) + api + "/");
}

}  // namespace QV::Network
