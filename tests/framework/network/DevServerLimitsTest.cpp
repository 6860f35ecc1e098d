// Both development servers against hostile clients on real sockets: slow senders, oversized
// requests, bad lengths and more connections than allowed each get an answer and a closed
// connection, and never keep other clients waiting.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tarn/tools/tarn-devserver/DevServer.h"
#include "tarn/tools/tarn-devserver/StaticFiles.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef-limits";

// A connected socket whose reads give up after `wait` (a hung server fails the test, not the run).
int Connect(int port, std::chrono::milliseconds wait = 5000ms) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // Splits the wait into whole seconds and microseconds: 5000 ms gives 5 and 0, 1500 ms would
    // give 1 and 500000.
    timeval tv{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        // The socket is closed before this, so callers have nothing to release when they get -1.
        return -1;
    }
    return s;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the test process. The result is dropped because the server may well hang up before
// everything is sent, and the tests judge by the answer.
void Send(int s, const std::string& data) { (void)::send(s, data.data(), data.size(), MSG_NOSIGNAL); }

// Everything until the server closes (or the read time-out): "" when nothing came.
std::string ReadAll(int s) {
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(s, buf, sizeof buf, 0);
        // 0 means the server closed; a negative result is an error or the read time-out. Either
        // way what has arrived so far is returned.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::string Exchange(int port, const std::string& request) {
    int s = Connect(port);
    // Text that matches no expected status, so a failed connection shows plainly in the
    // comparison.
    if (s < 0) return "(no connection)";
    Send(s, request);
    std::string answer = ReadAll(s);
    ::close(s);
    return answer;
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
std::string Code(const std::string& answer) { return answer.substr(0, 12); }  // "HTTP/1.1 404"

// Starts both servers on one temporary directory with the same connection limits, apart from a
// smaller body limit for the static one. The directory is named by process id alone, so one
// instance should exist at a time.
struct Servers {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tarn-limits-" + std::to_string(::getpid()));
    std::unique_ptr<Tarn::DevServer::Server> api;
    std::unique_ptr<Tarn::DevServer::StaticFiles> files;

    explicit Servers(Tarn::DevServer::ConnectionLimits limits) {
        std::filesystem::create_directories(dir / "site");
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // server can read it.
        std::ofstream(dir / "site" / "hello.txt") << "hello";
        Tarn::DevServer::Options o;
        o.dataDir = (dir / "data").string();
        o.sharedKey = kKey;
        o.limits = limits;
        api = std::make_unique<Tarn::DevServer::Server>(o);
        api->Start();
        Tarn::DevServer::StaticOptions so;
        so.root = (dir / "site").string();
        so.limits = limits;
        so.limits.maxBodyBytes = 64 * 1024;
        files = std::make_unique<Tarn::DevServer::StaticFiles>(so);
        files->Start();
    }
    ~Servers() {
        // The servers stop before their directory is deleted.
        files->Stop();
        api->Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::vector<std::pair<const char*, int>> Ports() const { return {{"api", api->Port()}, {"static", files->Port()}}; }
};

// 600 ms is far below the 5 s read time-out in Connect, so a 408 arrives well before the test
// client gives up.
Tarn::DevServer::ConnectionLimits Short() {
    Tarn::DevServer::ConnectionLimits l;
    l.headerTime = 600ms;
    l.bodyTime = 600ms;
    return l;
}

}  // namespace

TEST(DevServerLimits, OversizedAndBadlyMeasuredRequestsGetTheirStatus) {
    Servers servers(Short());
    const std::string longPath(100 * 1024, 'a');
    const std::string bigHeader(20 * 1024, 'h');
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    // The body above the limit is announced but not sent, so its 413 has to follow from the header
    // alone; a server waiting for the data would answer 408. The overflowing length has 23 digits,
    // more than 64 bits can hold. The last two cases stop halfway, 3 of 100 bytes and no closing
    // blank line, and run into the time limits.
    const std::vector<Case> cases = {
        {"a 100 KB path", "GET /" + longPath + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414"},
        {"a 20 KB header", "GET /hello.txt HTTP/1.1\r\nHost: x\r\nX-Big: " + bigHeader + "\r\n\r\n", "HTTP/1.1 431"},
        {"a negative length", "POST /api/gate/open HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400"},
        {"an overflowing length", "POST /api/gate/open HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         "HTTP/1.1 400"},
        {"two lengths", "POST /api/gate/open HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400"},
        {"a body above the limit", "POST /api/gate/open HTTP/1.1\r\nHost: x\r\nContent-Length: 536870912\r\n\r\n", "HTTP/1.1 413"},
        {"a chunked body", "POST /api/gate/open HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501"},
        {"a body that stops coming", "POST /api/gate/open HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc", "HTTP/1.1 408"},
        {"headers that stop coming", "GET /hello.txt HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 408"},
    };
    for (auto [name, port] : servers.Ports()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            // A new connection for each case, so one refusal cannot affect the next.
            EXPECT_EQ(Code(Exchange(port, c.request)), c.status);
        }
    }
    // A GET body is no reason to hold memory: the asset server takes a small one only.
    std::string getWithBody = "GET /hello.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n";
    // The announced 1048576 bytes exceed the 64 * 1024 = 65536 the static server was given.
    EXPECT_EQ(Code(Exchange(servers.files->Port(), getWithBody)), "HTTP/1.1 413");
    // And well-formed requests still work.
    std::string ok = Exchange(servers.files->Port(), "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusLine(ok), "HTTP/1.1 200 OK");
    EXPECT_EQ(ok.substr(ok.size() - 5), "hello");
}

// Slow clients sending one header line now and then are cut off at the header time, and meanwhile
// every other client is served.
TEST(DevServerLimits, SlowClientsNeitherHoldTheServerNorStayForEver) {
    Servers servers(Short());
    for (auto [name, port] : servers.Ports()) {
        SCOPED_TRACE(name);
        std::vector<int> slow;
        for (int i = 0; i < 20; ++i) {
            int s = Connect(port);
            ASSERT_GE(s, 0);
            // The request line without the blank line that ends the headers, so the server has to
            // keep waiting for more.
            Send(s, "GET /hello.txt HTTP/1.1\r\n");
            slow.push_back(s);
        }
        std::atomic<bool> dripping{true};
        std::thread drip([&] {
            // A line every 100 ms is well inside the 600 ms limit, so a timer restarted by each
            // line would not expire while the dripping lasts. The limit must run from the start of
            // the headers. 40 rounds, about 4 s, bound the thread if nobody stops it.
            for (int n = 0; dripping && n < 40; ++n) {
                for (int s : slow) Send(s, "X-Slow: " + std::to_string(n) + "\r\n");
                std::this_thread::sleep_for(100ms);
            }
        });
        std::string answer = Exchange(port, std::string("GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        // The two servers may answer this path differently, so anything with a status line counts
        // as served.
        EXPECT_NE(StatusLine(answer), "") << "a normal request waited behind the slow ones";
        for (int s : slow) {
            EXPECT_EQ(Code(ReadAll(s)), "HTTP/1.1 408");
            ::close(s);
        }
        // Cleared before the join, so that the thread leaves its loop at the next check instead of
        // finishing its rounds.
        dripping = false;
        drip.join();
    }
}

TEST(DevServerLimits, ConnectionsPastTheLimitAreRefusedAtOnce) {
    auto limits = Short();
    // Longer than in the other tests, so the silent connections still hold their places when the
    // extra one arrives.
    limits.headerTime = 3000ms;
    limits.maxConnections = 3;
    Servers servers(limits);
    for (auto [name, port] : servers.Ports()) {
        SCOPED_TRACE(name);
        std::vector<int> idle;
        // These send nothing; being connected is enough to fill the limit of 3, which makes the
        // request below the fourth.
        for (int i = 0; i < 3; ++i) idle.push_back(Connect(port));
        std::this_thread::sleep_for(100ms);  // accepted and counted
        std::string refused = Exchange(port, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(StatusLine(refused), "HTTP/1.1 503 Service Unavailable");
        EXPECT_NE(refused.find("too many connections"), std::string::npos) << refused;
        for (int s : idle) ::close(s);
        // Once they are gone, the server takes requests again.
        std::string answer;
        // The server needs a moment to notice the closed connections, so this asks again up to 50
        // times with 20 ms between, about a second of waiting. A 200 or a 405 ends it, since
        // either shows that the request was handled and not turned away.
        for (int i = 0; i < 50 && StatusLine(answer) != "HTTP/1.1 200 OK" && StatusLine(answer) != "HTTP/1.1 405 Method Not Allowed";
             ++i) {
            std::this_thread::sleep_for(20ms);
            answer = Exchange(port, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        // Guards against an empty answer or a failed connection, which would also differ from the
        // 503 tested next.
        EXPECT_NE(StatusLine(answer).find("HTTP/1.1 "), std::string::npos);
        EXPECT_NE(StatusLine(answer), "HTTP/1.1 503 Service Unavailable");
    }
}
