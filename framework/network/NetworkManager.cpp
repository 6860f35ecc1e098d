/*
 * Queues API commands and sends them over HTTP one at a time, driven by a per-frame tick. Tick()
 * lets Execute() encode the front command and Connect() send it; the answer comes back through
 * OnAttemptFinished() and ends in Succeed() or Fail(). The queue, flags and events live in
 * Statics, which belongs to the run, while the session and the attempt in progress belong to the
 * manager. The isConnection flag holds the queue back until Release() or LogOut() clears it, and
 * the attempt number tells late answers from current ones.
 */
#include "tarn/framework/network/NetworkManager.h"

#include <chrono>
#include <ctime>
#include <deque>

#include <fmt/format.h>

#include "tarn/engine/content/ConfigAsset.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/codec/Cipher.h"
#include "tarn/engine/net/HttpClient.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/framework/core/TypeName.h"
#include "tarn/framework/network/NetworkErrorHandler.h"
#include "tarn/framework/network/NetworkLog.h"
#include "tarn/framework/network/NetworkResponse.h"
#include "tarn/framework/network/RequestEncoderWithNetworkActivity.h"
#include "tarn/framework/network/ResponseDecorder.h"

namespace QV::Network {

namespace {

// Kept apart from the manager so that Request() can queue commands before one exists; they wait
// for its first tick.
struct Statics {
    ConcurrentEvent<> initialized;
    ConcurrentEvent<std::int64_t> time;
    std::deque<std::shared_ptr<CommandBase>> commandList;
    std::optional<std::string> clientVersion;
    std::string baseApiUrl;
    bool isConnection = false;
    bool isLoading = false;

    Statics() { time.Add([](std::int64_t) {}); }
};

Statics& S() { return Engine::CurrentService<Statics>(); }

// Caller callbacks must not end the frame loop or leave the queue in a half-made state.
template <class F>
void Guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Engine::Log::ErrorF("NetworkManager: {}: {}", what, e.what());
    }
}

}  // namespace

ConcurrentEvent<>& NetworkManager::InitializedEvent() { return S().initialized; }
ConcurrentEvent<std::int64_t>& NetworkManager::TimeEvent() { return S().time; }

std::shared_ptr<NetworkConfig> NetworkManager::Config() {
    // A missing or unreadable asset is logged by the loader; the defaults then leave every
    // request failing with a clear error instead of stopping the program.
    return Engine::ConfigAsset<NetworkConfig>::GetShared(NetworkConfig::ConfigName, Engine::MissingAsset::Defaults);
}
void NetworkManager::SetConfig(std::shared_ptr<NetworkConfig> config) {
    Engine::ConfigAsset<NetworkConfig>::Set(std::move(config));
}

const std::string& NetworkManager::ClientVersion() {
    if (!S().clientVersion) S().clientVersion = Engine::Runtime::TryCurrent() ? Engine::Application::version() : "";
    return *S().clientVersion;
}

std::string NetworkManager::ActionTime() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    long offset = local.tm_gmtoff;
    char sign = offset < 0 ? '-' : '+';
    // The sign is already taken, so the divisions below work on a positive number of seconds:
    // -12600 prints as -03:30, with 12600 / 3600 = 3 and 1800 / 60 = 30.
    if (offset < 0) offset = -offset;
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return fmt::format("{:04}{:02}{:02}t{:02}{:02}{:02}{}{:02}:{:02}{:03}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 3600,
                       (offset % 3600) / 60, ms);
}

const std::string& NetworkManager::BaseApiUrl() { return S().baseApiUrl; }
void NetworkManager::SetBaseApiUrl(std::string url) { S().baseApiUrl = std::move(url); }
bool NetworkManager::IsConnection() { return S().isConnection; }
bool NetworkManager::IsLoading() { return S().isLoading; }
std::size_t NetworkManager::QueueCount() { return S().commandList.size(); }

void NetworkManager::RegisterStartup(Engine::Runtime& runtime) {
    runtime.afterSceneLoad().Add([] { Startup(); });
}

