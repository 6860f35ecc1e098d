#pragma once
#include <optional>

#include "tarn/framework/network/IHttpData.h"

namespace QV::Network {

// Fixed body and headers.
class SimpleHttpData : public IHttpData {
public:
    // A missing header map is an argument error naming "header".
    SimpleHttpData(Bytes body, HttpHeaderMap header, std::optional<std::string> json = std::nullopt);

    Bytes GetBody() const override { return *body_; }
    SharedBytes GetSharedBody() const override { return body_; }
    HttpHeaderMap GetHeaders() const override { return header_; }
    std::string ToString() const override { return json_ ? *json_ : "[SimpleRequestData]"; }

private:
    SharedBytes body_;
    HttpHeaderMap header_;
    std::optional<std::string> json_;
};

}  // namespace QV::Network
