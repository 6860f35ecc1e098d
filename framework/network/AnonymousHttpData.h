#pragma once
#include <functional>

#include "tarn/framework/network/IHttpData.h"

namespace QV::Network {

// Body and headers computed by functions each time they are asked for.
class AnonymousHttpData : public IHttpData {
public:
    using BodyFn = std::function<Bytes()>;
    using SharedBodyFn = std::function<SharedBytes()>;
    using HeadersFn = std::function<HttpHeaderMap()>;
    using TextFn = std::function<std::string()>;

    // A missing getBody or getHeaders is an argument error naming it.
    AnonymousHttpData(BodyFn getBody, HeadersFn getHeaders, TextFn toJson = {});
    // The same over a body function that shares what it returns (the combinators' form).
    AnonymousHttpData(SharedBodyFn getBody, HeadersFn getHeaders, TextFn toJson = {});

    Bytes GetBody() const override { return getSharedBody_ ? *getSharedBody_() : getBody_(); }
    SharedBytes GetSharedBody() const override {
        return getSharedBody_ ? getSharedBody_() : std::make_shared<const Bytes>(getBody_());
    }
    HttpHeaderMap GetHeaders() const override { return getHeaders_(); }
    std::string ToString() const override { return toJson_ ? toJson_() : "[AnonymousRequestData]"; }

private:
    BodyFn getBody_;
    SharedBodyFn getSharedBody_;
    HeadersFn getHeaders_;
    TextFn toJson_;
};

}  // namespace QV::Network
