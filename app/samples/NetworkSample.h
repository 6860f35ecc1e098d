#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarn/app/samples/ToolProcess.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Button.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/framework/network/NetworkErrorHandler.h"

namespace Samples {

// Teaches: the network manager (QV::Network::NetworkManager) running the built-in commands
// gate/open, user/entry and user/login one after another against the development server on
// loopback. Each command is played with its callbacks; the manager queues it, sends it, retries
// a transient failure itself and keeps the session (shared key, session id, saved account). A
// failure the manager gives up on reaches the application's handler for its error level, which
// here shows it and offers the two ways on the framework gives: send again, or give the command
// up. A server that answers on the configured port is used; otherwise the sample starts
// tarn-devserver (found beside tarn) on a free port and stops it when it closes.
class NetworkSample final : public Engine::Component {
public:
    enum class StepState { Waiting, Sending, Done, Failed };
    struct Step {
        std::string api;
        StepState state = StepState::Waiting;
        std::string detail;
    };

    template <class V>
    void VisitFields(V&) {}

    // gate/open, user/entry, user/login in order; each starts when the one before succeeded.
    void Run();
    // A failure waiting on the handler: send the command again, or let it fail.
    void Retry();
    void GiveUp();
    // Only a server this sample started can be stopped and started again from it.
    void StopServer();
    void StartServer();

    bool serverReady() const { return port_ > 0 && !stopped_; }
    bool ownsServer() const { return ownsServer_; }
    int port() const { return port_; }
    const std::vector<Step>& steps() const { return steps_; }
    bool errorPending() const { return static_cast<bool>(pending_); }
    std::string errorLine() const;
    std::string sessionLine() const;
    std::string serverLine() const { return serverLine_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Pending {
        std::size_t step;
        std::function<void()> next, interrupt;
    };
    void UseServer(int port);
    void Play(std::size_t step);
    void SetServerLine(const std::string& text, bool good);
    void Show();

    std::unique_ptr<ToolProcess> server_;
    bool ownsServer_ = false, stopped_ = false, autoRun_ = true, retrying_ = false;
    int port_ = 0;
    std::string serverLine_, error_;
    std::vector<Step> steps_;
    std::optional<Pending> pending_;
    std::vector<std::pair<QV::Network::NetworkErrorHandler::HandlerEvent*, std::uint64_t>> handlers_;
    Engine::Ref<Engine::UI::Text> serverLabel_, stepsLabel_, sessionLabel_, errorLabel_;
    Engine::Ref<Engine::UI::Button> retry_, giveUp_;
};

}  // namespace Samples
