/*
 * Plays three network commands in a chain and shows their progress, the session and any failure on
 * one page. Play sends the command of one step, and its success callback plays the next. A failure
 * handed to the error handler is parked in pending_, and Run does nothing until Retry or GiveUp
 * takes it out. The server's state lies in server_, port_ and stopped_: StartServer launches the
 * process, Update waits for the line that names its port, and UseServer then points the network
 * manager at it. Callbacks hold a Ref to the component and check it, since they can run after the
 * sample is gone.
 */
#include "tarn/app/samples/NetworkSample.h"

#include <fmt/format.h>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/framework/network/GateOpen.h"
#include "tarn/framework/network/NetworkManager.h"
#include "tarn/framework/network/UserEntry.h"
#include "tarn/framework/network/UserLogin.h"

namespace Samples {

using namespace QV::Network;

namespace {

// The port of a configured host on this machine ("127.0.0.1:7350"), or 0.
int LoopbackPort(const std::string& host) {
    // "localhost:7350" gives 7350. A prefix with no number after it makes stoi throw and gives 0,
    // as does a host with neither prefix.
    for (const char* prefix : {"127.0.0.1:", "localhost:"}) {
        const std::string p = prefix;
        if (host.starts_with(p)) {
            try {
                return std::stoi(host.substr(p.size()));
            } catch (const std::exception&) {
                return 0;
            }
        }
    }
    return 0;
}

std::string Describe(const NetworkException& e) {
    return fmt::format("level {} ({}), {} {}", ToString(e.ErrorLevel()), static_cast<int>(e.ErrorLevel()),
                       ToString(e.ClientErrorType()), e.ErrorId()) +
           (e.Message().empty() ? "" : ": " + e.Message());
}

// A session id lets whoever holds it act as the user: enough of it to tell two apart.
std::string Masked(const std::string& secret) {
    if (secret.empty()) return "none";
    return secret.substr(0, 6) + fmt::format("... ({} characters)", secret.size());
}

}  // namespace

void NetworkSample::Start() {
    SamplePage page("Network play", "gate/open, user/entry and user/login through the network manager against the "
                                    "development server. Stop the server: the failure reaches its level's handler.",
                    Engine::FindObjectOfType<Engine::Camera>());
    serverLabel_ = page.Paragraph("", 64, 22);
    page.Buttons("Run the commands", [this] { Run(); }, "Stop / start server", [this] {
        if (serverReady()) StopServer();
        else StartServer();
    });
    page.Label("Requests", 24, 30)->SetColor(SamplePage::Muted);
    stepsLabel_ = page.Paragraph("", 200, 22);
    page.Label("Session", 24, 30)->SetColor(SamplePage::Muted);
    sessionLabel_ = page.Paragraph("", 170, 22);
    page.Label("Error handler", 24, 30)->SetColor(SamplePage::Muted);
    errorLabel_ = page.Paragraph("", 130, 22);
    auto [retry, giveUp] = page.Buttons("Retry", [this] { Retry(); }, "Give up", [this] { GiveUp(); });
    retry_ = retry;
    giveUp_ = giveUp;

    // The order is fixed by Play, which picks the command class by index, and the names must equal
    // what ApiName() returns, because the error handler finds the step by comparing them.
    for (const char* api : {"gate/open", "user/entry", "user/login"}) steps_.push_back(Step{api, StepState::Waiting, {}});

    // The application's hook: every level the manager hands over comes here. Handlers are static
    // and outlive scenes, so this one is removed with the sample.
    Engine::Ref<NetworkSample> self(this);
    for (int level = 1; level <= 9; ++level) {
        NetworkErrorHandler::HandlerEvent* event = &NetworkErrorHandler::HandlerFor(static_cast<ErrorLevel>(level));
        // Levels can share one event. Adding the handler once per event keeps a single failure
        // from being handled several times, and gives OnDestroy one id to remove for each.
        bool known = false;
        for (auto& h : handlers_) known = known || h.first == event;
        if (known) continue;
        auto id = event->Add([self](const std::shared_ptr<CommandBase>& command, const NetworkException& e,
                                    const std::function<void()>& next, const std::function<void()>& interrupt) {
            NetworkSample* s = self.Get();
            if (!s) {
                // With the sample gone nobody can press a button, so the command is released at
                // once instead of being held.
                next();
                return;
            }
            std::size_t step = 0;
            while (step < s->steps_.size() && s->steps_[step].api != command->ApiName()) ++step;
            // Keeping next instead of calling it is what holds the command until a button is
            // pressed. If the command is none of the three, step equals steps_.size(), and a later
            // Retry releases it but sends nothing, since Play returns at once for that index.
            s->pending_ = Pending{step, next, interrupt};
            if (step < s->steps_.size()) s->steps_[step].detail = "held by the error handler";
            s->error_ = command->ApiName() + " failed: " + Describe(e);
            if (e.ErrorLevel() == ErrorLevel::Warning)
                s->error_ += fmt::format(", after {} retries by the manager", NetworkManager::Config()->RetryCount());
            s->error_ += ".\nRetry sends it again; Give up lets it fail.";
            s->Show();
        });
        handlers_.emplace_back(event, id);
    }

    const std::string host = NetworkManager::Config()->HostName();
    const int configured = LoopbackPort(host);
    // On this path server_ stays null and ownsServer_ false, so StopServer refuses, and the
    // commands wait for the button because the automatic run belongs to the server started here.
    if (ToolProcess::AnswersOnLoopback(configured)) {
        SetServerLine("Using the server that answers on " + host + ".", true);
        UseServer(configured);
    } else {
        StartServer();
    }
    Show();
}

void NetworkSample::OnDestroy() {
    for (auto& [event, id] : handlers_) event->Remove(id);
    handlers_.clear();
    server_.reset();  // ends the server this sample started
}

// Only launches the process and returns; the server is not usable yet. Setting port_ to 0 while
// server_ is set tells Update to read the output for the real port, and keeps serverReady() false
// until UseServer has run. When the program is not found or does not start, server_ is left
// without a process to poll and the reason goes to the server line.
void NetworkSample::StartServer() {
    if (serverReady()) return;
    const std::string program = ToolProcess::Find("tarn-devserver");
    if (program.empty()) {
        SetServerLine("No server answers on " + NetworkManager::Config()->HostName() +
                          " and tarn-devserver is not beside tarn. Start one with:\n"
                          "tarn-devserver --port 7350 --data /tmp/tarn-devserver",
                      false);
        return;
    }
    server_ = std::make_unique<ToolProcess>();
    std::string error;
    // Port 0: the server takes a free port and prints it.
    if (!server_->Start(program, {"--port", "0", "--data", Engine::Application::persistentDataPath() + "/devserver", "--content",
                                  Engine::Content::Root()},
                        error)) {
        server_.reset();
        SetServerLine(error, false);
        return;
    }
    ownsServer_ = true;
    stopped_ = false;
    port_ = 0;
    SetServerLine("Starting tarn-devserver...", true);
}

void NetworkSample::StopServer() {
    if (!ownsServer_ || !server_) {
        SetServerLine("This server was not started here; stop it where it runs.", false);
        return;
    }
    server_->Stop();
    server_.reset();
    // port_ keeps its old value for the message below, so this flag alone makes serverReady()
    // false. The manager's configuration still names the stopped server, which is why the next Run
    // ends in a failure.
    stopped_ = true;
    SetServerLine(fmt::format("Stopped the server on 127.0.0.1:{}. Run the commands to see the failure.", port_), false);
}

// Replaces the manager's whole configuration with one that has a single entry for the given port.
// Timeout, retry count and initial shared key are carried over from the configuration in force, so
// they have to be read before SetConfig. The type set on the configuration and the type of its
// entry are the same.
void NetworkSample::UseServer(int port) {
    port_ = port;
    stopped_ = false;
    const auto base = NetworkManager::Config();
    const NetworkConfig::NetworkTypeSettings* current = base->CurrentNetworkSettings();
    auto config = std::make_shared<NetworkConfig>();
    config->isConnectServer = true;
    config->networkType = NetworkType::VM;
    config->settingList = {NetworkConfig::NetworkTypeSettings(NetworkType::VM, ProtocolType::Http,
                                                              "127.0.0.1:" + std::to_string(port),
                                                              current ? current->initialSharedKey : std::string())};
    config->timeoutSeconds = base->TimeoutSeconds();
    config->retryCount = base->RetryCount();
    NetworkManager::SetConfig(config);
    NetworkManager::Startup();
    // A new server knows no session: start from the initial key (a failed command waiting for
    // its handler keeps the old one until it is retried or given up).
    if (!pending_) NetworkManager::LogOut();
}

void NetworkSample::Update() {
    if (server_ && port_ == 0) {
        while (auto line = server_->PollLine()) {
            const std::string ready = "listening on 127.0.0.1:";
            if (line->starts_with(ready)) {
                UseServer(std::atoi(line->c_str() + ready.size()));
                SetServerLine(fmt::format("Started tarn-devserver on 127.0.0.1:{} (stopped when this sample closes).", port_), true);
                // The commands run by themselves only for the first server that comes up; after a
                // stop and a new start the user runs them.
                if (autoRun_) Run();
                autoRun_ = false;
                break;
            }
        }
        // Checked after the output is read, so a ready line that is already waiting counts first.
        // Dropping server_ keeps the message from being set again each frame and lets the button
        // try another start.
        if (port_ == 0 && !server_->Running()) {
            SetServerLine("tarn-devserver ended: " + server_->output(), false);
            server_.reset();
        }
    }
    // Refreshed every frame because the queue, the server time and the session change in the
    // manager without a call to this component.
    Show();
}

void NetworkSample::Run() {
    if (pending_) return;  // the handler still holds a failed command
    for (auto& s : steps_) s = Step{s.api, StepState::Waiting, {}};
    error_.clear();
    Play(0);
}

// Sends the command of one step and returns; the rest happens in callbacks. Success moves on to
// index + 1, and index 3 ends the chain. After a failure nothing calls Play, so the later steps
// stay at waiting.
void NetworkSample::Play(std::size_t index) {
    if (index >= steps_.size()) return;
    steps_[index].state = StepState::Sending;
    steps_[index].detail.clear();
    std::shared_ptr<CommandBase> command;
    std::function<std::string()> detail;
    if (index == 0) {
        auto gate = std::make_shared<GateOpen>();
        // A weak pointer, because detail is copied into the success callback given to this same
        // command: a shared one would let the command keep itself alive if it stores that
        // callback.
        std::weak_ptr<GateOpen> weak = gate;
        detail = [weak] {
            auto g = weak.lock();
            return g && g->ResponseData() ? "ep_api " + g->ResponseData()->EpApi() + ", res_ver " + g->ResponseData()->ResVer() : "";
        };
        command = gate;
    } else if (index == 1) {
        auto entry = std::make_shared<UserEntry>();
        std::weak_ptr<UserEntry> weak = entry;
        detail = [weak] {
            auto e = weak.lock();
            return e && e->ResponseData() ? "new account uid " + e->ResponseData()->Uid() + " (its password is saved, not shown)" : "";
        };
        command = entry;
    } else {
        command = std::make_shared<UserLogin>();
        detail = [] { return std::string("session opened, shared key renewed"); };
    }
    Engine::Ref<NetworkSample> self(this);
    command->Play(
        [self, index, detail] {
            if (NetworkSample* s = self.Get()) {
                s->steps_[index].state = StepState::Done;
                s->steps_[index].detail = detail();
                s->Play(index + 1);
            }
        },
        [self, index](const NetworkException& e) {
            // Runs when the failed command is released. Under GiveUp it marks the step failed;
            // under Retry the flag skips it, since the step is about to be sent again.
            if (NetworkSample* s = self.Get(); s && !s->retrying_) {
                s->steps_[index].state = StepState::Failed;
                s->steps_[index].detail = Describe(e);
            }
        });
    command->SetCriticalEvent([self, index] {
        if (NetworkSample* s = self.Get()) {
            s->steps_[index].state = StepState::Failed;
            s->steps_[index].detail = "session interrupted";
        }
    });
}

void NetworkSample::Retry() {
    if (!pending_) return;
    Pending p = std::move(*pending_);
    // Emptied before next() runs, so that a new failure reported from inside that call can be
    // stored without being wiped afterwards.
    pending_.reset();
    error_ = "Sent again.";
    // The failed command is released first, so that the queue is free for the new one; its error
    // callback is not a failure of the step then.
    retrying_ = true;
    p.next();
    retrying_ = false;
    NetworkManager::LogOut();  // the server may have been started anew: begin from the initial key
    // Resumes at the step that failed, not at the first. After a failure of user/entry, steps 1
    // and 2 are played and gate/open stays done. If the server is still stopped, the new command
    // fails too and can be held again.
    Play(p.step);
}

// Releases the held command with retrying_ false, so its error callback puts the described error
// in place of "held by the error handler". No step is played after it, but Run is possible again.
void NetworkSample::GiveUp() {
    if (!pending_) return;
    Pending p = std::move(*pending_);
    pending_.reset();
    error_ = "Given up: the command's error callback ran.";
    p.next();
}

std::string NetworkSample::errorLine() const { return error_; }

std::string NetworkSample::sessionLine() const {
    NetworkManager* m = NetworkManager::Instance();
    // The manager and its activity can each be absent, so both are checked before use, and the
    // line then says so or falls back to "none" and 0.
    if (!m) return "No network manager yet.";
    const auto activity = m->Activity();
    return fmt::format("API {}\nsession id {}\nserver time {}\naccount {}\nqueue {}{}{}", NetworkManager::BaseApiUrl(),
                       activity ? Masked(activity->SessionId()) : "none", activity ? activity->TimeStamp() : 0,
                       m->IsEntry() ? "uid " + m->SaveData().UserId() + " (saved)" : "none saved", NetworkManager::QueueCount(),
                       NetworkManager::IsConnection() ? ", sending" : "", NetworkManager::IsLoading() ? ", loading" : "");
}

void NetworkSample::SetServerLine(const std::string& text, bool good) {
    // The plain text is kept for serverLine(); only the label gets the colour markup.
    serverLine_ = text;
    if (serverLabel_) serverLabel_->SetText(Colored(text, good ? SamplePage::Good : SamplePage::Bad));
}

void NetworkSample::Show() {
    if (stepsLabel_) {
        std::string text;
        for (const Step& s : steps_) {
            // Indexed by the value of StepState, so the words must stay in the order of the enum.
            static const char* names[] = {"waiting", "sending", "done", "failed"};
            const Engine::Color color = s.state == StepState::Done     ? SamplePage::Good
                                        : s.state == StepState::Failed ? SamplePage::Bad
                                                                       : SamplePage::Ink;
            text += Colored(s.api + ": " + names[static_cast<int>(s.state)], color);
            if (!s.detail.empty()) text += "\n    " + s.detail;
            text += "\n";
        }
        stepsLabel_->SetText(text);
    }
    if (sessionLabel_) sessionLabel_->SetText(sessionLine());
    // A failure is shown in the error colour only while it waits for a decision; the note left by
    // Retry or GiveUp is in plain ink.
    if (errorLabel_) errorLabel_->SetText(error_.empty() ? Colored("No failure.", SamplePage::Muted) : Colored(error_, pending_ ? SamplePage::Bad : SamplePage::Ink));
    if (retry_) retry_->SetInteractable(static_cast<bool>(pending_));
    if (giveUp_) giveUp_->SetInteractable(static_cast<bool>(pending_));
}

}  // namespace Samples
