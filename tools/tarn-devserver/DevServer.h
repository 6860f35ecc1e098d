#pragma once
#include <memory>

#include "tarn/tools/tarn-devserver/ConnectionLimits.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tarn::DevServer {

// Ways to answer wrongly, for tests of the client's error handling. They hold until changed.
struct Misbehaviour {
    double delaySeconds = 0;     // wait this long before answering (cut short by Stop)
    bool dropHash = false;       // no QVFHASH header
    bool wrongHash = false;      // a digest of other bytes
    bool upperCaseHash = false;  // the right digest in upper-case hex
    int serverError = 0;         // answer this QVF_RESULT (with a signed body) instead of serving
    bool breakSharedKey = false; // forget the session and answer 80001 under the initial key
    bool nonGzipBody = false;    // the Base64 text without gzip
    bool nonBase64Body = false;  // gzip of text that is not Base64
    bool notJsonBody = false;    // a well-sealed body that is not JSON
    bool wrongCipherKey = false; // sealed under another key (the hash still matches)
    bool dropResult = false;     // no QVF_RESULT header
    std::string resultText;      // QVF_RESULT as this text (when not empty)
    int httpStatus = 200;
};

// One request as the server saw it.
struct ReceivedRequest {
    std::string api;                                          // "gate/open"
    std::vector<std::pair<std::string, std::string>> headers;  // as received
    std::string json;                                         // decrypted body, or "" when it could not be read
    bool verified = false;                                    // the hash matched the key in force
    std::string Header(std::string_view name) const;          // "" when absent (name without case)
    bool HasHeader(std::string_view name) const;
};

struct Options {
    int port = 0;            // 0: any free port
    std::string dataDir;     // where the account database lives (made when missing)
    std::string sharedKey;   // the initial shared key (at least 32 characters)
    bool verbose = false;    // one line per request on stderr (never keys, passwords or session ids)
    ConnectionLimits limits;  // per connection (the body limit is the server's own)
};

// The development game server: gate/open, user/entry and user/login on the game's wire format,
// listening on 127.0.0.1 only. Sessions live in memory, accounts in SQLite.
class Server {
public:
    explicit Server(Options options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and serves on a thread of its own; std::runtime_error when it cannot.
    void Start();
    // Stops serving and waits for the serving thread; answers still waiting are dropped.
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"
    const std::string& InitialSharedKey() const;

    void SetMisbehaviour(Misbehaviour m);
    Misbehaviour GetMisbehaviour() const;
    std::vector<ReceivedRequest> Requests() const;
    int CountOf(std::string_view api) const;
    void ClearRequests();
    std::size_t AccountCount();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Tarn::DevServer