NetworkManager* NetworkManager::Startup() {
    if (NetworkManager* m = Instance()) return m;
    NetworkManager* m = CreateInstance();
    if (m && !m->initialized_) m->Initialize();
    return m;
}

// Runs at startup and again from Reset(). Each run makes a new activity, encoder and decoder, so
// ones installed through the setters are replaced and an Activity() pointer fetched earlier no
// longer belongs to the manager.
void NetworkManager::Initialize() {
    initialized_ = true;
    saveData_ = NetworkSaveData::Load();
    if (saveData_.UUID().empty()) {
        saveData_.SetUUID(Engine::Cipher::RandomUuid());
        saveData_.Save();
    }
    auto config = Config();
    config->Initialize();
    if (!config->CurrentNetworkSettings()) {
        Engine::Log::ErrorF("{} has no settings for the network type {}; requests cannot be signed",
                            NetworkConfig::ConfigName, ToString(config->Type()));
    } else if (config->InitialSharedKey().size() < 32) {
        Engine::Log::ErrorF("The initial shared key for {} is shorter than 32 characters; set it in {} or in "
                            "TARN_NETWORK_SHARED_KEY_{}",
                            ToString(config->Type()), NetworkConfig::ConfigName, ToString(config->Type()));
    }
    // The encoder and the decoder are built around this same object, so it has to exist first, and
    // a key change made in it reaches both.
    activity_ = std::make_shared<NetworkActivity>(config->InitialSharedKey());
    requestEncoder_ = std::make_shared<RequestEncoderWithNetworkActivity<CommandBase::RequestBodyBase>>(
        activity_, [](const std::string& key) { return RequestEncoder::Standard<CommandBase::RequestBodyBase>(key); });
    responseDecoder_ = ResponseDecorder::Standard(activity_);
    S().baseApiUrl = config->InitialApiUrl();
}

void NetworkManager::Start() {
    // Only the registered instance ticks, and only one subscription is made; a second one would
    // run Tick() twice per frame.
    if (!IsRegisteredInstance() || started_) return;
    started_ = true;
    if (!initialized_) Initialize();
    Engine::Rx::EveryUpdate().Subscribe([this] { Tick(); }).AddTo(this);
}

void NetworkManager::OnDestroy() {
    // Asked before the base class cleans up, so that the clean-up cannot change the answer.
    bool registered = IsRegisteredInstance();
    SingletonComponent<NetworkManager>::OnDestroy();
    if (registered) {
        connection_.Set(Engine::Disposable());
        // Makes the number held by an outstanding callback stale, so its answer is ignored.
        ++attempt_;
    }
}

// Sends at most one command per frame. The send comes before the InitializedEvent handlers, so a
// command that such a handler queues goes out on the next frame at the earliest. TakeAll() empties
// the event before the handlers run, which is why each one runs once.
void NetworkManager::Tick() {
    if (!S().isConnection && !S().commandList.empty()) Guarded("sending a command", [this] { Execute(); });
    if (auto handlers = InitializedEvent().TakeAll()) {
        for (const auto& h : *handlers)
            if (h.fn) Guarded("an InitializedEvent handler", h.fn);
    }
}

void NetworkManager::Execute() {
    // The command stays at the front of the queue while it is being sent, and QueueCount()
    // includes it; Release() takes it out when the outcome is known.
    currentCommand_ = S().commandList.front();
    NetworkLog::Start(*currentCommand_);
    NetworkLog::Format("UUID: {0}", saveData_.UUID());
    S().isConnection = true;
    S().isLoading = true;
    // Retries are counted per command, so failures of the previous one do not use up this one's
    // share.
    retryCount_ = 0;
    request_ = std::make_shared<NetworkRequest>(currentCommand_, requestEncoder_);
    if (request_->Exception() && request_->Exception()->ClientErrorType() == ClientErrorType::FailedEncrypt &&
        activity_->SharedKey() != Config()->InitialSharedKey()) {
        // The session's key cannot encrypt: every later command would fail the same way, so the
        // session starts anew from the initial key instead.
        Engine::Log::Error("The session key cannot encrypt requests; starting a new session");
        ReinitializeSession();
        // The first request holds only the failure, so the body is encoded again with the initial
        // key. If that fails too, the check below reports it.
        request_ = std::make_shared<NetworkRequest>(currentCommand_, requestEncoder_);
    }
    if (request_->Exception()) {
        Fail(*request_->Exception());
        return;
    }
    Connect();
}

