/*
 * Lets tests play commands against a development server on loopback, with a client that moves on
 * only when a test steps its runtime. Play attaches counters to a command's callbacks, and Finish
 * steps frames until one of them fires. The server has to be started before Configure, which puts
 * its port into the client's settings.
 */
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "tarn/framework/network/CommandBase.h"
#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/framework/network/NetworkManager.h"
#include "tarn/tests/framework/network/LoopbackServer.h"
#include "tarn/tests/framework/network/NetworkTestSupport.h"
#include "tarn/tools/tarn-devserver/DevServer.h"

namespace NetTest {

// Goes into both the server's options and the client's settings, so the two ends start from one
// key.
inline const std::string kInitialKey = "InitialSharedKeyForTests-0123456789abcdefXYZ";

// What a played command reported.
struct Outcome {
    int succeeded = 0;
    int errors = 0;
    int critical = 0;
    std::optional<QV::Network::NetworkException> error;
    // Whichever callback fires ends the wait; tests read the separate counters to see which it
    // was.
    bool Done() const { return succeeded + errors + critical > 0; }
};

// The callbacks share ownership of the counters, so one that fires after the caller has dropped
// its pointer still writes to live memory.
inline std::shared_ptr<Outcome> Play(const std::shared_ptr<QV::Network::CommandBase>& command) {
    auto o = std::make_shared<Outcome>();
    command->Play([o] { ++o->succeeded; },
                  [o](const QV::Network::NetworkException& e) {
                      ++o->errors;
                      o->error = e;
                  });
    command->SetCriticalEvent([o] { ++o->critical; });
    return o;
}

// The development server on loopback and a client runtime stepped frame by frame.
class DevServerTest : public ::testing::Test {
protected:
    DevServerTest()
        : dataDir_(std::filesystem::temp_directory_path() /
                   ("tarn-net-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_))),
          server_(Tarn::DevServer::Options{0, dataDir_.string(), kInitialKey, false}) {}
    ~DevServerTest() override {
        // The client goes first, while its server is still there, then the server, and last the
        // directory it was given. The error_code form of remove_all reports a failure without
        // throwing, which matters in a destructor.
        fx_.reset();
        server_.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    void SetUp() override {
        server_.Start();
        fx_ = std::make_unique<Fixture>();
        Configure(5.f, 0);
        manager_ = QV::Network::NetworkManager::Startup();
        ASSERT_NE(manager_, nullptr);
        // As at application start: the manager starts in the first frame and runs from the next.
        Step();
    }

    // Points the client at this server with the given limits.
    std::shared_ptr<QV::Network::NetworkConfig> Configure(float timeoutSeconds, int retryCount, bool connect = true) {
        using namespace QV::Network;
        auto config = std::make_shared<NetworkConfig>();
        config->isConnectServer = connect;
        // Must match the type of the entry in settingList below, which is the only one given.
        config->networkType = NetworkType::VM;
        config->settingList = {NetworkConfig::NetworkTypeSettings(NetworkType::VM, ProtocolType::Http,
                                                                  "127.0.0.1:" + std::to_string(server_.Port()), kInitialKey)};
        config->timeoutSeconds = timeoutSeconds;
        config->retryCount = retryCount;
        NetworkManager::SetConfig(config);
        return config;
    }

    void Step() { fx_->runtime().Step(1 / 60.f); }
    bool StepUntil(const std::function<bool()>& done) { return Until(done, [this] { Step(); }); }
    bool Finish(const std::shared_ptr<Outcome>& o) { return StepUntil([o] { return o->Done(); }); }

    Tarn::DevServer::Server& server() { return server_; }
    Fixture& fx() { return *fx_; }
    QV::Network::NetworkManager* manager() { return manager_; }

private:
    // With the process id this makes the directory name unique, for parallel test processes and
    // for successive tests in one process.
    inline static std::atomic<int> counter_{0};
    // Declared ahead of server_, because members are built in this order and server_ takes the
    // path from it.
    std::filesystem::path dataDir_;
    Tarn::DevServer::Server server_;
    std::unique_ptr<Fixture> fx_;
    // Not owned: it is what Startup returned, and the destructor leaves it alone.
    QV::Network::NetworkManager* manager_ = nullptr;
};

}  // namespace NetTest
