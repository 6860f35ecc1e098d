#pragma once
#include <nlohmann/json.hpp>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/framework/network/IRequestEncoder.h"
#include "tarn/framework/network/SimpleHttpData.h"

namespace QV::Network {

// The compact JSON text of a request: a type's own ToJson() (polymorphic bodies), or its fields
// in visiting order, inherited first.
template <class T>
std::string ToCompactJson(const T& request) {
    if constexpr (requires { request.ToJson(); }) return request.ToJson().dump();
    else return Engine::ToJson<nlohmann::ordered_json>(request).dump();
}

// The leaf encoder: the UTF-8 JSON text as body, "Content-Type" = "application/json", and the
// JSON text as text form.
template <class T>
class JsonEncoder : public IRequestEncoder<T> {
public:
    HttpDataPtr Encode(const T& request) override {
        std::string json = ToCompactJson(request);
        auto headers = std::make_shared<Engine::HttpHeaders>();
        headers->Add("Content-Type", "application/json");
        return std::make_shared<SimpleHttpData>(Engine::ToBytes(json), std::move(headers), std::move(json));
    }
};

}  // namespace QV::Network
