#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/net/HttpMessage.h"
#include "tarn/engine/rx/Disposable.h"
#include "tarn/framework/core/SingletonComponent.h"
#include "tarn/framework/network/CommandBase.h"
#include "tarn/framework/network/ConcurrentEvent.h"
#include "tarn/framework/network/IRequestEncoder.h"
#include "tarn/framework/network/IResponseDecoder.h"
#include "tarn/framework/network/NetworkActivity.h"
#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/framework/network/NetworkRequest.h"
#include "tarn/framework/network/NetworkSaveData.h"

namespace QV::Network {

// Sends API commands one at a time, retries transient failures, keeps the session (shared key,
// session id, saved user id and password) and reports each outcome through the command's
// callbacks. One persistent instance; everything runs on the main thread.
class NetworkManager : public SingletonComponent<NetworkManager> {
public:
    using InitializeDelegate = std::function<void()>;
    using TimeDelegate = std::function<void(std::int64_t serverTime)>;
    using RequestBodyEncoder = RequestEncoderPtr<CommandBase::RequestBodyBase>;

    // Handlers run on the next frame (then dropped); used to defer Request calls.
    static ConcurrentEvent<>& InitializedEvent();
    // Raised with the server time after each successful response; never empty.
    static ConcurrentEvent<std::int64_t>& TimeEvent();

    // "QV.Network.Config" from the built-in resources, loaded on first use and cached.
    static std::shared_ptr<NetworkConfig> Config();
    // Replaces the cached configuration (tools and tests choose their server this way).
    static void SetConfig(std::shared_ptr<NetworkConfig> config);
    static const std::string& ClientVersion();
    // Local date and time as "yyyyMMdd't'HHmmsszzzfff", e.g. 20240102t153045+09:00123.
    static std::string ActionTime();
    static const std::string& BaseApiUrl();
    static void SetBaseApiUrl(std::string url);
    // A command is being sent; the queue waits.
    static bool IsConnection();
    // From a send until the queue has drained or a send has failed.
    static bool IsLoading();
    static std::size_t QueueCount();

    std::shared_ptr<NetworkActivity> Activity() const { return activity_; }
    NetworkSaveData& SaveData() { return saveData_; }
    bool IsEntry() const { return saveData_.IsEntry(); }
    RequestBodyEncoder NetworkRequestEncoder() const { return requestEncoder_; }
    void SetNetworkRequestEncoder(RequestBodyEncoder encoder) { requestEncoder_ = std::move(encoder); }
    ResponseDecoderPtr NetworkResponseDecoder() const { return responseDecoder_; }
    void SetNetworkResponseDecoder(ResponseDecoderPtr decoder) { responseDecoder_ = std::move(decoder); }

    // Queues the command, or, when the configuration says not to connect, succeeds it at once
    // (TimeEvent 0) without sending anything.
    static void Request(const std::shared_ptr<CommandBase>& command);
    // Empties the queue and returns the session to the initial shared key; the saved user id and
    // password stay.
    static void LogOut();
    // Deletes the saved identity and initialises again (a new UUID); the queue stays.
    static void Reset();
    // Makes and starts the manager when missing, and returns the session to the initial key.
    static std::shared_ptr<NetworkActivity> RefreshActivity();

    // The manager is made once after the first scene of `runtime` has loaded.
    static void RegisterStartup(Engine::Runtime& runtime);
    // Makes, initialises and starts the manager unless it exists.
    static NetworkManager* Startup();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Initialize();
    void Tick();
    void Execute();
    void Connect();
    void OnAttemptFinished(const Engine::HttpResponse& response, std::uint64_t attempt);
    void Succeed();
    void Fail(const NetworkException& exception);
    static void Release(const std::shared_ptr<CommandBase>& command);
    static void Interrupt();
    void ReinitializeSession();

    std::shared_ptr<CommandBase> currentCommand_;
    std::shared_ptr<NetworkRequest> request_;
    NetworkSaveData saveData_;
    std::shared_ptr<NetworkActivity> activity_;
    RequestBodyEncoder requestEncoder_;
    ResponseDecoderPtr responseDecoder_;
    int retryCount_ = 0;
    std::uint64_t attempt_ = 0;
    Engine::SerialDisposable connection_;
    bool initialized_ = false;
    bool started_ = false;
};

}  // namespace QV::Network
