#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "tarn/framework/network/HttpData.h"
#include "tarn/framework/network/IRequestEncoder.h"
#include "tarn/framework/network/JsonEncoder.h"

namespace QV::Network {

// Combinators over request encoders. A missing argument is an argument error naming it.
class RequestEncoder {
public:
    using DataConverter = std::function<HttpDataPtr(HttpDataPtr)>;

    template <class T>
    static RequestEncoderPtr<T> Create(typename AnonymousRequestEncoder<T>::EncodeFn encode) {
        return std::make_shared<AnonymousRequestEncoder<T>>(std::move(encode));
    }

    template <class T>
    static RequestEncoderPtr<T> AddHeader(RequestEncoderPtr<T> encoder, std::string key, std::string value) {
        Require(encoder);
        RequireKey(key);
        return Create<T>([encoder, key, value](const T& r) { return HttpData::AddHeader(encoder->Encode(r), key, value); });
    }

    template <class T>
    static RequestEncoderPtr<T> Select(RequestEncoderPtr<T> encoder, BytesConverter converter) {
        Require(encoder);
        if (!converter) throw std::invalid_argument("converter");
        return Create<T>([encoder, converter](const T& r) { return HttpData::Select(encoder->Encode(r), converter); });
    }

    template <class T>
    static RequestEncoderPtr<T> Select(RequestEncoderPtr<T> encoder, DataConverter converter) {
        Require(encoder);
        if (!converter) throw std::invalid_argument("converter");
        return Create<T>([encoder, converter](const T& r) { return converter(encoder->Encode(r)); });
    }

    template <class T>
    static RequestEncoderPtr<T> SelectAndAddHeader(RequestEncoderPtr<T> encoder, BytesConverter converter,
                                                   std::string key, std::string value) {
        Require(encoder);
        if (!converter) throw std::invalid_argument("converter");
        RequireKey(key);
        return Create<T>([encoder, converter, key, value](const T& r) {
            return HttpData::SelectAndAddHeader(encoder->Encode(r), converter, key, value);
        });
    }

    template <class T>
    static RequestEncoderPtr<T> Share(RequestEncoderPtr<T> encoder) {
        Require(encoder);
        return Create<T>([encoder](const T& r) { return HttpData::Share(encoder->Encode(r)); });
    }

    template <class T>
    static RequestEncoderPtr<T> AddHash(RequestEncoderPtr<T> encoder, std::string sharedKey) {
        Require(encoder);
        return Create<T>([encoder, sharedKey](const T& r) { return HttpData::AddHash(encoder->Encode(r), sharedKey); });
    }

    template <class T>
    static RequestEncoderPtr<T> AddContentLength(RequestEncoderPtr<T> encoder) {
        Require(encoder);
        return Create<T>([encoder](const T& r) { return HttpData::AddContentLength(encoder->Encode(r)); });
    }

    // AES-256-CBC (PKCS#7) under the first 32 characters of the key with a fresh IV for every
    // call; the body becomes the UTF-8 of Base64(IV followed by the cipher text). Any failure,
    // a key shorter than 32 characters included, raises NetworkException(FailedEncrypt).
    static BytesConverter CreateEncryptor(std::string sharedKey);
    // gzip (RFC 1952); a failure raises NetworkException(FailedCompress).
    static Bytes CompressByGZip(const Bytes& before);

    // The wire form for a shared key: JSON, encrypt, gzip (+ "Accept-Encoding"), share, "hash",
    // share. Headers in order: Content-Type, Accept-Encoding, hash.
    template <class T>
    static RequestEncoderPtr<T> Standard(const std::string& sharedKey) {
        RequestEncoderPtr<T> json = std::make_shared<JsonEncoder<T>>();
        auto encrypted = Select<T>(json, CreateEncryptor(sharedKey));
        auto compressed = SelectAndAddHeader<T>(encrypted, BytesConverter(&CompressByGZip), "Accept-Encoding", "gzip");
        return Share<T>(AddHash<T>(Share<T>(compressed), sharedKey));
    }

private:
    template <class T>
    static void Require(const RequestEncoderPtr<T>& encoder) {
        if (!encoder) throw std::invalid_argument("encoder");
    }
    static void RequireKey(const std::string& key) {
        if (key.empty()) throw std::invalid_argument("key");
    }
};

}  // namespace QV::Network
