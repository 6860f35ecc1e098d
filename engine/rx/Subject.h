/*
 * Delivers values and one terminal signal to a changing set of observers, keeping the list, the
 * stopped flag and the error in one shared state. The observable and the handles it gives out hold
 * that state only weakly, so neither keeps a dropped subject's observers attached. Each delivery
 * walks a snapshot of the list and checks an entry's alive flag just before calling it, so
 * callbacks may subscribe, unsubscribe or end the stream while a delivery runs.
 */
#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/rx/Observable.h"

namespace Engine {

// A hot stream without replay. Observers added while a value is being delivered do not receive
// that value; observers removed while it is delivered receive nothing more.
template <class T>
class Subject {
public:
    Subject() : state_(std::make_shared<State>()) {}
    // Observers still attached are detached without being notified.
    ~Subject() {
        auto entries = std::move(state_->entries);
        state_->entries.clear();
        for (auto& e : entries) {
            e->alive = false;
            if (e->observer.onDetach) e->observer.onDetach();
            e->observer = {};
        }
    }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) {
        if (state_->stopped) return;
        // Copies the pointers, not the entries. If A, B and C are attached and A disposes C, C is
        // still in this copy, but its cleared flag makes the loop skip it.
        auto snapshot = state_->entries;
        for (auto& e : snapshot) {
            if (e->alive && e->observer.onNext) e->observer.onNext(value);
        }
    }
    void OnNext() requires std::is_same_v<T, Unit> { OnNext(Unit{}); }

    void OnError(Error err) {
        if (state_->stopped) return;
        // Set before any callback runs, so an observer that calls back into the subject finds it
        // stopped and cannot start a second ending. Clearing alive below also ends an outer OnNext
        // loop for the observers it has not reached.
        state_->stopped = true;
        state_->error = err;
        auto snapshot = std::move(state_->entries);
        state_->entries.clear();
        for (auto& e : snapshot) {
            if (e->alive && e->observer.onError) e->observer.onError(err);
            e->alive = false;
        }
    }

    void OnCompleted() {
        if (state_->stopped) return;
        state_->stopped = true;
        auto snapshot = std::move(state_->entries);
        state_->entries.clear();
        for (auto& e : snapshot) {
            if (e->alive && e->observer.onCompleted) e->observer.onCompleted();
            e->alive = false;
        }
    }

    bool HasObservers() const {
        for (auto& e : state_->entries) if (e->alive) return true;
        return false;
    }
    bool IsStopped() const { return state_->stopped; }

    Observable<T> AsObservable() const {
        std::weak_ptr<State> weak = state_;
        return Observable<T>([weak](Observer<T> o) -> Disposable {
            auto st = weak.lock();
            if (!st) {
                if (o.onCompleted) o.onCompleted();
                return Disposable::Empty();
            }
            // Late subscribers get the ending at once and are not stored; the kept error decides
            // which ending.
            if (st->stopped) {
                if (st->error) { if (o.onError) o.onError(st->error); }
                else if (o.onCompleted) o.onCompleted();
                return Disposable::Empty();
            }
            auto entry = std::make_shared<Entry>(Entry{std::move(o), true});
            st->entries.push_back(entry);
            // The subject owns its entries; the handle only points at its own.
            std::weak_ptr<Entry> weakEntry = entry;
            return Disposable([weak, weakEntry] {
                auto e = weakEntry.lock();
                if (!e) return;
                // The flag stops a delivery already running; the erase below stops later ones.
                // Disposing again once the entry is gone does nothing.
                e->alive = false;
                if (auto s = weak.lock()) std::erase(s->entries, e);
            });
        });
    }

    Disposable Subscribe(Observer<T> o) const { return AsObservable().Subscribe(std::move(o)); }
    Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void(Error)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return AsObservable().Subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
    }
    Disposable Subscribe(std::function<void()> onNext) const { return AsObservable().Subscribe(std::move(onNext)); }

private:
    struct Entry {
        Observer<T> observer;
        bool alive;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
        bool stopped = false;
        Error error;
    };
    std::shared_ptr<State> state_;
};

}  // namespace Engine
