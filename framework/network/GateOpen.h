/*
 * Defines the command that opens a session with the server. Its request pairs an api block
 * carrying the UUID with an empty user block, and SetResponseBody stores the decoded reply that
 * Response and ResponseData then expose.
 */
#pragma once
#include "tarn/framework/network/CommandBase.h"

namespace QV::Network {

// "gate/open": opens the way to the server; answers with the endpoints and versions to use.
class GateOpen : public CommandBase {
public:
    class ApiData : public ApiBase {
    public:
        // RenewApi makes a new block for each encoding, so the UUID is read again every time;
        // before the first one, the body's api is null.
        ApiData();  // takes the saved UUID
        template <class V>
        void VisitFields(V& v) {
            // Without this call the block would lose atime, platform and cver.
            ApiBase::VisitFields(v);
            v("uuid", uuid);
        }
        std::string uuid;
    };
    class UserData : public UserBase {};
    class RequestBody : public RequestBodyOf<ApiData, UserData> {};

    class BasicData : public ResponseDataBase {
    public:
        const std::string& EpApi() const { return ep_api; }
        const std::string& EpRes() const { return ep_res; }
        const std::string& EpWebview() const { return ep_webview; }
        const std::string& ResVer() const { return res_ver; }
        const std::string& ManifestVer() const { return manifest_ver; }
        template <class V>
        void VisitFields(V& v) {
            ResponseDataBase::VisitFields(v);
            v("ep_api", ep_api);
            v("ep_res", ep_res);
            v("ep_webview", ep_webview);
            v("res_ver", res_ver);
            v("manifest_ver", manifest_ver);
        }
        std::string ep_api, ep_res, ep_webview, res_ver, manifest_ver;
    };
    class ResponseBody : public ResponseBodyOf<BasicData> {};

    GateOpen();
    std::string ApiName() const override { return "gate/open"; }
    void SetResponseBody(IDecodedData& data) override { SetResponseBase(data.Get<ResponseBody>()); }

    // The unchecked cast relies on the constructor having set a RequestBody.
    RequestBody& Body() const { return *static_cast<RequestBody*>(Request()); }
    // Null until a response has been decoded into the command.
    ResponseBody* Response() const { return dynamic_cast<ResponseBody*>(ResponseBase()); }
    // Points into the stored response body, so it must not be kept past that body's replacement.
    BasicData* ResponseData() const { return Response() ? &Response()->data : nullptr; }
};

}  // namespace QV::Network
