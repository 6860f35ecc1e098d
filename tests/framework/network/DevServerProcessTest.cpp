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

#include "engine/net/HttpBlockingClient.h"
#include "framework/network/NetworkConfig.h"
#include "framework/network/RequestEncoder.h"
#include "tools/tarn-devserver/WireCodec.h"

extern char** environ;

namespace {

namespace Wire = Tarn::DevServer::Wire;

struct GateRequest {
    std::string uuid = "00000000-0000-4000-8000-000000000000";
    nlohmann::ordered_json ToJson() const { return {{"api", {{"uuid", uuid}}}, {"user", nlohmann::ordered_json::object()}}; }
};

// The server as a child process with its standard output on a pipe. Ends it on destruction.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), TARN_DEVSERVER_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, TARN_DEVSERVER_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
        if (rc != 0) pid_ = -1;
    }
    ~ServerProcess() {
        if (pid_ > 0 && !Wait(std::chrono::seconds(0))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // The first line of output, or none if it does not come within a generous bound.
    std::optional<std::string> ReadLine() {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line.push_back(c);
        }
        return std::nullopt;
    }

    bool Terminate() { return pid_ > 0 && kill(pid_, SIGTERM) == 0; }

    // True once the process has ended (its exit code in exitCode).
    bool Wait(std::chrono::seconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

std::string TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("tarn-devserver-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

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
    if (res.headers.Get("QVF_RESULT") != "0" || res.headers.Get("QVFHASH") != Wire::HmacHex(key, body)) return std::nullopt;
    auto json = Wire::DecodeBody(body, key);
    if (!json) return std::nullopt;
    return nlohmann::json::parse(*json);
}

TEST(DevServerProcess, PrintsItsPortServesAndStopsOnSigterm) {
    const std::string key = "command-line-shared-key-0123456789abcdef";
    std::string data = TempDir();
    ServerProcess server({"--port", "0", "--data", data, "--shared-key", key});
    auto line = server.ReadLine();
    ASSERT_TRUE(line.has_value());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*line, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+))"))) << *line;
    int port = std::stoi(m[1]);

    auto answer = GateOpen(port, key);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["data"]["ep_api"], "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / "accounts.sqlite3"));

    ASSERT_TRUE(server.Terminate());
    ASSERT_TRUE(server.Wait(std::chrono::seconds(20)));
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
        key = config.settingList.at(0).InitialSharedKey();
    }
    std::string data = TempDir();
    ServerProcess server({"--port", "0", "--data", data, "--content", TARN_SOURCE_DIR "/content"});
    auto line = server.ReadLine();
    ASSERT_TRUE(line.has_value());
    int port = std::stoi(line->substr(line->rfind(':') + 1));
    EXPECT_TRUE(GateOpen(port, key).has_value());
    EXPECT_FALSE(GateOpen(port, key + "x").has_value());
    server.Terminate();
    EXPECT_TRUE(server.Wait(std::chrono::seconds(20)));
    std::filesystem::remove_all(data);
}

TEST(DevServerProcess, RefusesAnIncompleteCommandLine) {
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(server.exitCode, 2);
    ServerProcess shortKey({"--port", "0", "--data", TempDir(), "--shared-key", "short"});
    ASSERT_TRUE(shortKey.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(shortKey.exitCode, 1);
}

}  // namespace
