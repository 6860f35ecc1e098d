#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

// A multicast callback list with add and remove. Add returns a handle to remove that callback.
// Invoke calls the callbacks that were present when it started; a callback removed during the
// call is skipped.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;

    Handle Add(Handler h) {
        auto e = std::make_shared<Entry>(Entry{++nextId_, std::move(h), true});
        entries_.push_back(e);
        return e->id;
    }
    bool Remove(Handle id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }
    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    void Invoke(Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e->alive && e->fn) e->fn(args...);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        Handle id;
        Handler fn;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Handle nextId_ = 0;
};

}  // namespace Engine
