#include "tarn/framework/network/NetworkErrorHandler.h"

#include <mutex>

#include "tarn/engine/core/Runtime.h"

namespace QV::Network {

namespace {

// Handlers are added from any thread, also from threads that run no runtime, so they are kept for the
// process and emptied when the runtime that first used them ends; a runtime run inside that one
// leaves them alone.
struct Handlers {
    NetworkErrorHandler::HandlerEvent warning, critical, others, clientUpdate, maintenance, ban, inquiry, breakSharedKey,
        accountNotFound;
    // Guards owned; the events are used without it.
    std::mutex ownerMutex;
    bool owned = false;

    void Clear() {
        for (auto* e : {&warning, &critical, &others, &clientUpdate, &maintenance, &ban, &inquiry, &breakSharedKey,
                        &accountNotFound})
            e->Clear();
    }
};

// Allocated once and not deleted, so the set outlasts static destruction and threads still running
// at exit can reach it.
Handlers& Shared() {
    static Handlers* handlers = new Handlers();
    return *handlers;
}

struct Owner {
    ~Owner() {
        Handlers& h = Shared();
        // Cleared before owned is reset, so a runtime that becomes the next owner doesn't lose
        // handlers it has added since.
        h.Clear();
        std::lock_guard lock(h.ownerMutex);
        h.owned = false;
    }
};

// A thread with no current runtime gets the set without claiming it. While owned is true, a second
// runtime registers no Owner here, so its end clears nothing.
Handlers& All() {
    Handlers& h = Shared();
    if (Engine::Runtime* rt = Engine::Runtime::TryCurrent()) {
        std::lock_guard lock(h.ownerMutex);
        if (!h.owned) {
            h.owned = true;
            rt->Service<Owner>();
        }
    }
    return h;
}

}  // namespace

NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::WarningHandler() { return All().warning; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::CriticalHandler() { return All().critical; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::OthersHandler() { return All().others; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::ClientUpdateHandler() { return All().clientUpdate; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::MaintenanceHandler() { return All().maintenance; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::BanHandler() { return All().ban; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::InquiryHandler() { return All().inquiry; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::BreakSharedKeyHandler() { return All().breakSharedKey; }
NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::AccountNotFoundHandler() { return All().accountNotFound; }

NetworkErrorHandler::HandlerEvent& NetworkErrorHandler::HandlerFor(ErrorLevel level) {
    switch (level) {
        case ErrorLevel::Critical: return CriticalHandler();
        case ErrorLevel::Others: return OthersHandler();
        case ErrorLevel::ClientUpdate: return ClientUpdateHandler();
        case ErrorLevel::Maintenance: return MaintenanceHandler();
        case ErrorLevel::Ban: return BanHandler();
        case ErrorLevel::Inquiry: return InquiryHandler();
        case ErrorLevel::BreakSharedKey: return BreakSharedKeyHandler();
        case ErrorLevel::AccountNotFound: return AccountNotFoundHandler();
        // NetworkException casts the quotient of a server id straight to ErrorLevel, so numbers
        // without a name can arrive here.
        default: return WarningHandler();
    }
}

void NetworkErrorHandler::Analyze(const std::shared_ptr<CommandBase>& command, const NetworkException& exception,
                                  const std::function<void()>& nextStepEvent,
                                  const std::function<void()>& interruptEvent) {
    HandlerEvent& handler = HandlerFor(exception.ErrorLevel());
    // Once a handler is there, the decision is its own: nextStepEvent isn't run here as well, and
    // interruptEvent is handed over but not called.
    if (!handler.Empty()) {
        handler.Invoke(command, exception, nextStepEvent, interruptEvent);
        return;
    }
    if (nextStepEvent) nextStepEvent();
}

}  // namespace QV::Network
