#include "tarn/game/bot/AutoplayPolicy.h"

#include <array>

#include "tarn/game/data/GimmickKind.h"

namespace Tarn {

namespace {

// Kinds as the routes see them, from what each kind is (GimmickKind), not from its number.
constexpr std::int32_t kBill = 1, kGold = 2;
bool IsMoney(std::int32_t type) { return GimmickKinds::Of(type).pileItem == kBill; }
bool IsGoldMine(std::int32_t type) { return GimmickKinds::Of(type).pileItem == kGold; }
bool IsSpeedUp(std::int32_t type) { return GimmickKinds::Of(type).givesSpeedOffset; }
std::int32_t GoldMineType() {
    for (const GimmickKind* kind : GimmickKinds::All())
        if (kind->pileItem == kGold) return kind->type;
    return 0;
}

struct Named {
    AutoplayPolicy policy;
    const char* name;
};
constexpr std::array<Named, 5> kNames{{{AutoplayPolicy::BuyAll, "all"},
                                       {AutoplayPolicy::BuyNone, "none"},
                                       {AutoplayPolicy::MachineFirst, "machine"},
                                       {AutoplayPolicy::BuildsFirst, "builds"},
                                       {AutoplayPolicy::Random, "random"}}};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

}  // namespace

std::vector<AutoplayPolicy> BuyingAutoplayPolicies() {
    return {AutoplayPolicy::BuyAll, AutoplayPolicy::MachineFirst, AutoplayPolicy::BuildsFirst, AutoplayPolicy::Random};
}

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out) {
    for (const Named& n : kNames)
        if (text == n.name) {
            out = n.policy;
            return true;
        }
    return false;
}

const char* AutoplayPolicyName(AutoplayPolicy policy) {
    for (const Named& n : kNames)
        if (n.policy == policy) return n.name;
    return "all";
}

AutoplayRank RankPurchase(AutoplayPolicy policy, std::int32_t type, std::int32_t id, std::int32_t level,
                          std::int32_t stage, std::uint64_t seed) {
    const bool firstMoney = IsMoney(type) && id == 1 && level == 0;
    if (firstMoney) return {0, true};
    switch (policy) {
        case AutoplayPolicy::MachineFirst:
            if (IsMoney(type)) return {id == 1 ? 0 : 1, true};
            if (IsSpeedUp(type)) return {2, true};
            if (IsGoldMine(type) && level == 0) return {3, true};
            return {4, false};
        case AutoplayPolicy::BuildsFirst:
            if (level == 0) {
                if (IsMoney(type)) return {id == 1 ? 0 : 1, true};
                if (IsGoldMine(type)) return {2, true};
                return {3, false};
            }
            return {4, false};
        case AutoplayPolicy::Random: {
            // One order per stage, drawn from the seed among sensible ones: first what brings bills
            // (the money installations and their levels, in any order), then the new installations
            // (the gold mine and the running machine, either first), then the levels that only
            // speed them up, in any order; the energy follows the mine's build, as a player who
            // has just built it feeds it.
            const std::uint64_t drawn = Mix(seed, static_cast<std::uint64_t>(stage));
            auto place = [&](std::int32_t t, std::int32_t i, std::int32_t l) {
                const int tier = IsMoney(t) ? 0 : (l == 0 ? 1 : 2);
                return 1 + 64 * tier + static_cast<int>(Mix(Mix(Mix(drawn, t), i), l) % 64);
            };
            const int rank = place(type, id, level);
            return {rank, rank <= place(GoldMineType(), 1, 0)};
        }
        case AutoplayPolicy::BuyAll:
        case AutoplayPolicy::BuyNone:
            break;
    }
    // What pays off first: the money installations (every later bill comes from them), then the
    // gold mine, whose gold takes the longest to come, then what only speeds the others up.
    if (IsMoney(type)) return {id == 1 ? 0 : 1, true};
    if (IsGoldMine(type) && level == 0) return {2, true};
    return {3, false};
}

}  // namespace Tarn
