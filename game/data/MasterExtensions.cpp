/*
 * Answers stage and gimmick look-ups by scanning the rows in table order, so the order decides
 * which duplicate wins and which row serves as the fallback. The returned pointers point into the
 * table's own vector and hold only while its rows are not added to, removed or moved.
 */
#include <algorithm>

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/GimmickMasterExtension.h"
#include "tarn/game/data/StageMasterExtension.h"

namespace Tarn {

const StageMaster::Param* StageMasterExtension::GetParam(const StageMaster& self, std::int32_t id) {
    for (const auto& row : self.param) {
        if (row.id == id) return &row;
    }
    if (self.param.empty()) {
        Engine::Log::ErrorF("StageMaster has no rows: no stage {} and no fallback", id);
        return nullptr;
    }
    // With rows 1, 2 and 3, asking for stage 7 gives row 3.
    return &self.param.back();
}

std::vector<const GimmickMaster::Param*> GimmickMasterExtension::GetInitializeParams(const GimmickMaster& self) {
    std::vector<const GimmickMaster::Param*> out;
    for (const auto& row : self.param) {
        bool seen = std::any_of(out.begin(), out.end(),
                                [&](const GimmickMaster::Param* p) { return p->type == row.type && p->id == row.id; });
        if (!seen) out.push_back(&row);
    }
    return out;
}

const GimmickMaster::Param* GimmickMasterExtension::GetParam(const GimmickMaster& self, std::int32_t type,
                                                             std::int32_t id, std::int32_t level) {
    const GimmickMaster::Param* lastOfType = nullptr;
    for (const auto& row : self.param) {
        if (row.type != type) continue;
        if (row.id == id && row.level == level) return &row;
        // Overwritten by each row of the type, so it ends on the last one. If a type's rows are
        // levels 0, 1 and 2 of id 1, asking for level 5 returns level 2.
        lastOfType = &row;
    }
    if (!lastOfType) Engine::Log::ErrorF("GimmickMaster has no row of gimmick type {}", type);
    return lastOfType;
}

std::int32_t GimmickMasterExtension::GetMaxLevel(const GimmickMaster& self, std::int32_t type, std::int32_t id) {
    bool found = false;
    std::int32_t best = 0;
    for (const auto& row : self.param) {
        if (row.type != type || row.id != id) continue;
        // The first match replaces the starting 0 instead of competing with it; levels 1, 3, 2
        // then give 3.
        best = found ? std::max(best, row.level) : row.level;
        found = true;
    }
    if (!found) Engine::Log::ErrorF("GimmickMaster has no row of gimmick type {} id {}", type, id);
    return best;
}

}  // namespace Tarn
