#pragma once
#include <memory>
#include <string>

#include "tarn/engine/codec/Bytes.h"
#include "tarn/engine/net/HttpHeaders.h"

namespace QV::Network {

using Engine::Bytes;
// A header map as the pipelines pass it on: wrappers add fields to the very map they are given,
// so a wrapped result is meant to be evaluated once (see HttpData::Share).
using HttpHeaderMap = std::shared_ptr<Engine::HttpHeaders>;
// A body that several steps read without each taking a copy.
using SharedBytes = std::shared_ptr<const Bytes>;

// The body bytes and header map of a request or response. The text form is for logs only.
class IHttpData {
public:
    virtual ~IHttpData() = default;
    virtual Bytes GetBody() const = 0;
    // The body without a copy where the data already holds it, so that a chain of steps hands
    // one buffer along instead of copying it at every stage; the default copies GetBody() once.
    virtual SharedBytes GetSharedBody() const { return std::make_shared<const Bytes>(GetBody()); }
    // Null when there is no header map (a response that never arrived).
    virtual HttpHeaderMap GetHeaders() const = 0;
    virtual std::string ToString() const = 0;
};

using HttpDataPtr = std::shared_ptr<IHttpData>;

}  // namespace QV::Network
