/*
 * Keeps the gimmick kinds in one map keyed by type, which additions, removals and look-ups all
 * reach through Table().
 */
#include "tarn/game/data/GimmickKind.h"

#include <map>

namespace Tarn {

namespace {
std::map<std::int32_t, GimmickKind>& Table() {
    static std::map<std::int32_t, GimmickKind> table;
    // The built-in kinds come in on the first look-up; their own Add calls land here meanwhile.
    static bool started = false;
    if (!started) {
        // Set before the call: the built-in Add calls come back into Table() and would otherwise
        // recurse without end.
        started = true;
        detail::AddBuiltInGimmickKinds();
    }
    return table;
}
}  // namespace

void GimmickKinds::Add(GimmickKind kind) {
    auto& table = Table();
    const std::int32_t type = kind.type;
    table.insert_or_assign(type, std::move(kind));
}

void GimmickKinds::Remove(std::int32_t type) { Table().erase(type); }

const GimmickKind* GimmickKinds::Find(std::int32_t type) {
    auto& table = Table();
    auto it = table.find(type);
    // The pointer survives adding other kinds, since map nodes do not move, but not the removal of
    // this type.
    return it == table.end() ? nullptr : &it->second;
}

const GimmickKind& GimmickKinds::Of(std::int32_t type) {
    static const GimmickKind none;
    const GimmickKind* kind = Find(type);
    return kind ? *kind : none;
}

std::vector<const GimmickKind*> GimmickKinds::All() {
    std::vector<const GimmickKind*> out;
    for (const auto& [type, kind] : Table()) out.push_back(&kind);
    return out;
}

void GimmickKinds::RegisterComponents() {
    // All() returns a separate list, so a callback that adds a kind does not disturb this loop.
    for (const GimmickKind* kind : All())
        if (kind->registerComponents) kind->registerComponents();
}

}  // namespace Tarn
