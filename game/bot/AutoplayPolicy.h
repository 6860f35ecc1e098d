#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace Tarn {

// What the autoplay bot spends its bills on besides the goal, and in which order. Every order a
// player might sensibly choose builds the first money installation first (the goal cannot open
// without it) and pays the gold mine's energy only while the goal still wants gold.
enum class AutoplayPolicy : int {
    // Builds and upgrades every installation as soon as it opens: the money installations, then
    // the gold mine, its energy, then the running machine and the mine's later levels.
    BuyAll = 0,
    // Builds only what the goal cannot do without: the first money installation, and the gold mine
    // when the goal wants gold.
    BuyNone = 1,
    // Buys everything, the running machine before the gold mine.
    MachineFirst = 2,
    // Buys everything, every new installation before any upgrade of one already built.
    BuildsFirst = 3,
    // Buys everything, in an order drawn from the seed afresh on each stage.
    Random = 4,
};

// The policies that buy everything (the balance holds for each of them).
std::vector<AutoplayPolicy> BuyingAutoplayPolicies();

// "all", "none", "machine", "builds" or "random"; false for anything else.
bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out);
const char* AutoplayPolicyName(AutoplayPolicy policy);

// Where a purchase comes in the policy's order (lower first) and whether it comes before the gold
// mine's energy. `type`, `id` and `level` are the gimmick's before the purchase; `stage` and
// `seed` draw the random order.
struct AutoplayRank {
    int rank = 0;
    bool beforeEnergy = false;
};
AutoplayRank RankPurchase(AutoplayPolicy policy, std::int32_t type, std::int32_t id, std::int32_t level,
                          std::int32_t stage, std::uint64_t seed);

}  // namespace Tarn
