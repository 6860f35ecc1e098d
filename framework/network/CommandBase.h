#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tarn/engine/content/JsonRecord.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/framework/network/IDecodedData.h"
#include "tarn/framework/network/NetworkException.h"

namespace QV::Network {

// The base of every API command. A command is made with std::make_shared, filled, and started
// with Play or by subscribing to OnRequestAsObservable; the network manager sends it on a later
// frame and reports the outcome through its callbacks (all on the main thread).
class CommandBase : public std::enable_shared_from_this<CommandBase> {
public:
    using SucceededDelegate = std::function<void()>;
    using ErrorDelegate = std::function<void(const NetworkException& exception)>;
    using CriticalDelegate = std::function<void()>;
    using ResourceVersionDelegate = std::function<void(const NetworkException& exception)>;

    // The block every request carries: when it was made, the platform and the client version.
    class ApiBase {
    public:
        ApiBase();
        virtual ~ApiBase() = default;
        template <class V>
        void VisitFields(V& v) {
            v("atime", atime);
            v("platform", platform);
            v("cver", cver);
        }
        std::string atime;
        std::int32_t platform = 0;
        std::string cver;
    };

    class UserBase {
    public:
        virtual ~UserBase() = default;
        // Fills the block just before the request is encoded.
        virtual void SetRequired() {}
        template <class V>
        void VisitFields(V&) {}
    };

    class RequestBodyBase {
    public:
        virtual ~RequestBodyBase() = default;
        virtual ApiBase* Api() const = 0;
        // Stores the block only when it is of the body's own api type (none otherwise).
        virtual void SetApi(std::shared_ptr<ApiBase> api) = 0;
        virtual UserBase* User() const = 0;
        virtual void SetUser(std::shared_ptr<UserBase> user) = 0;

        // A fresh api block (time, platform, version, ...), then the user block's own preparation.
        void SetRequired();

        // The body as the wire's JSON object ("api" then "user").
        virtual nlohmann::ordered_json ToJson() const = 0;
        // Overwrites the fields present in `json`; false with `error` when it does not fit.
        virtual bool FromJson(const nlohmann::json& json, std::string& error) = 0;

    protected:
        virtual void RenewApi() = 0;
    };

    // The common fields of a response's "data" object.
    class ResponseDataBase {
    public:
        virtual ~ResponseDataBase() = default;
        const std::string& Sessionid() const { return sessionid; }
        const std::string& SharedKey() const { return shared_key; }
        const std::string& Uid() const { return uid; }
        const std::string& Pwd() const { return pwd; }
        const std::string& UrlUpdate() const { return url_update; }
        template <class V>
        void VisitFields(V& v) {
            v("sessionid", sessionid);
            v("shared_key", shared_key);
            v("uid", uid);
            v("pwd", pwd);
            v("url_update", url_update);
        }
        std::string sessionid, shared_key, uid, pwd, url_update;
    };

    class ResponseBodyBase {
    public:
        virtual ~ResponseBodyBase() = default;
        virtual ResponseDataBase* Data() const = 0;
        template <class V>
        void VisitFields(V& v) {
            v("timestamp", timestamp);
            v("message", message);
        }
        std::int64_t timestamp = 0;
        std::string message;

    protected:
        virtual void SetData(std::shared_ptr<ResponseDataBase> data) = 0;
    };

    virtual ~CommandBase() = default;
    CommandBase(const CommandBase&) = delete;
    CommandBase& operator=(const CommandBase&) = delete;

    // The API path, such as "gate/open".
    virtual std::string ApiName() const { return apiName_; }
    virtual void SetApiName(std::string name) { apiName_ = std::move(name); }
    // Takes the command's typed response body out of the decoded data into ResponseBase.
    virtual void SetResponseBody(IDecodedData& data) = 0;

    RequestBodyBase* Request() const { return request_.get(); }
    ResponseBodyBase* ResponseBase() const { return responseBase_.get(); }
    // Prepares the body (SetRequired) and returns it as JSON.
    std::string RequestJson();
    // Overwrites the body's fields from a JSON text (std::invalid_argument when it does not fit).
    void SetRequestJson(const std::string& json);

    const SucceededDelegate& SucceededEvent() const { return succeededEvent_; }
    const ErrorDelegate& ErrorEvent() const { return errorEvent_; }
    const CriticalDelegate& CriticalEvent() const { return criticalEvent_; }
    const ResourceVersionDelegate& ResourceVersionEvent() const { return resourceVersionEvent_; }
    void SetSucceededEvent(SucceededDelegate d) { succeededEvent_ = std::move(d); }
    void SetErrorEvent(ErrorDelegate d) { errorEvent_ = std::move(d); }
    void SetCriticalEvent(CriticalDelegate d) { criticalEvent_ = std::move(d); }
    void SetResourceVersionEvent(ResourceVersionDelegate d) { resourceVersionEvent_ = std::move(d); }

