/*
 * Turns a list of names into one array of handles. A loader with its own list form gets the whole
 * list; for others, each subscription starts one load per name and collects the results in a
 * shared Gather until the last load completes or one fails.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/framework/assets/ResourceLoaderInterfaces.h"

namespace QV::AssetBundle::detail {

// Several names through any loader: the optimized form when the loader has one, else every
// name at once, gathered by position; the first error ends the whole.
template <class T>
Engine::Observable<std::vector<ResourceHandle<T>>> LoadMany(const std::shared_ptr<IResourceLoader<T>>& src,
                                                            const std::vector<std::string>& names) {
    using Handles = std::vector<ResourceHandle<T>>;
    // The cast has to be dynamic because the optimized interface inherits IResourceLoader
    // virtually.
    if (auto optimized = std::dynamic_pointer_cast<IOptimizedResourceLoader<T>>(src)) return optimized->LoadAsync(names);
    return Engine::Observable<Handles>([src, names](Engine::Observer<Handles> o) {
        struct Gather {
            Handles items;
            // Marks completion, not arrival of a value: a load that completes without emitting
            // still counts and leaves a null handle at its position.
            std::vector<bool> got;
            std::size_t left;
            bool ended = false;
            Engine::CompositeDisposable subs;
        };
        auto g = std::make_shared<Gather>();
        g->items.resize(names.size());
        g->got.assign(names.size(), false);
        // Set to the full count before the first Subscribe, since a load may complete inside that
        // call. With three names, an immediate first completion lowers it to 2 and does not end
        // the gathering early.
        g->left = names.size();
        // Without names no completion would ever bring the count to zero, so the empty array is
        // emitted here.
        if (names.empty()) {
            o.onNext(g->items);
            o.onCompleted();
            return Engine::Disposable::Empty();
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            g->subs.Add(src->LoadAsync(names[i]).Subscribe(Engine::Observer<ResourceHandle<T>>{
                [g, i](const ResourceHandle<T>& h) {
                    if (g->ended) return;
                    g->items[i] = h;
                },
                [o, g](Engine::Error e) {
                    if (g->ended) return;
                    // From here on the answers of the other loads are ignored.
                    g->ended = true;
                    o.onError(e);
                },
                [o, g, i] {
                    if (g->ended || g->got[i]) return;
                    g->got[i] = true;
                    if (--g->left == 0) {
                        g->ended = true;
                        o.onNext(g->items);
                        o.onCompleted();
                    }
                }}));
        }
        return Engine::Disposable([g] { g->subs.Dispose(); });
    });
}

}  // namespace QV::AssetBundle::detail
