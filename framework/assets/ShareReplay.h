#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "tarn/engine/rx/Observable.h"

namespace QV::AssetBundle::detail {

// One subscription of `source` shared by every subscriber: later subscribers get the values so
// far replayed, and the end once it came. When the last subscriber leaves before the end, the
// source subscription is dropped (a later subscriber starts it again).
// (A candidate for the engine's reactive library; kept here until something else needs it.)
template <class T>
Engine::Observable<T> ShareReplay(Engine::Observable<T> source) {
    struct State {
        Engine::Observable<T> source;
        std::vector<T> values;
        bool completed = false;
        Engine::Error error;
        bool connected = false;
        Engine::Disposable connection;
        std::vector<std::shared_ptr<Engine::Observer<T>>> observers;
    };
    auto st = std::make_shared<State>();
    st->source = std::move(source);
    return Engine::Observable<T>([st](Engine::Observer<T> o) -> Engine::Disposable {
        auto mine = std::make_shared<Engine::Observer<T>>(std::move(o));
        for (const auto& v : st->values)
            if (mine->onNext) mine->onNext(v);
        if (st->completed) {
            if (st->error) {
                if (mine->onError) mine->onError(st->error);
            } else if (mine->onCompleted) {
                mine->onCompleted();
            }
            return Engine::Disposable::Empty();
        }
        st->observers.push_back(mine);
        if (!st->connected) {
            st->connected = true;
            // The callbacks keep the state alive while connected, so the shared load goes on when
            // the observable itself is dropped; the end (or the last subscriber leaving) lets go.
            std::shared_ptr<State> keep = st;
            auto connection = st->source.Subscribe(Engine::Observer<T>{
                [keep](const T& v) {
                    auto s = keep;
                    s->values.push_back(v);
                    auto obs = s->observers;
                    for (auto& ob : obs)
                        if (ob->onNext) ob->onNext(v);
                },
                [keep](Engine::Error e) {
                    auto s = keep;
                    s->completed = true;
                    s->error = e;
                    s->connection = Engine::Disposable();
                    auto obs = std::move(s->observers);
                    s->observers.clear();
                    for (auto& ob : obs)
                        if (ob->onError) ob->onError(e);
                },
                [keep] {
                    auto s = keep;
                    s->completed = true;
                    s->connection = Engine::Disposable();
                    auto obs = std::move(s->observers);
                    s->observers.clear();
                    for (auto& ob : obs)
                        if (ob->onCompleted) ob->onCompleted();
                }});
            if (!st->completed) st->connection = connection;
        }
        std::weak_ptr<State> weak = st;
        return Engine::Disposable([weak, mine] {
            auto s = weak.lock();
            if (!s) return;
            std::erase(s->observers, mine);
            if (s->observers.empty() && !s->completed && s->connected) {
                s->connected = false;
                s->values.clear();
                auto c = s->connection;
                s->connection = Engine::Disposable();
                c.Dispose();
            }
        });
    });
}

}  // namespace QV::AssetBundle::detail
