#include "tarn/game/bot/AutoplayPolicy.h"

namespace Tarn {

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out) {
    if (text == "all") {
        out = AutoplayPolicy::BuyAll;
        return true;
    }
    if (text == "none") {
        out = AutoplayPolicy::BuyNone;
        return true;
    }
    return false;
}

const char* AutoplayPolicyName(AutoplayPolicy policy) {
    return policy == AutoplayPolicy::BuyNone ? "none" : "all";
}

}  // namespace Tarn
