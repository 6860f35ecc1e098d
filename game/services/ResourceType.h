#pragma once
#include <fmt/format.h>

#include <string>

namespace Tarn {

enum class ResourceType : int {
    None = 0,
    Worker = 1,
    WorkerBase = 2,
    Crystal = 3,
    World = 4,
};

// The address of a resource of the given type and number; the empty string for None or an
// unknown type.
inline std::string FormatResourceAddress(ResourceType type, int number) {
    switch (type) {
        case ResourceType::Worker: return fmt::format("Templates/Workers/Worker{:02d}", number);
        case ResourceType::WorkerBase: return fmt::format("Templates/WorkerBases/WorkerBase{:02d}", number);
        case ResourceType::Crystal: return fmt::format("Templates/Crystals/Crystal{:03d}", number);
        case ResourceType::World: return fmt::format("Templates/Worlds/World{:03d}", number);
        default: return {};
    }
}

}  // namespace Tarn
