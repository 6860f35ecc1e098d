#include "tarn/tools/tarn-devserver/DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tarn/engine/core/Strings.h"
#include "tarn/tools/tarn-devserver/AccountStore.h"
#include "tarn/tools/tarn-devserver/Listen.h"
#include "tarn/tools/tarn-devserver/WireCodec.h"

namespace Tarn::DevServer {

namespace {

using Json = nlohmann::ordered_json;

// 1 MiB (1048576 bytes). It limits the HTTP body and is also the bound handed to DecodeBody.
constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr const char* kMisbehavePath = "/_devserver/misbehave";
// The single group is the API name, with the slashes around it left out: both "/gate/open" and
// "/gate/open/" give "gate/open". Digits and capitals do not match.
constexpr const char* kApiPattern = R"(/([a-z_]+/[a-z_]+)/?)";

// Error numbers this server answers with; the client's handling follows from their ranges.
constexpr int kBadHash = 20001;
// For a request whose hash matched but whose body could not be decoded or is not a JSON object.
constexpr int kMalformedRequest = 20002;
constexpr int kBadRequest = 20003;
constexpr int kUnknownApi = 20004;
constexpr int kSessionExpired = 80001;
// An empty uid or password, an unknown uid and a wrong password all get this same number.
constexpr int kAccountNotFound = 90001;

using Engine::Strings::EqualsIgnoreCase;

// Gives "" for a missing key, a value that is not a string (a number is not converted) and an
// `obj` that is no object, so callers need only test for empty.
std::string Str(const Json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct Session {
    std::string uid;
    std::string sharedKey;
};

}  // namespace

std::string ReceivedRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualsIgnoreCase(k, name)) return v;
    return {};
}

bool ReceivedRequest::HasHeader(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualsIgnoreCase(k, name)) return true;
    return false;
}

struct Server::Impl {
    Options options;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::unique_ptr<AccountStore> accounts;
    std::atomic<bool> listenEnded{false};
    std::unique_ptr<GuardedListener> guard;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    Misbehaviour misbehaviour;
    std::map<std::string, Session> sessions;
    std::vector<ReceivedRequest> requests;

    struct Reply {
        int result = 0;
        std::string message;
        Json data = Json::object();
        std::string key;  // the key that signs and seals the answer
    };

    void Log(const std::string& line) const {
        if (options.verbose) std::fprintf(stderr, "tarn-devserver: %s\n", line.c_str());
    }

    // The answer in the wire form, bent as the misbehaviour asks.
    void Send(httplib::Response& res, const Reply& reply, const Misbehaviour& mb) {
        // The normal order is JSON, encryption, Base64, gzip, then an HMAC over the final bytes.
        // Each switch bends one stage and the later ones still run, so a body that is not gzip or
        // not JSON carries a matching hash and the client gets past its hash check to the stage
        // under test.
        Json payload = Json::object();
        payload["timestamp"] = static_cast<std::int64_t>(std::time(nullptr));
        payload["message"] = reply.message;
        payload["data"] = reply.data;
        std::string json = mb.notJsonBody ? std::string("this is not JSON") : payload.dump();
        // Only the cipher key is swapped; the HMAC below keeps using `reply.key`.
        std::string sealKey = mb.wrongCipherKey ? Wire::RandomToken(32) : reply.key;
        std::string base64 = Wire::Base64Encode(Wire::Encrypt(json, sealKey).value_or(std::string()));
        if (mb.nonBase64Body) base64 = "%%% this is not Base64 %%%";
        std::string body = mb.nonGzipBody ? base64 : Wire::Gzip(base64);

        std::string hash = Wire::HmacHex(reply.key, body);
        // The wrong digest still has the form of a real one, as it is computed over the body plus
        // one byte. Upper-casing comes afterwards, so the two switches combine, while dropHash
        // overrides both.
        if (mb.wrongHash) hash = Wire::HmacHex(reply.key, body + "x");
        if (mb.upperCaseHash)
            for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // `resultText` replaces just the header text, so it can be something that is not a number;
        // `reply.result` itself appears nowhere else in the answer.
        if (!mb.dropResult) res.set_header("QVF_RESULT", mb.resultText.empty() ? std::to_string(reply.result) : mb.resultText);
        if (!mb.dropHash) res.set_header("QVFHASH", hash);
        res.status = mb.httpStatus;
        // Not a compressible type, so the HTTP layer never re-encodes the signed bytes.
        res.set_content(body, "application/octet-stream");
    }

