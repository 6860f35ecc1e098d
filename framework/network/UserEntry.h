/*
 * Defines the registration command: a request body made at construction and a typed response body
 * taken from the decoded data.
 */
#pragma once
#include "tarn/framework/network/CommandBase.h"

namespace QV::Network {

// "user/entry": registers this client; the answer carries the new user id and password.
class UserEntry : public CommandBase {
public:
    class ApiData : public ApiBase {
    public:
        ApiData();  // takes the saved UUID
        template <class V>
        void VisitFields(V& v) {
            ApiBase::VisitFields(v);
            v("uuid", uuid);
        }
        std::string uuid;
    };
    class UserData : public UserBase {};
    class RequestBody : public RequestBodyOf<ApiData, UserData> {};
    class BasicData : public ResponseDataBase {};
    class ResponseBody : public ResponseBodyOf<BasicData> {};

    UserEntry();
    std::string ApiName() const override { return "user/entry"; }
    void SetResponseBody(IDecodedData& data) override { SetResponseBase(data.Get<ResponseBody>()); }

    // The unchecked cast relies on the constructor having set a RequestBody; putting a request of
    // another type in its place would break it.
    RequestBody& Body() const { return *static_cast<RequestBody*>(Request()); }
    // Null when the held response is missing or of another type.
    ResponseBody* Response() const { return dynamic_cast<ResponseBody*>(ResponseBase()); }
    BasicData* ResponseData() const { return Response() ? &Response()->data : nullptr; }
};

}  // namespace QV::Network
