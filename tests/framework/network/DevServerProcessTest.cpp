/*
 * Tests the development server from two sides: as a child process started with its own command
 * line and environment, and as a Server object living in the test program. The process tests read
 * the port from the first printed line, talk to it over HTTP on the loopback address, then send
 * SIGTERM and wait for the exit code. GateOpen is the probe both sides share: it signs a request
 * and accepts only an answer whose hash and body fit the same key. Every server gets its data
 * folder from TempDir.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <thread>

#include "tarn/engine/net/HttpBlockingClient.h"
#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/framework/network/RequestEncoder.h"
#include "tarn/tools/tarn-devserver/DevServer.h"
#include "tarn/tools/tarn-devserver/WireCodec.h"

extern char** environ;

namespace {

namespace Wire = Tarn::DevServer::Wire;

struct GateRequest {
    std::string uuid = "00000000-0000-4000-8000-000000000000";
    // The uuid sits inside an "api" object beside an empty "user" object; ordered_json keeps the
    // keys in the order written here.
    nlohmann::ordered_json ToJson() const { return {{"api", {{"uuid", uuid}}}, {"user", nlohmann::ordered_json::object()}}; }
};

// The server as a child process with its standard output on a pipe. Ends it on destruction.
class ServerProcess {
public:
    // `environment` entries ("NAME=value") are added to this process's environment; with
    // `withErrors` the standard error comes through the same pipe.
    explicit ServerProcess(std::vector<std::string> args, std::vector<std::string> environment = {},
                           bool withErrors = false) {
        // fds[0] is the reading end kept by this process, fds[1] the writing end that becomes the
        // child's standard output.
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child, in the order they are added, so this process's own
        // standard output is left alone.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // By convention argv[0] is the program's own path. The insertion must come before the
        // pointers are collected, since it moves the strings.
        args.insert(args.begin(), TARN_DEVSERVER_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        for (auto& e : environment) env.push_back(e.data());
        env.push_back(nullptr);
        int rc = posix_spawn(&pid_, TARN_DEVSERVER_PATH, &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        // This process must give up its copy of the writing end, or reading would never see the
        // end of the output after the child exits.
        close(fds[1]);
        out_ = fds[0];
        // After a failed spawn the pid is not defined, so it is set to a value that Terminate and
        // the destructor skip.
        if (rc != 0) pid_ = -1;
    }
    ~ServerProcess() {
        // A zero limit makes one check without waiting and collects a child that has already
        // ended. Otherwise the child is killed, and the blocking waitpid keeps it from staying
        // behind as a zombie.
        if (pid_ > 0 && !Wait(std::chrono::seconds(0))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // The first line of output, or none if it does not come within a generous bound.
    std::optional<std::string> ReadLine() {
        std::string line;
        // The 20 seconds cover the whole line, not each byte; poll waits at most 100 ms at a time
        // so that the deadline is looked at again.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            // One byte per read means nothing after the newline is consumed, so a second call
            // returns the following line. At the end of the output a line without its newline is
            // dropped and the result is none.
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line.push_back(c);
        }
        return std::nullopt;
    }

    // True means only that the signal was sent; Wait tells whether the process really ended. Once
    // Wait has collected the child, this returns false.
    bool Terminate() { return pid_ > 0 && kill(pid_, SIGTERM) == 0; }

    // True once the process has ended (its exit code in exitCode).
    bool Wait(std::chrono::seconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            // WNOHANG returns 0 while the child runs, so the loop asks every 10 ms. The deadline
            // is tested after this call, which is why a limit of zero still gets one real check.
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                // A child ended by a signal has no exit code and is recorded as -1, which no
                // expected code in these tests equals.
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // A collected pid can be given to another process by the system, so it is
                // forgotten here and never signalled again.
                pid_ = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int exitCode = -1;

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// One folder for this test program's servers, removed when the program ends.
std::string TempDir() {
    struct Folder {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tarn-devserver-cli-" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            // The overload with an error code does not throw, so a failed removal cannot escape
            // from the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    // Created on the first call and destroyed at program exit; later calls return the same path.
    static Folder folder;
    return folder.path.string();
}

// Sends a request without signature or game headers, for the control routes and for wrong methods.
Engine::HttpResponse Plain(const std::string& method, int port, const std::string& path, std::string body = {}) {
    Engine::HttpRequest req;
    req.method = method;
    req.url = "http://127.0.0.1:" + std::to_string(port) + path;
    req.body = Engine::ToBytes(body);
    req.timeoutSeconds = 10;
    return Engine::HttpBlockingClient::Send(req);
}

// The server in this process, on a free port, with an initial key of the right length.
struct InProcessServer {
    std::string key = "in-process-shared-key-0123456789abcdef";
    // Members are initialised in the order they are declared, so `key` must stay above `server`,
    // which reads it here. Port 0 asks the system for a free port, and Port() gives the one to use
    // after Start.
    Tarn::DevServer::Server server{Tarn::DevServer::Options{0, TempDir(), key, false}};
    InProcessServer() { server.Start(); }
};

// Sends gate/open signed with `key`; the decoded answer, or none.
std::optional<nlohmann::json> GateOpen(int port, const std::string& key) {
    auto data = QV::Network::RequestEncoder::Standard<GateRequest>(key)->Encode(GateRequest{});
    Engine::HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(port) + "/gate/open/";
    req.body = data->GetBody();
    req.headers = *data->GetHeaders();
    req.timeoutSeconds = 10;
    Engine::HttpResponse res = Engine::HttpBlockingClient::Send(req);
    std::string body = Engine::ToText(res.body);
    // The hash is checked over the body text as received, before decoding. A non-zero result, a
    // wrong hash and an undecodable body all come back as none, so callers cannot tell them apart.
    if (res.headers.Get("QVF_RESULT") != "0" || res.headers.Get("QVFHASH") != Wire::HmacHex(key, body)) return std::nullopt;
    auto json = Wire::DecodeBody(body, key);
    if (!json) return std::nullopt;
    return nlohmann::json::parse(*json);
}

std::string KeyFromEnvironment(const std::string& key) { return "TARN_NETWORK_SHARED_KEY_VM=" + key; }

TEST(DevServerProcess, PrintsItsPortServesAndStopsOnSigterm) {
    const std::string key = "environment-shared-key-0123456789abcdef";
    std::string data = TempDir();
    ServerProcess server({"--port", "0", "--data", data}, {KeyFromEnvironment(key)});
    auto line = server.ReadLine();
    ASSERT_TRUE(line.has_value());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*line, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) << *line;
    int port = std::stoi(m[1]);

    auto answer = GateOpen(port, key);
    ASSERT_TRUE(answer.has_value());
    // The address handed to the game must carry the port really bound, not the 0 from the command
    // line.
    EXPECT_EQ((*answer)["data"]["ep_api"], "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "accounts.sqlite3"));

    ASSERT_TRUE(server.Terminate());
    ASSERT_TRUE(server.Wait(std::chrono::seconds(20)));
    // Zero shows that the server handled SIGTERM and left by itself; death by the signal would
    // give -1.
    EXPECT_EQ(server.exitCode, 0);
    std::filesystem::remove_all(data);
}

TEST(DevServerProcess, UsesTheDevelopmentKeyOfTheConfigurationByDefault) {
    QV::Network::NetworkConfig config;
    std::string key;
    {
        std::string error;
        nlohmann::json doc;
        ASSERT_TRUE(Engine::ReadJsonFile(TARN_SOURCE_DIR "/content/Resources/QV.Network.Config.json", doc, error)) << error;
        ASSERT_TRUE(Engine::FromJson(config, doc, error)) << error;
        // The expected key comes from the first setting of the same content folder that the server
        // is given below.
        key = config.settingList.at(0).InitialSharedKey();
    }
    std::string data = TempDir();
    ServerProcess server({"--port", "0", "--data", data, "--content", TARN_SOURCE_DIR "/content"});
    auto line = server.ReadLine();
    ASSERT_TRUE(line.has_value());
    // The port is what follows the last colon of the line.
    int port = std::stoi(line->substr(line->rfind(':') + 1));
    EXPECT_TRUE(GateOpen(port, key).has_value());
    // One extra character in the key must be enough to make the exchange fail.
    EXPECT_FALSE(GateOpen(port, key + "x").has_value());
    server.Terminate();
    EXPECT_TRUE(server.Wait(std::chrono::seconds(20)));
    std::filesystem::remove_all(data);
}

TEST(DevServerProcess, RefusesAnIncompleteCommandLine) {
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(server.exitCode, 2);
    // Here the arguments are complete but the key is too short, and the exit code is 1; the
    // missing --data above gives 2.
    ServerProcess shortKey({"--port", "0", "--data", TempDir()}, {KeyFromEnvironment("short")});
    ASSERT_TRUE(shortKey.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(shortKey.exitCode, 1);
}

// A secret on the command line is readable by every user of the machine (ps, /proc).
TEST(DevServerProcess, TakesNoSharedKeyOnTheCommandLine) {
    ServerProcess server({"--port", "0", "--data", TempDir(), "--shared-key", "command-line-key-0123456789abcdef"}, {},
                         true);
    // The complaint goes to standard error, which reaches this pipe only because the last
    // constructor argument is true.
    auto line = server.ReadLine();
    ASSERT_TRUE(server.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(server.exitCode, 2);
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->find("TARN_NETWORK_SHARED_KEY_VM"), std::string::npos) << *line;
}

TEST(DevServerProcess, ATakenPortEndsWithOneClearMessage) {
    const std::string key = "environment-shared-key-0123456789abcdef";
    ServerProcess first({"--port", "0", "--data", TempDir()}, {KeyFromEnvironment(key)});
    auto line = first.ReadLine();
    ASSERT_TRUE(line.has_value());
    std::string port = line->substr(line->rfind(':') + 1);
    // The second server asks for the port the first one holds, so it must end by itself with code
    // 1 and name the address.
    ServerProcess second({"--port", port, "--data", TempDir()}, {KeyFromEnvironment(key)}, true);
    auto message = second.ReadLine();
    ASSERT_TRUE(second.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(second.exitCode, 1);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("127.0.0.1:" + port), std::string::npos) << *message;
    EXPECT_NE(message->find("in use"), std::string::npos) << *message;
    first.Terminate();
    EXPECT_TRUE(first.Wait(std::chrono::seconds(20)));
}

TEST(DevServerProcess, VerboseLinesShowTheAnswersStatus) {
    const std::string key = "environment-shared-key-0123456789abcdef";
    ServerProcess server({"--port", "0", "--data", TempDir(), "--verbose"}, {KeyFromEnvironment(key)}, true);
    auto line = server.ReadLine();
    ASSERT_TRUE(line.has_value());
    int port = std::stoi(line->substr(line->rfind(':') + 1));
    ASSERT_TRUE(GateOpen(port, key).has_value());
    // The first ReadLine took just the listening line, so this one gets the line logged for the
    // request above.
    auto logged = server.ReadLine();
    ASSERT_TRUE(logged.has_value());
    EXPECT_NE(logged->find("POST /gate/open/"), std::string::npos) << *logged;
    EXPECT_NE(logged->find("HTTP 200"), std::string::npos) << *logged;
    EXPECT_NE(logged->find("QVF_RESULT 0"), std::string::npos) << *logged;
    server.Terminate();
    EXPECT_TRUE(server.Wait(std::chrono::seconds(20)));
}

TEST(DevServerHttp, MisbehaviourIsSetOverHttp) {
    InProcessServer s;
    const int port = s.server.Port();
    Engine::HttpResponse set = Plain("POST", port, "/_devserver/misbehave", R"({"serverError": 30001})");
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(s.server.GetMisbehaviour().serverError, 30001);
    // The error set above arrives as a result other than "0", which GateOpen turns into none.
    EXPECT_FALSE(GateOpen(port, s.key).has_value()) << "the server now answers with an error";

    Engine::HttpResponse bad = Plain("POST", port, "/_devserver/misbehave", "not JSON");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.headers.Get("QVF_RESULT"), "") << "not an answer of the game API";
    // Two calls to this route have been made by now, yet the count stays 0: control calls are not
    // counted like game requests.
    EXPECT_EQ(s.server.CountOf("_devserver/misbehave"), 0);

    EXPECT_EQ(Plain("POST", port, "/_devserver/misbehave", "{}").status, 200);
    EXPECT_TRUE(GateOpen(port, s.key).has_value()) << "an empty object puts everything right again";
}

TEST(DevServerHttp, OtherMethodsOnThePostRoutesAnswer405WithAllow) {
    InProcessServer s;
    for (const char* path : {"/gate/open/", "/user/login", "/_devserver/misbehave"}) {
        for (const char* method : {"GET", "PUT", "DELETE"}) {
            SCOPED_TRACE(std::string(method) + " " + path);
            Engine::HttpResponse r = Plain(method, s.server.Port(), path);
            EXPECT_EQ(r.status, 405);
            EXPECT_EQ(r.headers.Get("Allow"), "POST");
        }
    }
    // A path with no route at all must stay a 404 and not become a 405.
    EXPECT_EQ(Plain("GET", s.server.Port(), "/nothing/here/at/all").status, 404);
}

TEST(DevServerHttp, ASecondServerCannotTakeTheSamePort) {
    InProcessServer first;
    Tarn::DevServer::Server second(Tarn::DevServer::Options{first.server.Port(), TempDir(), first.key, false});
    try {
        // Constructing the second server is harmless; taking the port happens in Start, which must
        // throw. Getting past it is recorded as a failure.
        second.Start();
        ADD_FAILURE() << "two servers listen on one port";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
    // The failed attempt must leave the first server answering.
    EXPECT_TRUE(GateOpen(first.server.Port(), first.key).has_value());
}

}  // namespace
