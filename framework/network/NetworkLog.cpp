/*
 * Keeps the logs of one run in a State service of the current Runtime: a list of all logs and a
 * pointer to the one being written. Start() adds a log and makes it current, then Add(), AddLine()
 * and Error() write to it while IsRecording() holds. The list and the pointer share the same
 * object, so the readers that walk the list see lines as soon as they are written. Logs pile up
 * until Clear().
 */
#include "tarn/framework/network/NetworkLog.h"

#include <memory>
#include <mutex>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/QVDebug.h"
#include "tarn/framework/network/CommandBase.h"

namespace QV::Network {

namespace {

struct State {
    std::vector<std::shared_ptr<QVDebug>> debugList;
    std::shared_ptr<QVDebug> current;
};

// Outside a run nothing is recorded (no log is active there), so an empty list stands in.
State& Logs() {
    if (Engine::Runtime* rt = Engine::Runtime::TryCurrent()) return rt->Service<State>();
    static State none;
    return none;
}

}  // namespace

void NetworkLog::Start(const CommandBase& command) { Start(command.ApiName()); }

void NetworkLog::Start(std::string_view apiName) {
    // Without a runtime Logs() returns one static State shared by all callers, which has to stay
    // empty, so no log may be started there.
    if (!Engine::Runtime::TryCurrent()) return;
    // Not listed in the log viewer.
    auto log = std::make_shared<QVDebug>(std::string(apiName), false);
    Logs().current = log;
    Logs().debugList.push_back(log);
}

bool NetworkLog::IsRecording() { return Logs().current && QVDebug::IsActiveLog(); }

void NetworkLog::Add(std::string_view log) {
    if (IsRecording()) Logs().current->AddLog(std::string(log));
}

void NetworkLog::AddLine() {
    if (IsRecording()) Logs().current->AddLine();
}

void NetworkLog::Error(std::string_view log) {
    if (IsRecording()) Logs().current->AddLogError(std::string(log));
}

std::vector<std::string> NetworkLog::LogIndexes() {
    std::vector<std::string> names;
    for (const auto& l : Logs().debugList) names.push_back(l->LogName());
    return names;
}

std::string NetworkLog::GetLog(std::string_view logName) {
    for (const auto& l : Logs().debugList)
        if (l->LogName() == logName) return l->LogString();
    return {};
}

std::string NetworkLog::Output() {
    std::string out;
    for (const auto& l : Logs().debugList) out += l->Output() + "\n";
    return out;
}

void NetworkLog::Clear() {
    // Both must go: a current log left behind would still take lines that none of the list readers
    // could reach.
    Logs().debugList.clear();
    Logs().current.reset();
}

void NetworkLog::WriteLogsToFile(const std::string&, bool) {}

bool NetworkLog::IsDebugMode() { return QVDebug::IsActiveLog(); }

void NetworkLog::BasicLogError(std::string_view text) { QVDebug::LogError(std::string(text)); }

}  // namespace QV::Network
