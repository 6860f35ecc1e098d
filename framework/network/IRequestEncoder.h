#pragma once
#include <functional>
#include <memory>
#include <stdexcept>

#include "tarn/framework/network/IHttpData.h"

namespace QV::Network {

// Turns a request object into HTTP data.
template <class T>
class IRequestEncoder {
public:
    virtual ~IRequestEncoder() = default;
    virtual HttpDataPtr Encode(const T& request) = 0;
};

template <class T>
using RequestEncoderPtr = std::shared_ptr<IRequestEncoder<T>>;

template <class T>
class AnonymousRequestEncoder : public IRequestEncoder<T> {
public:
    using EncodeFn = std::function<HttpDataPtr(const T&)>;
    explicit AnonymousRequestEncoder(EncodeFn encode) : encode_(std::move(encode)) {
        // Refused here so that an empty function fails at construction, not as
        // std::bad_function_call on the first Encode.
        if (!encode_) throw std::invalid_argument("encode");
    }
    HttpDataPtr Encode(const T& request) override { return encode_(request); }

private:
    EncodeFn encode_;
};

}  // namespace QV::Network
