#pragma once
#include <string>

namespace Tarn {

// Names of the sound effects; each is also the name of its clip.
struct SEName {
    static inline const std::string CollectBill = "bill";
    static inline const std::string CollectGold = "gold";
    static inline const std::string Build = "build";
    static inline const std::string Pay = "pay";
    static inline const std::string Click = "click";
    static inline const std::string Levelup = "Lvup";
    static inline const std::string CarStart = "StartEngine";
    static inline const std::string Helicopter = "heri";
};

}  // namespace Tarn