void NetworkManager::Connect() {
    // Each send, retries included, takes a new number. The callbacks keep their copy and compare
    // it with attempt_, which tells them whether a later send, LogOut() or OnDestroy() has
    // overtaken them.
    std::uint64_t attempt = ++attempt_;
    Engine::HttpRequest http;
    http.method = "POST";
    http.url = request_->Url();
    http.body = request_->Body();
    http.headers = request_->Headers();
    http.timeoutSeconds = Config()->TimeoutSeconds();
    // The callbacks hold this reference instead of a bare pointer and check Get() for null, since
    // the manager may be gone when the answer arrives.
    Engine::Ref<NetworkManager> self(this);
    // Setting the serial disposable also disposes the subscription of the attempt before.
    connection_.Set(Engine::HttpClient::Current().Request(std::move(http)).Subscribe(
        [self, attempt](const Engine::HttpResponse& response) {
            if (NetworkManager* m = self.Get()) Guarded("a response", [&] { m->OnAttemptFinished(response, attempt); });
        },
        [self, attempt](Engine::Error) {
            NetworkManager* m = self.Get();
            if (!m || attempt != m->attempt_ || !m->currentCommand_) return;
            Guarded("a failed transfer", [&] {
                NetworkException unknown(ClientErrorType::Unknown);
                NetworkLog::Format("Finished: {0}", FullTypeName<NetworkRequest>());
                m->Fail(unknown);
            });
        }));
}

void NetworkManager::OnAttemptFinished(const Engine::HttpResponse& response, std::uint64_t attempt) {
    if (attempt != attempt_ || !currentCommand_) return;
    // A timeout is handled before any decoding because there is no answer to read. Its level is
    // Warning, so Fail() may send the request again.
    if (response.timedOut) {
        NetworkException timeout(ClientErrorType::Timeout);
        NetworkLog::Format("Finished: {0}", FullTypeName<NetworkRequest>());
        Fail(timeout);
        return;
    }
    NetworkLog::Format("Finished: {0}", FullTypeName<NetworkRequest>());
    std::shared_ptr<CommandBase> command = currentCommand_;
    NetworkResponse checked(response, command, responseDecoder_);
    if (!checked.Exception()) {
        Succeed();
        return;
    }
    const NetworkException& e = *checked.Exception();
    if (e.ClientErrorType() == ClientErrorType::DisagreementResourceVersion && command->ResourceVersionEvent()) {
        command->ResourceVersionEvent()(e);
        return;
    }
    Fail(e);
}

void NetworkManager::Succeed() {
    // Release() clears currentCommand_, so this copy keeps the command alive for the callback
    // after it.
    std::shared_ptr<CommandBase> command = currentCommand_;
    CommandBase::ResponseBodyBase* body = command->ResponseBase();
    if (!body) {
        // FailedParse has the level Critical, so it goes to the error handler without a retry.
        Fail(NetworkException(ClientErrorType::FailedParse));
        return;
    }
    CommandBase::ResponseDataBase* data = body->Data();
    // An answer without a data part passes an empty key and session id, but its timestamp is still
    // handed on.
    activity_->Update(data ? data->shared_key : std::string(), data ? data->sessionid : std::string(), body->timestamp);
    // Both values must be present, so an answer that lacks either one leaves the saved login as it
    // was.
    if (data && !data->uid.empty() && !data->pwd.empty()) {
        saveData_.SetUserId(data->uid);
        saveData_.SetPassword(data->pwd);
        saveData_.Save();
    }
    TimeEvent().Invoke(body->timestamp);
    // Released before the callback runs: the callback may queue the same command again, and an
    // exception thrown by it cannot leave the queue blocked.
    Release(command);
    if (command->SucceededEvent()) command->SucceededEvent()();
    // Checked after the callback, so a follow-up command queued there keeps the loading state on
    // without a gap.
    if (S().commandList.empty()) S().isLoading = false;
}

