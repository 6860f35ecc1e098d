/*
 * Turns HTTP data into decoded data whose getter does the typed reading later, when a caller asks
 * for a type. The decoders nest: a composing one converts the data and passes it to its inner
 * decoder, and in the standard chain JsonDecoder is the innermost. Constructors reject missing
 * parts, so the Decode methods call them without checking.
 */
#include "tarn/framework/network/ResponseDecoders.h"

#include <stdexcept>

#include "tarn/framework/network/NetworkException.h"

namespace QV::Network {

AnonymousResponseDecoder::AnonymousResponseDecoder(DecoderFn decoder, TextFn toString)
    : decoder_(std::move(decoder)), toString_(std::move(toString)) {
    // The member is tested because the parameter has been moved from.
    if (!decoder_) throw std::invalid_argument("decoder");
}

DecodedDataPtr AnonymousResponseDecoder::Decode(HttpDataPtr resData) {
    // The functions are copied so that the closures hold no pointer to this decoder and can
    // outlive it.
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
    // The decoded body is kept as it is (no copy into a string): the text is the bytes before the
    // trailing zeros, parsed from there when asked for.
    SharedBytes body = resData->GetSharedBody();
    // A 7-byte text decrypted from one 16-byte block arrives with 9 zeros, so n goes from 16 to 7;
    // an empty body or one of zeros leaves 0, and parsing fails.
    std::size_t n = body->size();
    while (n > 0 && (*body)[n - 1] == 0) --n;
    const std::uint8_t* begin = body->data();
    const std::uint8_t* end = begin + n;
    // Both closures hold body because begin and end point into its bytes.
    return DecodedData::Create(
        [body, begin, end](const DecodeType& type) -> DecodedObject {
            // With exceptions off, malformed text gives a discarded value, which the next line
            // turns into FailedParse.
            nlohmann::json doc = nlohmann::json::parse(begin, end, nullptr, false);
            if (doc.is_discarded()) throw NetworkException(ClientErrorType::FailedParse);
            std::string error;
            std::shared_ptr<void> value = type.fromJson ? type.fromJson(doc, error) : nullptr;
            if (!value) throw NetworkException(ClientErrorType::FailedParse);
            return DecodedObject{type.type, std::move(value)};
        },
        [body, begin, end] { return std::string(begin, end); });
}

ResponseDecoderWithActivity::ResponseDecoderWithActivity(std::shared_ptr<NetworkActivity> activity,
                                                         ResponseDecoderPtr deserializer, Decompresser decompresser)
    : activity_(std::move(activity)), deserializer_(std::move(deserializer)), decompresser_(std::move(decompresser)) {
    if (!activity_) throw std::invalid_argument("activity");
    if (!deserializer_) throw std::invalid_argument("deserializer");
    if (!decompresser_) throw std::invalid_argument("decompresser");
}

}  // namespace QV::Network