    // Waits out a delay; false when the server stops meanwhile.
    bool Delay(double seconds) {
        // No delay means no lock and no look at `stopping`. Otherwise the predicate guards against
        // spurious wake-ups: with a delay of 5 seconds and a Stop after 1, this returns false
        // after about 1.
        if (seconds <= 0) return true;
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
        return !stopping;
    }

    // Takes one API call from raw request to sent answer. The mutex is held only for short steps,
    // never across the delay, Serve or Send, so slow answers do not block other requests or the
    // test's accessors.
    void Handle(const std::string& api, const httplib::Request& req, httplib::Response& res) {
        Misbehaviour mb;
        {
            std::lock_guard lock(mutex);
            // A copy, so that one request is answered under one consistent set even if the
            // settings change during its delay.
            mb = misbehaviour;
        }
        ReceivedRequest seen;
        seen.api = api;
        for (const auto& [k, v] : req.headers) seen.headers.emplace_back(k, v);

        // The key in force: the session's, or the initial one before login.
        Reply reply;
        reply.key = options.sharedKey;
        bool knownSession = true;
        std::string sid = req.get_header_value("sid");
        // No sid means a call before login, checked with the initial key. An unknown sid keeps
        // that key too, so its "session expired" answer is signed with the initial key.
        if (!sid.empty()) {
            std::lock_guard lock(mutex);
            auto it = sessions.find(sid);
            if (it == sessions.end()) knownSession = false;
            else reply.key = it->second.sharedKey;
        }

        std::string hash = req.get_header_value("hash");
        // Without the `knownSession` test, a stale sid signed with the initial key would count as
        // verified. The HMAC is over the body as received, before any decoding.
        seen.verified = knownSession && Wire::DigestEquals(hash, Wire::HmacHex(reply.key, req.body));
        Json request;
        if (seen.verified) {
            if (auto plain = Wire::DecodeBody(req.body, reply.key, kMaxRequestBytes)) {
                seen.json = *plain;
                // With exceptions turned off, bad JSON gives a discarded value, which fails the
                // is_object test below. An unverified request is never decoded, and `request`
                // stays null.
                request = Json::parse(*plain, nullptr, false);
            }
        }
        {
            std::lock_guard lock(mutex);
            // Recorded before the delay and whatever the outcome, so a test can see a request
            // while its answer is still held back, and rejected requests are listed too.
            requests.push_back(seen);
        }

        if (!Delay(mb.delaySeconds)) return;

        // The first failing check decides the answer. The two misbehaviours in this chain come
        // after the checks, so a request with a bad hash still gets 20001 while they are set.
        if (!knownSession) {
            reply.result = kSessionExpired;
            reply.message = "session expired";
        } else if (!seen.verified) {
            reply.result = kBadHash;
            reply.message = "invalid request hash";
        } else if (seen.json.empty() || !request.is_object()) {
            reply.result = kMalformedRequest;
            reply.message = "malformed request";
        } else if (mb.breakSharedKey) {
            std::lock_guard lock(mutex);
            // Later calls with this sid then fail the lookup above. Before login the sid is empty
            // and nothing is erased, but the answer is the same.
            sessions.erase(sid);
            reply.result = kSessionExpired;
            reply.message = "shared key reset";
            // The session's key is gone, so the answer must be sealed with the initial one.
            reply.key = options.sharedKey;
        } else if (mb.serverError != 0) {
            // Serve is skipped, so a forced error creates neither an account nor a session.
            reply.result = mb.serverError;
            reply.message = "server error " + std::to_string(mb.serverError);
        } else {
            Serve(api, request, reply);
        }
        Send(res, reply, mb);
    }

