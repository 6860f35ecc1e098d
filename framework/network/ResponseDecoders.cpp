#include "framework/network/ResponseDecoders.h"

#include <stdexcept>

#include "framework/network/NetworkException.h"

namespace QV::Network {

AnonymousResponseDecoder::AnonymousResponseDecoder(DecoderFn decoder, TextFn toString)
    : decoder_(std::move(decoder)), toString_(std::move(toString)) {
    if (!decoder_) throw std::invalid_argument("decoder");
}

DecodedDataPtr AnonymousResponseDecoder::Decode(HttpDataPtr resData) {
    auto decoder = decoder_;
    auto toString = toString_;
    AnonymousDecodedData::TextFn text;
    if (toString) text = [toString, resData] { return toString(resData); };
    return DecodedData::Create([decoder, resData](const DecodeType& type) { return decoder(resData, type); },
                               std::move(text));
}

ComposeRightResponseDecoder::ComposeRightResponseDecoder(Convertor convertor, ResponseDecoderPtr src)
    : convertor_(std::move(convertor)), src_(std::move(src)) {
    if (!convertor_) throw std::invalid_argument("convertor");
    if (!src_) throw std::invalid_argument("src");
}

ComposeRightBodyResponseDecoder::ComposeRightBodyResponseDecoder(BytesConverter convertor, ResponseDecoderPtr src)
    : convertor_(std::move(convertor)), src_(std::move(src)) {
    if (!convertor_) throw std::invalid_argument("convertor");
    if (!src_) throw std::invalid_argument("src");
}

DecodedDataPtr JsonDecoder::Decode(HttpDataPtr resData) {
    if (!resData) throw std::invalid_argument("resData");
    Bytes body = resData->GetBody();
    std::size_t n = body.size();
    while (n > 0 && body[n - 1] == 0) --n;
    auto text = std::make_shared<const std::string>(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
    return DecodedData::Create(
        [text](const DecodeType& type) -> DecodedObject {
            nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
            if (doc.is_discarded()) throw NetworkException(ClientErrorType::FailedParse);
            std::string error;
            std::shared_ptr<void> value = type.fromJson ? type.fromJson(doc, error) : nullptr;
            if (!value) throw NetworkException(ClientErrorType::FailedParse);
            return DecodedObject{type.type, std::move(value)};
        },
        [text] { return *text; });
}

ResponseDecoderWithActivity::ResponseDecoderWithActivity(std::shared_ptr<NetworkActivity> activity,
                                                         ResponseDecoderPtr deserializer, Decompresser decompresser)
    : activity_(std::move(activity)), deserializer_(std::move(deserializer)), decompresser_(std::move(decompresser)) {
    if (!activity_) throw std::invalid_argument("activity");
    if (!deserializer_) throw std::invalid_argument("deserializer");
    if (!decompresser_) throw std::invalid_argument("decompresser");
}

}  // namespace QV::Network
