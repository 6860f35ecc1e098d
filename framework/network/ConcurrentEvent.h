#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace QV::Network {

// A multicast callback list that any thread may add to or remove from: the list is an immutable
// snapshot swapped in with compare-and-exchange loops, so readers never see a half-made change.
// Handlers run on the thread that invokes the event.
template <class... Args>
class ConcurrentEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;
    struct Entry {
        Handle id;
        Handler fn;
    };
    using List = std::vector<Entry>;

    ConcurrentEvent() = default;
    ConcurrentEvent(const ConcurrentEvent&) = delete;
    ConcurrentEvent& operator=(const ConcurrentEvent&) = delete;

    Handle Add(Handler fn) {
        Handle id = nextId_.fetch_add(1) + 1;
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            next->push_back(Entry{id, fn});
            if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return id;
        }
    }

    bool Remove(Handle id) {
        auto current = list_.load();
        for (;;) {
            if (!current) return false;
            auto next = std::make_shared<List>();
            bool found = false;
            for (const auto& e : *current) {
                if (!found && e.id == id) found = true;
                else next->push_back(e);
            }
            if (!found) return false;
            std::shared_ptr<const List> replacement;
            if (!next->empty()) replacement = std::move(next);
            if (list_.compare_exchange_weak(current, replacement)) return true;
        }
    }

    // The handlers now registered, in the order they were added.
    std::shared_ptr<const List> Snapshot() const { return list_.load(); }
    // Takes every handler out at once; handlers added afterwards stay for the next take.
    std::shared_ptr<const List> TakeAll() { return list_.exchange(nullptr); }
    bool Empty() const {
        auto l = list_.load();
        return !l || l->empty();
    }
    std::size_t Count() const {
        auto l = list_.load();
        return l ? l->size() : 0;
    }
    void Clear() { list_.store(nullptr); }

    void Invoke(Args... args) const {
        auto l = list_.load();
        if (!l) return;
        for (const auto& e : *l)
            if (e.fn) e.fn(args...);
    }

private:
#if defined(__cpp_lib_atomic_shared_ptr)
    std::atomic<std::shared_ptr<const List>> list_;
#else
    // The browser's C++ library lacks atomic<shared_ptr>; the older free functions do the same.
    struct AtomicList {
        std::shared_ptr<const List> value;
        std::shared_ptr<const List> load() const { return std::atomic_load(&value); }
        void store(std::shared_ptr<const List> v) { std::atomic_store(&value, std::move(v)); }
        std::shared_ptr<const List> exchange(std::shared_ptr<const List> v) {
            return std::atomic_exchange(&value, std::move(v));
        }
        bool compare_exchange_weak(std::shared_ptr<const List>& expected, std::shared_ptr<const List> desired) {
            return std::atomic_compare_exchange_weak(&value, &expected, std::move(desired));
        }
    };
    AtomicList list_;
#endif
    std::atomic<Handle> nextId_{0};
};

}  // namespace QV::Network