    // Fills `reply` for a request that passed the checks. It must be called without the mutex
    // held, since login locks it and std::mutex is not recursive.
    void Serve(const std::string& api, const Json& request, Reply& reply) {
        // A missing block becomes a null value, from which Str reads "", so it is handled like a
        // block with missing fields.
        const Json& apiBlock = request.contains("api") ? request["api"] : Json();
        const Json& user = request.contains("user") ? request["user"] : Json();
        if (api == "gate/open") {
            // Uses the port actually bound, which matters when the options asked for any free one.
            std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
            reply.data["ep_api"] = base;
            reply.data["ep_res"] = base + "assets/";
            reply.data["ep_webview"] = base + "webview/";
            reply.data["res_ver"] = "1";
            reply.data["manifest_ver"] = "1";
        } else if (api == "user/entry") {
            std::string uuid = Str(apiBlock, "uuid");
            if (uuid.empty()) {
                reply.result = kBadRequest;
                reply.message = "no uuid";
                return;
            }
            // Each entry makes a new account, even for a uuid seen before.
            AccountStore::Account account = accounts->Create(uuid);
            reply.data["uid"] = account.uid;
            reply.data["pwd"] = account.password;
        } else if (api == "user/login") {
            std::string uid = Str(user, "uid");
            std::string pwd = Str(user, "pwd");
            if (uid.empty() || pwd.empty() || !accounts->Verify(uid, pwd)) {
                reply.result = kAccountNotFound;
                reply.message = "account not found";
                return;
            }
            // `reply.key` is left alone, so the login answer itself is still sealed with the key
            // its request used. The new key counts from the first call that carries the new sid.
            // Earlier sessions of the same uid stay valid.
            Session session{uid, Wire::RandomToken(48)};
            std::string sid = Wire::RandomToken(32);
            {
                std::lock_guard lock(mutex);
                sessions[sid] = session;
            }
            reply.data["sessionid"] = sid;
            reply.data["shared_key"] = session.sharedKey;
        } else {
            reply.result = kUnknownApi;
            reply.message = "unknown api " + api;
        }
    }

    // Replaces the whole set rather than merging. After {"dropHash":true}, a body of
    // {"delaySeconds":2} leaves dropHash false, and {} restores normal answers. Fields of the
    // wrong type are ignored and keep their defaults.
    void SetMisbehaviourFromJson(const httplib::Request& req, httplib::Response& res) {
        Json j = Json::parse(req.body, nullptr, false);
        if (!j.is_object()) {
            // The settings in force stay as they were.
            res.status = 400;
            res.set_content("expected a JSON object\n", "text/plain");
            return;
        }
        Misbehaviour m;
        auto num = [&](const char* k, auto& field) {
            // decltype of a reference parameter is a reference type, so it is decayed before get.
            // The value is converted to the field's type: 1.9 for an int field becomes 1.
            if (j.contains(k) && j[k].is_number()) field = j[k].get<std::decay_t<decltype(field)>>();
        };
        auto flag = [&](const char* k, bool& field) {
            if (j.contains(k) && j[k].is_boolean()) field = j[k].get<bool>();
        };
        num("delaySeconds", m.delaySeconds);
        num("serverError", m.serverError);
        num("httpStatus", m.httpStatus);
        flag("dropHash", m.dropHash);
        flag("wrongHash", m.wrongHash);
        flag("upperCaseHash", m.upperCaseHash);
        flag("breakSharedKey", m.breakSharedKey);
        flag("nonGzipBody", m.nonGzipBody);
        flag("nonBase64Body", m.nonBase64Body);
        flag("notJsonBody", m.notJsonBody);
        flag("wrongCipherKey", m.wrongCipherKey);
        flag("dropResult", m.dropResult);
        if (j.contains("resultText") && j["resultText"].is_string()) m.resultText = j["resultText"].get<std::string>();
        {
            // Locked only for the assignment, after all parsing, so handlers see either the old
            // set or the new one.
            std::lock_guard lock(mutex);
            misbehaviour = m;
        }
        res.set_content("ok\n", "text/plain");
    }
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    if (impl_->options.sharedKey.size() < 32)
        throw std::invalid_argument("the initial shared key must have at least 32 characters");
}

