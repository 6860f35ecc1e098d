#pragma once
#include "tarn/framework/network/CommandBase.h"

namespace QV::Network {

// "user/login": signs in with the saved user id and password; the answer opens a session (its
// id and a new shared key).
class UserLogin : public CommandBase {
public:
    class ApiData : public ApiBase {};
    class UserData : public UserBase {
    public:
        // Copies the saved user id and password, at each preparation of the body.
        void SetRequired() override;
        template <class V>
        void VisitFields(V& v) {
            v("uid", uid);
            v("pwd", pwd);
        }
        std::string uid;
        std::string pwd;
    };
    class RequestBody : public RequestBodyOf<ApiData, UserData> {
    public:
        RequestBody() = default;
        explicit RequestBody(std::shared_ptr<UserData> user) : RequestBodyOf(std::move(user)) {}
    };
    class BasicData : public ResponseDataBase {};
    class ResponseBody : public ResponseBodyOf<BasicData> {};

    UserLogin();
    std::string ApiName() const override { return "user/login"; }
    void SetResponseBody(IDecodedData& data) override { SetResponseBase(data.Get<ResponseBody>()); }

    RequestBody& Body() const { return *static_cast<RequestBody*>(Request()); }
    ResponseBody* Response() const { return dynamic_cast<ResponseBody*>(ResponseBase()); }
    BasicData* ResponseData() const { return Response() ? &Response()->data : nullptr; }
};

}  // namespace QV::Network
