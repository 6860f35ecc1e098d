#pragma once
#include <string_view>

namespace Tarn {

// What the autoplay bot spends its bills on besides the goal.
enum class AutoplayPolicy : int {
    // Builds and upgrades every installation as soon as it opens.
    BuyAll = 0,
    // Builds only what the goal cannot do without: the first money installation, and the gold mine
    // when the goal wants gold.
    BuyNone = 1,
};

// "all" or "none"; false for anything else.
bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out);
const char* AutoplayPolicyName(AutoplayPolicy policy);

}  // namespace Tarn