// Destroying a joinable std::thread ends the process, so the thread is joined before the members
// go.
Server::~Server() { Stop(); }

void Server::Start() {
    Impl& s = *impl_;
    if (s.thread.joinable()) return;
    std::filesystem::path dir = s.options.dataDir.empty() ? std::filesystem::path(".") : std::filesystem::path(s.options.dataDir);
    std::filesystem::create_directories(dir);
    s.accounts = std::make_unique<AccountStore>((dir / "accounts.sqlite3").string());

    s.http.set_payload_max_length(kMaxRequestBytes);
    // Before the game API's pattern, which would take this path for an API name too.
    s.http.Post(kMisbehavePath, [this](const httplib::Request& req, httplib::Response& res) {
        impl_->SetMisbehaviourFromJson(req, res);
    });
    s.http.Post(kApiPattern, [this](const httplib::Request& req, httplib::Response& res) {
        impl_->Handle(req.matches[1], req, res);
    });
    // Every route here is POST; other methods learn that instead of a bare 404.
    auto postOnly = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "POST");
        res.set_content("only POST is served here\n", "text/plain");
    };
    for (const char* pattern : {kMisbehavePath, kApiPattern}) {
        s.http.Get(pattern, postOnly);
        s.http.Put(pattern, postOnly);
        s.http.Delete(pattern, postOnly);
        s.http.Patch(pattern, postOnly);
    }
    s.http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.method + " " + req.path + " -> HTTP " + std::to_string(res.status);
        if (res.has_header("QVF_RESULT")) line += ", QVF_RESULT " + res.get_header_value("QVF_RESULT");
        impl_->Log(line);
    });

    ConnectionLimits limits = s.options.limits;
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, kMaxRequestBytes);
    s.guard = std::make_unique<GuardedListener>(s.http, s.options.port, limits);
    s.port = s.guard->Port();
    s.thread = std::thread([this] {
        impl_->http.listen_after_bind();
        impl_->listenEnded = true;
    });
    // A stop before the loop runs would be lost, so Start returns only once it does.
    while (!s.http.is_running() && !s.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.guard->Start();
}

void Server::Stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.guard) s.guard->Stop();
    s.http.stop();
    if (s.thread.joinable()) s.thread.join();
}

// 0 until Start has bound, and BaseUrl then carries that 0 as well.
int Server::Port() const { return impl_->port; }
std::string Server::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }
const std::string& Server::InitialSharedKey() const { return impl_->options.sharedKey; }

void Server::SetMisbehaviour(Misbehaviour m) {
    std::lock_guard lock(impl_->mutex);
    impl_->misbehaviour = std::move(m);
}

Misbehaviour Server::GetMisbehaviour() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->misbehaviour;
}

// Returns a copy, so the caller can walk it while handlers go on appending.
std::vector<ReceivedRequest> Server::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// Counts rejected and unverified requests too. The name must match exactly, as in "gate/open"
// without outer slashes.
int Server::CountOf(std::string_view api) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (const auto& r : impl_->requests) n += r.api == api ? 1 : 0;
    return n;
}

void Server::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

// The store exists only from Start on; before that the count is 0.
std::size_t Server::AccountCount() { return impl_->accounts ? impl_->accounts->Count() : 0; }

}  // namespace Tarn::DevServer
