#pragma once
#include <memory>

#include "tarn/framework/network/IDecodedData.h"
#include "tarn/framework/network/IHttpData.h"

namespace QV::Network {

// Turns the HTTP data of a response into decoded data.
class IResponseDecoder {
public:
    virtual ~IResponseDecoder() = default;
    virtual DecodedDataPtr Decode(HttpDataPtr resData) = 0;
};

using ResponseDecoderPtr = std::shared_ptr<IResponseDecoder>;

}  // namespace QV::Network
