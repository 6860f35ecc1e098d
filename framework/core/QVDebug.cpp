#include "tarn/framework/core/QVDebug.h"

#include <map>
#include <memory>

#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/core/BasicConfig.h"
#include "tarn/framework/core/LogViewer.h"

namespace QV {

namespace {
const std::string kSeparator(57, '-');
const std::string kRule(57, '=');

// The shared log lives for a run; each runtime (each test) starts with a fresh one.
struct Shared {
    std::unique_ptr<QVDebug> basic;
};
Shared& S() { return Engine::CurrentService<Shared>(); }
}  // namespace

QVDebug::QVDebug(std::string logName, bool isShowGUI) : logName_(std::move(logName)) {
    // Decided once, at construction: a log made while debug mode is off is not listed later when
    // the mode changes.
    if (isShowGUI && IsActiveLog() && Engine::Runtime::TryCurrent()) {
        if (LogViewer* viewer = LogViewer::CreateInstance()) viewer->Add(this);
    }
}

QVDebug::~QVDebug() {
    // The viewer keeps a raw pointer to this log, so it must be removed before the memory goes.
    // After the run has ended there is no viewer to ask.
    if (Engine::Runtime::TryCurrent()) {
        if (LogViewer* viewer = LogViewer::Instance()) viewer->Remove(this);
    }
}

QVDebug& QVDebug::BasicLogObject() {
    if (!Engine::Runtime::TryCurrent()) {
        // Outside a run nothing is kept (IsActiveLog is false), but the lines need somewhere to go.
        static QVDebug idle(BasicLogName, false);
        return idle;
    }
    auto& s = S();
    if (!s.basic) s.basic = std::make_unique<QVDebug>(BasicLogName, true);
    return *s.basic;
}

bool QVDebug::IsActiveLog() {
    if (!Engine::Runtime::TryCurrent()) return false;
    BasicConfig* config = BasicConfig::Instance();
    return config && config->IsDebugMode();
}

namespace {

struct Observers {
    std::mutex mutex;
    int nextId = 0;
    std::map<int, QVDebug::LineObserver> all;
};
Observers& LineObservers() {
    static Observers o;
    return o;
}

}  // namespace

int QVDebug::AddLineObserver(LineObserver observer) {
    Observers& o = LineObservers();
    std::lock_guard lock(o.mutex);
    // Ids start at 1, so 0 is free for callers to mean "no observer".
    o.all[++o.nextId] = std::move(observer);
    return o.nextId;
}

void QVDebug::RemoveLineObserver(int id) {
    Observers& o = LineObservers();
    std::lock_guard lock(o.mutex);
    o.all.erase(id);
}

// Observers are copied under the lock and called without it, so one may add or remove observers,
// or read this log, without deadlock. An observer removed meanwhile can still get this line from
// the copy. They run in id order and before the line is stored, so Logs() does not contain it yet.
void QVDebug::Append(std::string line) {
    std::map<int, LineObserver> observers;
    {
        Observers& o = LineObservers();
        std::lock_guard lock(o.mutex);
        observers = o.all;
    }
    for (auto& [id, observer] : observers) observer(logName_, line);
    std::lock_guard lock(mutex_);
    logs_.push_back(std::move(line));
}

void QVDebug::SetKey(std::string_view key, std::string value) {
    std::lock_guard lock(mutex_);
    // A linear search keeps the keys in insertion order; an existing key has its value replaced in
    // place.
    for (auto& [k, v] : keyLogs_) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    keyLogs_.emplace_back(std::string(key), std::move(value));
}

void QVDebug::AddLine() {
    if (IsActiveLog()) Append(kSeparator);
}

void QVDebug::Clear() {
    std::lock_guard lock(mutex_);
    logs_.clear();
    keyLogs_.clear();
}

std::deque<std::string> QVDebug::Logs() const {
    std::lock_guard lock(mutex_);
    return logs_;
}

std::vector<std::pair<std::string, std::string>> QVDebug::Keys() const {
    std::lock_guard lock(mutex_);
    return keyLogs_;
}

std::string QVDebug::LogString() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (std::size_t i = 0; i < logs_.size(); ++i) {
        if (i) out.push_back('\n');
        out += logs_[i];
    }
    return out;
}

std::string QVDebug::Output() const {
    std::string out = "LogName: " + logName_ + "\n";
    // Keys, Logs and LogString each lock the mutex themselves. It is not recursive, so Output must
    // not hold it while calling them. An empty log gives just the name line.
    auto keys = Keys();
    if (!keys.empty()) {
        out += kRule + "\n";
        for (auto& [k, v] : keys) out += k + ": " + v + "\n";
    }
    if (!Logs().empty()) {
        out += kRule + "\n";
        out += LogString();
    }
    return out;
}

}  // namespace QV