// Retries failures of level Warning and hands everything else, or a Warning whose retries are used
// up, to NetworkErrorHandler. With a RetryCount() of 2, the old counts 0 and 1 lead to another
// Connect() and 2 falls through, which makes three sends in all.
void NetworkManager::Fail(const NetworkException& exception) {
    if (exception.ErrorLevel() == ErrorLevel::Warning) {
        int before = retryCount_++;
        if (before < Config()->RetryCount()) {
            Connect();
            return;
        }
    }
    // Loading ends here, but isConnection stays set, so the queue waits until the handler runs one
    // of the two continuations.
    S().isLoading = false;
    std::shared_ptr<CommandBase> command = currentCommand_;
    // A handler may run a continuation late, or both, or twice: only the first one counts.
    auto done = std::make_shared<bool>(false);
    // Captures the exception by value, because the reference passed to Fail() may be gone when the
    // handler gets round to calling this.
    std::function<void()> nextStep = [command, exception, done] {
        if (*done) return;
        *done = true;
        Release(command);
        if (command && command->ErrorEvent()) command->ErrorEvent()(exception);
    };
    std::function<void()> interrupt = [done] {
        if (*done) return;
        *done = true;
        Interrupt();
    };
    NetworkErrorHandler::Analyze(command, exception, nextStep, interrupt);
}

// Compares pointers and removes the first match only, so a command object queued twice keeps its
// second entry. A command that is no longer in the queue is simply not found.
void NetworkManager::Release(const std::shared_ptr<CommandBase>& command) {
    auto& list = S().commandList;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == command) {
            list.erase(it);
            break;
        }
    }
    if (NetworkManager* m = Instance(); m && m->currentCommand_ == command) m->currentCommand_.reset();
    S().isConnection = false;
}

void NetworkManager::Interrupt() {
    // Iterates over a copy, since a CriticalEvent callback may queue commands or log out and so
    // change the real list. LogOut() then drops whatever is queued, including commands added by
    // these callbacks.
    auto queued = S().commandList;
    for (const auto& c : queued)
        if (c && c->CriticalEvent()) c->CriticalEvent()();
    LogOut();
}

// Resets the activity in place, unlike Initialize(), so the encoder and decoder that share it can
// stay.
void NetworkManager::ReinitializeSession() { activity_->Initialize(Config()->InitialSharedKey()); }

void NetworkManager::Request(const std::shared_ptr<CommandBase>& command) {
    if (!command) return;
    // Without a server the success callback runs inside this call and before TimeEvent, the
    // reverse of the order in Succeed(). No response body is set on the command here.
    if (!Config()->IsConnectServer()) {
        if (command->SucceededEvent()) command->SucceededEvent()();
        TimeEvent().Invoke(0);
        return;
    }
    S().commandList.push_back(command);
}

void NetworkManager::LogOut() {
    NetworkManager* m = Instance();
    if (!m) return;
    S().commandList.clear();
    m->currentCommand_.reset();
    S().isConnection = false;
    // An answer still on its way belongs to nobody now.
    m->connection_.Set(Engine::Disposable());
    // Together with the disposal above this shuts out the old answer: even a callback that still
    // arrives finds a different number and returns.
    ++m->attempt_;
    if (m->activity_) m->ReinitializeSession();
    S().baseApiUrl = Config()->InitialApiUrl();
}

void NetworkManager::Reset() {
    // Deleted first, because Initialize() loads the saved data and makes a new UUID only when it
    // finds none.
    NetworkSaveData::Delete();
    if (NetworkManager* m = Instance()) m->Initialize();
}

std::shared_ptr<NetworkActivity> NetworkManager::RefreshActivity() {
    NetworkManager* m = Startup();
    if (!m) return nullptr;
    m->ReinitializeSession();
    return m->activity_;
}

}  // namespace QV::Network