    // Stores the callbacks and queues the command on the next frame.
    void Play(SucceededDelegate succeededEvent, ErrorDelegate errorEvent,
              ResourceVersionDelegate resourceVersionEvent = {});

    // A cold stream of this command: each subscription sets the callbacks (success emits the
    // command and completes, an error fails the stream, a session interruption completes it) and
    // queues the command on the next frame. Disposing does not take it out of the queue.
    template <class T>
    Engine::Observable<std::shared_ptr<T>> OnRequestAsObservable() {
        std::weak_ptr<T> weak = std::static_pointer_cast<T>(shared_from_this());
        return Engine::Observable<std::shared_ptr<T>>([weak](Engine::Observer<std::shared_ptr<T>> o) {
            auto self = weak.lock();
            if (!self) {
                if (o.onCompleted) o.onCompleted();
                return Engine::Disposable::Empty();
            }
            self->SetSucceededEvent([o, weak] {
                if (auto s = weak.lock(); s && o.onNext) o.onNext(s);
                if (o.onCompleted) o.onCompleted();
            });
            self->SetErrorEvent([o](const NetworkException& e) {
                if (o.onError) o.onError(std::make_exception_ptr(e));
            });
            self->SetCriticalEvent([o] {
                if (o.onCompleted) o.onCompleted();
            });
            self->RequestOnNextFrame();
            return Engine::Disposable([o] {
                if (o.onCompleted) o.onCompleted();
            });
        });
    }

protected:
    CommandBase() = default;
    void SetRequest(std::shared_ptr<RequestBodyBase> request) { request_ = std::move(request); }
    void SetResponseBase(std::shared_ptr<ResponseBodyBase> response) { responseBase_ = std::move(response); }
    // Adds the deferred NetworkManager::Request(this) to the manager's InitializedEvent.
    void RequestOnNextFrame();

private:
    std::string apiName_;
    std::shared_ptr<RequestBodyBase> request_;
    std::shared_ptr<ResponseBodyBase> responseBase_;
    SucceededDelegate succeededEvent_;
    ErrorDelegate errorEvent_;
    CriticalDelegate criticalEvent_;
    ResourceVersionDelegate resourceVersionEvent_;
};

// The stream of a command of type T (CommandBaseExtensions).
template <class T>
Engine::Observable<std::shared_ptr<T>> OnRequestAsObservable(const std::shared_ptr<T>& command) {
    return command->template OnRequestAsObservable<T>();
}

// A request body of its own api and user types: the shape of every command's body.
template <class ApiT, class UserT>
class RequestBodyOf : public CommandBase::RequestBodyBase {
public:
    RequestBodyOf() : user(std::make_shared<UserT>()) {}
    explicit RequestBodyOf(std::shared_ptr<UserT> userData) : user(std::move(userData)) {}

    CommandBase::ApiBase* Api() const override { return api.get(); }
    void SetApi(std::shared_ptr<CommandBase::ApiBase> a) override { api = std::dynamic_pointer_cast<ApiT>(a); }
    CommandBase::UserBase* User() const override { return user.get(); }
    void SetUser(std::shared_ptr<CommandBase::UserBase> u) override { user = std::dynamic_pointer_cast<UserT>(u); }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        o["api"] = api ? Engine::ToJson<nlohmann::ordered_json>(*api) : nlohmann::ordered_json::object();
        o["user"] = user ? Engine::ToJson<nlohmann::ordered_json>(*user) : nlohmann::ordered_json::object();
        return o;
    }
    bool FromJson(const nlohmann::json& json, std::string& error) override {
        if (!json.is_object()) {
            error = "expected an object";
            return false;
        }
        if (auto it = json.find("api"); it != json.end() && !it->is_null()) {
            auto next = api ? std::make_shared<ApiT>(*api) : std::make_shared<ApiT>();
            if (!Engine::FromJson(*next, *it, error)) return false;
            api = next;
        }
        if (auto it = json.find("user"); it != json.end() && !it->is_null()) {
            auto next = user ? std::make_shared<UserT>(*user) : std::make_shared<UserT>();
            if (!Engine::FromJson(*next, *it, error)) return false;
            user = next;
        }
        return true;
    }

    std::shared_ptr<ApiT> api;
    std::shared_ptr<UserT> user;

protected:
    void RenewApi() override { api = std::make_shared<ApiT>(); }
};

// A response body whose "data" is of its own type. Only the JSON reader fills `data`.
template <class DataT>
class ResponseBodyOf : public CommandBase::ResponseBodyBase {
public:
    CommandBase::ResponseDataBase* Data() const override { return const_cast<DataT*>(&data); }
    template <class V>
    void VisitFields(V& v) {
        CommandBase::ResponseBodyBase::VisitFields(v);
        v("data", data);
    }
    DataT data;

protected:
    void SetData(std::shared_ptr<CommandBase::ResponseDataBase>) override {}
};

}  // namespace QV::Network
