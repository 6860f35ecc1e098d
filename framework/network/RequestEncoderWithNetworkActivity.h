#pragma once
#include <functional>
#include <memory>

#include "tarn/framework/network/NetworkActivity.h"
#include "tarn/framework/network/RequestEncoder.h"

namespace QV::Network {

// An encoder rebuilt from the session state whenever it changes: the builder's pipeline for the
// current shared key, plus the "sid" header while a session id is known. A request already
// encoded keeps the key it was encoded with.
template <class T>
class RequestEncoderWithNetworkActivity : public IRequestEncoder<T> {
public:
    using Builder = std::function<RequestEncoderPtr<T>(const std::string& sharedKey)>;

    RequestEncoderWithNetworkActivity(std::shared_ptr<NetworkActivity> activity, Builder encoderBuilder)
        : activity_(std::move(activity)), encoderBuilder_(std::move(encoderBuilder)) {
        if (!encoderBuilder_) throw std::invalid_argument("encoderBuilder");
        RebuildEncoder(activity_.get());
        if (activity_) {
            subscription_ = activity_->Subscribe([this](NetworkActivity& a) { RebuildEncoder(&a); });
        }
    }
    ~RequestEncoderWithNetworkActivity() override { subscription_.Dispose(); }
    RequestEncoderWithNetworkActivity(const RequestEncoderWithNetworkActivity&) = delete;
    RequestEncoderWithNetworkActivity& operator=(const RequestEncoderWithNetworkActivity&) = delete;

    void RebuildEncoder(NetworkActivity* act) {
        if (!act) return;
        encoder_ = encoderBuilder_(act->SharedKey());
        if (!act->SessionId().empty()) encoder_ = RequestEncoder::AddHeader<T>(encoder_, "sid", act->SessionId());
    }

    HttpDataPtr Encode(const T& request) override {
        if (!encoder_) throw std::logic_error("the request encoder has no session state");
        return encoder_->Encode(request);
    }

private:
    std::shared_ptr<NetworkActivity> activity_;
    Builder encoderBuilder_;
    RequestEncoderPtr<T> encoder_;
    Engine::Disposable subscription_;
};

}  // namespace QV::Network
