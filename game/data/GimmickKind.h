#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Tarn {

// What the game needs to know of one kind of stage installation, beside its controller: every
// place that treats kinds differently asks this record instead of switching on the type.
// docs/adding-a-gimmick.md walks through adding one.
struct GimmickKind {
    std::int32_t type = 0;              // its GimmickType value, as stored in the tables
    std::string name;                   // its name in content (stage layouts' footprints) and logs ("Money")
    std::string label;                  // what messages call one ("money installation")
    std::string buildHeading = "BUILD"; // the buy list's heading before the first level
    // The stage's goal: made from the stage row (never from the gimmick table), is never locked,
    // never levels up by itself, and its level-up ends the stage.
    bool isGoal = false;
    // The item its output pile fills with (0: none); the autoplay bot fetches it from there.
    std::int32_t pileItem = 0;
    // From level 1 on it wants bills at an energy point as well (the gold mine's helicopter).
    bool hasEnergyImport = false;
    // Its speed bonus goes to the stage's first gimmick that adds bonuses up.
    bool givesSpeedOffset = false;
    bool addsUpSpeedOffsets = false;
    // Registers its controller (and any components only it uses) with the content registry.
    std::function<void()> registerComponents;
};

// The one list of gimmick kinds. The game's own kinds are in it from the first look-up on
// (game/gimmicks/GimmickKinds.cpp); more are added with Add.
class GimmickKinds {
public:
    // Adds a kind, or replaces the one of the same type.
    static void Add(GimmickKind kind);
    // Takes a kind out again (tests that add their own).
    static void Remove(std::int32_t type);
    // Null when no kind has that type.
    static const GimmickKind* Find(std::int32_t type);
    // The kind, or a plain one (no traits) for an unknown type.
    static const GimmickKind& Of(std::int32_t type);
    template <class E>
        requires std::is_enum_v<E>
    static const GimmickKind& Of(E type) {
        return Of(static_cast<std::int32_t>(type));
    }
    // In type order.
    static std::vector<const GimmickKind*> All();
    // Every kind's registerComponents.
    static void RegisterComponents();
};

namespace detail {
// The game's own kinds (defined beside their controllers, in game/gimmicks/GimmickKinds.cpp).
void AddBuiltInGimmickKinds();
}  // namespace detail

}  // namespace Tarn
