#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

// A handle to something that can be ended once: a subscription, a timer, a pending load.
// Copies share the same state; Dispose() on any copy ends it for all.
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> onDispose)
        : state_(std::make_shared<State>(State{std::move(onDispose), false})) {}

    static Disposable Empty() { return Disposable([] {}); }

    void Dispose() const {
        if (!state_ || state_->disposed) return;
        state_->disposed = true;
        auto fn = std::move(state_->onDispose);
        state_->onDispose = nullptr;
        if (fn) fn();
    }
    bool IsDisposed() const { return !state_ || state_->disposed; }
    explicit operator bool() const { return state_ != nullptr; }

    // Ties this handle's life to an owner: a CompositeDisposable, or any object with
    // AddDisposable(Disposable) (components end theirs when they are destroyed).
    template <class Owner>
    Disposable AddTo(Owner& owner) const {
        if constexpr (requires { owner.AddDisposable(*this); }) owner.AddDisposable(*this);
        else owner.Add(*this);
        return *this;
    }
    template <class Owner>
    Disposable AddTo(Owner* owner) const { return AddTo(*owner); }

private:
    struct State {
        std::function<void()> onDispose;
        bool disposed;
    };
    std::shared_ptr<State> state_;
};

// Holds many disposables. Clear() ends and forgets them and stays usable; Dispose() also ends
// everything added later.
class CompositeDisposable {
public:
    CompositeDisposable() : state_(std::make_shared<State>()) {}
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() { Dispose(); }

    void Add(const Disposable& d) {
        if (state_->disposed) { d.Dispose(); return; }
        // Drop handles that already ended so long-lived composites do not grow without bound.
        if (state_->items.size() >= 64 && state_->items.size() % 64 == 0) {
            std::erase_if(state_->items, [](const Disposable& x) { return x.IsDisposed(); });
        }
        state_->items.push_back(d);
    }
    void Clear() {
        auto items = std::move(state_->items);
        state_->items.clear();
        for (auto& d : items) d.Dispose();
    }
    void Dispose() {
        if (state_->disposed) return;
        state_->disposed = true;
        Clear();
    }
    bool IsDisposed() const { return state_->disposed; }
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& d : state_->items) n += d.IsDisposed() ? 0 : 1;
        return n;
    }

private:
    struct State {
        std::vector<Disposable> items;
        bool disposed = false;
    };
    std::shared_ptr<State> state_;
};

// A disposable slot whose content can be replaced; replacing disposes the previous one.
class SerialDisposable {
public:
    ~SerialDisposable() { Dispose(); }
    void Set(Disposable d) {
        auto old = current_;
        current_ = d;
        old.Dispose();
        if (disposed_) current_.Dispose();
    }
    void Dispose() { disposed_ = true; current_.Dispose(); }
private:
    Disposable current_;
    bool disposed_ = false;
};

}  // namespace Engine
