#pragma once
#include <functional>
#include <memory>

#include "tarn/framework/network/ConcurrentEvent.h"
#include "tarn/framework/network/NetworkException.h"

namespace QV::Network {

class CommandBase;

// A handler decides what a failure means: run nextStepEvent (the command fails normally),
// interructEvent (the whole session is interrupted), either of them later, or neither.
using ErrorHandlerDelegate =
    std::function<void(const std::shared_ptr<CommandBase>& command, const NetworkException& exception,
                       const std::function<void()>& nextStepEvent, const std::function<void()>& interructEvent)>;

// The application's hooks per error level. Handlers may be added and removed from any thread;
// they live for the application run (and are dropped when a runtime ends, for tests).
class NetworkErrorHandler {
public:
    using HandlerEvent = ConcurrentEvent<const std::shared_ptr<CommandBase>&, const NetworkException&,
                                         const std::function<void()>&, const std::function<void()>&>;

    static HandlerEvent& WarningHandler();
    static HandlerEvent& CriticalHandler();
    static HandlerEvent& OthersHandler();
    static HandlerEvent& ClientUpdateHandler();
    static HandlerEvent& MaintenanceHandler();
    static HandlerEvent& BanHandler();
    static HandlerEvent& InquiryHandler();
    static HandlerEvent& BreakSharedKeyHandler();
    static HandlerEvent& AccountNotFoundHandler();

    // The event consulted for a level (None, Warning and levels without a name: WarningHandler).
    static HandlerEvent& HandlerFor(ErrorLevel level);

    // Hands the failure to the level's handlers, or runs nextStepEvent when there are none. A
    // handler's exception reaches the caller.
    static void Analyze(const std::shared_ptr<CommandBase>& command, const NetworkException& exception,
                        const std::function<void()>& nextStepEvent, const std::function<void()>& interruptEvent);
};

}  // namespace QV::Network
