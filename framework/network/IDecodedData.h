#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "tarn/engine/content/JsonRecord.h"

namespace QV::Network {

// A type that decoded data is asked for, with the way to read it from a JSON document. Reading
// fills fields by name, keeps defaults for missing keys and ignores unknown ones; false with
// `error` set when the document cannot be read as the type.
struct DecodeType {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<void>(const nlohmann::json& json, std::string& error)> fromJson;

    template <class T>
    static DecodeType Of() {
        return DecodeType{typeid(T), [](const nlohmann::json& j, std::string& error) -> std::shared_ptr<void> {
                              auto value = std::make_shared<T>();
                              if constexpr (requires(T& t) { t.FromJson(j, error); }) {
                                  if (!value->FromJson(j, error)) return nullptr;
                              } else {
                                  if (!Engine::FromJson(*value, j, error)) return nullptr;
                              }
                              return value;
                          }};
    }
};

// An object produced for a DecodeType (none: null value).
struct DecodedObject {
    std::type_index type = typeid(void);
    std::shared_ptr<void> value;

    template <class T>
    static DecodedObject Of(std::shared_ptr<T> v) {
        return DecodedObject{typeid(T), std::move(v)};
    }
};

// Decoded response data, read lazily: the typed object is made when Get is called.
class IDecodedData {
public:
    virtual ~IDecodedData() = default;

    // The data read as a T; null stays null, an object of another type is std::bad_cast.
    template <class T>
    std::shared_ptr<T> Get() {
        DecodedObject obj = GetObject(DecodeType::Of<T>());
        if (!obj.value) return nullptr;
        if (obj.type != std::type_index(typeid(T))) throw std::bad_cast();
        return std::static_pointer_cast<T>(obj.value);
    }

    virtual DecodedObject GetObject(const DecodeType& type) = 0;
    virtual std::string ToString() const = 0;
};

using DecodedDataPtr = std::shared_ptr<IDecodedData>;

class AnonymousDecodedData : public IDecodedData {
public:
    using Getter = std::function<DecodedObject(const DecodeType&)>;
    using TextFn = std::function<std::string()>;

    explicit AnonymousDecodedData(Getter getter, TextFn toString = {})
        : getter_(std::move(getter)), toString_(std::move(toString)) {
        if (!getter_) throw std::invalid_argument("getter");
    }
    DecodedObject GetObject(const DecodeType& type) override { return getter_(type); }
    std::string ToString() const override { return toString_ ? toString_() : "[AnonymousDecodedData]"; }

private:
    Getter getter_;
    TextFn toString_;
};

class DecodedData {
public:
    static DecodedDataPtr Create(AnonymousDecodedData::Getter getter, AnonymousDecodedData::TextFn toString = {}) {
        return std::make_shared<AnonymousDecodedData>(std::move(getter), std::move(toString));
    }
};

}  // namespace QV::Network
