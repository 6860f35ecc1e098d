#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/IResponseDecoder.h"
#include "tarn/framework/network/NetworkActivity.h"

namespace QV::Network {

// Decoding over functions: the getter decodes the response for the requested type.
class AnonymousResponseDecoder : public IResponseDecoder {
public:
    using DecoderFn = std::function<DecodedObject(const HttpDataPtr&, const DecodeType&)>;
    using TextFn = std::function<std::string(const HttpDataPtr&)>;

    explicit AnonymousResponseDecoder(DecoderFn decoder, TextFn toString = {});
    DecodedDataPtr Decode(HttpDataPtr resData) override;

private:
    DecoderFn decoder_;
    TextFn toString_;
};

// `src` decodes what the convertor makes of the HTTP data.
class ComposeRightResponseDecoder : public IResponseDecoder {
public:
    using Convertor = std::function<HttpDataPtr(HttpDataPtr)>;
    ComposeRightResponseDecoder(Convertor convertor, ResponseDecoderPtr src);
    DecodedDataPtr Decode(HttpDataPtr resData) override { return src_->Decode(convertor_(std::move(resData))); }

private:
    Convertor convertor_;
    ResponseDecoderPtr src_;
};

// `src` decodes the HTTP data with its body converted.
class ComposeRightBodyResponseDecoder : public IResponseDecoder {
public:
    ComposeRightBodyResponseDecoder(BytesConverter convertor, ResponseDecoderPtr src);
    DecodedDataPtr Decode(HttpDataPtr resData) override {
        return src_->Decode(HttpData::Select(std::move(resData), convertor_));
    }

private:
    BytesConverter convertor_;
    ResponseDecoderPtr src_;
};

// Reads the body at once as UTF-8 text (trailing zero bytes are padding, not text); Get parses
// it into the requested type. Text that cannot be read as that type is
// NetworkException(FailedParse).
class JsonDecoder : public IResponseDecoder {
public:
    DecodedDataPtr Decode(HttpDataPtr resData) override;
};

// The standard form: the decompresser (hash check, gunzip, decrypt) runs with the shared key the
// session holds at the moment of decoding, then the deserializer reads the result.
class ResponseDecoderWithActivity : public IResponseDecoder {
public:
    using Decompresser = std::function<HttpDataPtr(const std::string& sharedKey, HttpDataPtr data)>;
    ResponseDecoderWithActivity(std::shared_ptr<NetworkActivity> activity, ResponseDecoderPtr deserializer,
                                Decompresser decompresser);
    DecodedDataPtr Decode(HttpDataPtr resData) override {
        return deserializer_->Decode(decompresser_(activity_->SharedKey(), std::move(resData)));
    }

private:
    std::shared_ptr<NetworkActivity> activity_;
    ResponseDecoderPtr deserializer_;
    Decompresser decompresser_;
};

}  // namespace QV::Network
