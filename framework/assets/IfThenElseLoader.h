/*
 * Routes each load to one of two loaders according to a predicate on the name. A single name is
 * forwarded directly, while a list is split in two, each part goes through detail::LoadMany, and
 * one shared record gathers both answers. That record emits a single combined list after both
 * sides have completed, or passes on the first error from either side.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarn/framework/assets/ResourceLoaderMulti.h"

namespace QV::AssetBundle {

// Chooses a loader per name.
template <class T>
class IfThenElseLoader : public IOptimizedResourceLoader<T> {
public:
    IfThenElseLoader(std::function<bool(const std::string&)> pred, std::shared_ptr<IResourceLoader<T>> then,
                     std::shared_ptr<IResourceLoader<T>> else_)
        : ifTrue(std::move(then)), ifFalse(std::move(else_)), pred(std::move(pred)) {}

    Engine::Observable<ResourceHandle<T>> LoadAsync(const std::string& name) override {
        return pred(name) ? ifTrue->LoadAsync(name) : ifFalse->LoadAsync(name);
    }
    ResourceHandle<T> Load(const std::string& name) override { return pred(name) ? ifTrue->Load(name) : ifFalse->Load(name); }

    // Each side loads its names together; the answer follows the order of `names`.
    Engine::Observable<std::vector<ResourceHandle<T>>> LoadAsync(const std::vector<std::string>& names) override {
        using Handles = std::vector<ResourceHandle<T>>;
        // The index lists remember where each name stood. With names {a, b, c} and a predicate
        // true for a and c, yes is {a, c} with yesAt {0, 2} and no is {b} with noAt {1}, so the
        // second handle of the true side lands in out[2].
        std::vector<std::string> yes, no;
        std::vector<std::size_t> yesAt, noAt;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (pred(names[i])) {
                yes.push_back(names[i]);
                yesAt.push_back(i);
            } else {
                no.push_back(names[i]);
                noAt.push_back(i);
            }
        }
        // The lambda captures copies of the pointers rather than this, so a subscription made
        // after this loader is gone still works.
        auto t = ifTrue;
        auto f = ifFalse;
        const std::size_t n = names.size();
        return Engine::Observable<Handles>([t, f, yes, no, yesAt, noAt, n](Engine::Observer<Handles> o) {
            struct Gather {
                Handles out;
                // Both sides are subscribed even when one has no names, so the count starts at 2
                // in either case.
                int left = 2;
                bool ended = false;
                Engine::CompositeDisposable subs;
            };
            auto g = std::make_shared<Gather>();
            g->out.resize(n);
            auto side = [o, g](const std::vector<std::size_t>& at) {
                return Engine::Observer<Handles>{
                    [g, at](const Handles& hs) {
                        for (std::size_t k = 0; k < hs.size() && k < at.size(); ++k) g->out[at[k]] = hs[k];
                    },
                    [o, g](Engine::Error e) {
                        // Once ended is set, a second error or a late completion no longer reaches
                        // the observer.
                        if (g->ended) return;
                        g->ended = true;
                        o.onError(e);
                    },
                    [o, g] {
                        if (g->ended || --g->left > 0) return;
                        g->ended = true;
                        o.onNext(g->out);
                        o.onCompleted();
                    }};
            };
            g->subs.Add(detail::LoadMany<T>(t, yes).Subscribe(side(yesAt)));
            g->subs.Add(detail::LoadMany<T>(f, no).Subscribe(side(noAt)));
            return Engine::Disposable([g] { g->subs.Dispose(); });
        });
    }

private:
    std::shared_ptr<IResourceLoader<T>> ifTrue;
    std::shared_ptr<IResourceLoader<T>> ifFalse;
    std::function<bool(const std::string&)> pred;
};

}  // namespace QV::AssetBundle
