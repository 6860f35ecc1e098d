/*
 * Computes the local slot positions of a pile in three shapes: a block of columns, a triangular
 * heap and repeated groups of five. Each Create returns a fresh list spaced by the configured item
 * size, and a count of zero or less gives an empty one. Resize calls Create to extend an existing
 * list upwards.
 */
#include "tarn/game/stage/ItemStockPositionGenerator.h"

#include <algorithm>
#include <array>

#include "tarn/engine/core/Log.h"
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"

namespace Tarn {

using Engine::Vector3;

Vector3 ItemStockPositionGenerator::ItemSize() {
    const GameConfig* config = GameConfig::Instance();
    if (!config) {
        Engine::Log::Error("ItemStockPositionGenerator: no game configuration; items are stacked without spacing");
        return {0, 0, 0};
    }
    return config->Item().ItemSize();
}

std::vector<Vector3> ItemStockPositionGenerator::Resize(const std::vector<Vector3>& positions) {
    const Vector3 s = ItemSize();
    // With no positions yet the copy starts at the layout's own height.
    float top = -s.y;
    if (!positions.empty()) {
        top = positions.front().y;
        for (const Vector3& p : positions) top = std::max(top, p.y);
    }
    std::vector<Vector3> out = positions;
    for (Vector3 p : Create()) {
        // With items 0.2 high and a highest slot at 1.8, the copy's floor lands at 2.0; with no
        // positions it lands at 0.
        p.y += top + s.y;
        out.push_back(p);
    }
    return out;
}

std::vector<Vector3> ItemStockPositionGeneratorGridYXZ::Create() {
    if (isUseDebugParam) {
        const DebugConfig* debug = DebugConfig::Instance();
        if (debug && debug->IsOn()) {
            XCount_ = debug->CompanionItemStockX();
            YCount_ = debug->CompanionItemStockY();
            ZCount_ = debug->CompanionItemStockZ();
        }
    }
    const Vector3 s = ItemSize();
    const float sx = isXPositive ? 1.f : -1.f;
    const float sz = isZPositive ? 1.f : -1.f;
    std::vector<Vector3> out;
    // Checked before the product below, where a negative count would turn into a huge size.
    if (XCount_ <= 0 || YCount_ <= 0 || ZCount_ <= 0) return out;
    out.resize(static_cast<std::size_t>(XCount_) * YCount_ * ZCount_);
    for (int iz = 0; iz < ZCount_; ++iz)
        for (int ix = 0; ix < XCount_; ++ix)
            for (int iy = 0; iy < YCount_; ++iy) {
                // Height runs fastest, then x, then z: with counts 1, 10 and 3, iz 2 and iy 3 give
                // slot 23.
                const std::size_t slot = (static_cast<std::size_t>(iz) * XCount_ + ix) * YCount_ + iy;
                // Half the span is taken off to centre the block; three deep with isZPositive
                // false, z runs from +1 item to 0 to -1.
                out[slot] = Vector3(sx * (s.x * ix - s.x * (XCount_ - 1) * 0.5f), s.y * iy,
                                    sz * (s.z * iz - s.z * (ZCount_ - 1) * 0.5f));
            }
    return out;
}

std::vector<Vector3> ItemStockPositionGeneratorMounten::Create() {
    const Vector3 s = ItemSize();
    std::vector<Vector3> out;
    if (yCount <= 0) return out;
    out.reserve(static_cast<std::size_t>(yCount) * (yCount + 1) / 2);
    for (int c = yCount; c >= 1; --c) {
        const float y = s.y * (yCount - c);
        // With yCount 5 the bottom row spans x from -2 to 2 item widths and the next from -1.5 to
        // 1.5.
        for (int k = 0; k < c; ++k) out.emplace_back(s.x * k - s.x * (c - 1) * 0.5f, y, 0.f);
    }
    return out;
}

std::vector<Vector3> ItemStockPositionGeneratorMountenFixed5::Create() {
    static constexpr std::array<Vector3, 5> pattern{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(-1, 0, 0),
                                                    Vector3(0.5f, 1, 0), Vector3(-0.5f, 1, 0)};
    const Vector3 s = ItemSize();
    std::vector<Vector3> out;
    if (max <= 0) return out;
    out.reserve(static_cast<std::size_t>(max));
    for (int i = 0; i < max; ++i) {
        const Vector3& p = pattern[static_cast<std::size_t>(i % 5)];
        // Slot 8 is entry 3 of group 1: half a width along x, at 2 + 1 = 3 item heights.
        out.emplace_back(s.x * p.x, 2.f * s.y * (i / 5) + s.y * p.y, s.z * p.z);
    }
    return out;
}

}  // namespace Tarn
