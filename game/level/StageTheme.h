#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/core/Math.h"

namespace Tarn {

// The shape of the trees a theme plants.
enum class SceneryTreeKind : std::int32_t { Round = 0, Pine = 1, Cactus = 2 };

// How many of each prop a theme scatters around the plot.
struct SceneryCounts {
    std::int32_t trees = 16;
    std::int32_t bushes = 8;
    std::int32_t rocks = 6;
    std::int32_t flowers = 12;

    template <class V>
    void VisitFields(V& v) {
        v("trees", trees);
        v("bushes", bushes);
        v("rocks", rocks);
        v("flowers", flowers);
    }
};

// A ground the plot can be made of (sand, snow, ...): the colours of the plot and its border.
struct SceneryGround {
    std::string name;
    Engine::Color plot{0.949f, 0.839f, 0.635f};
    Engine::Color rim{0.788f, 0.604f, 0.392f};

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("plot", plot);
        v("rim", rim);
    }
};

// The look of one stage's island: colours of the ground, its edge and the water around it, and
// the props that grow on it. The defaults are the meadow of the first stage.
struct StageTheme {
    std::string name = "Meadow";
    Engine::Color plot{0.949f, 0.839f, 0.635f};     // where the installations stand
    Engine::Color rim{0.788f, 0.604f, 0.392f};      // the plot's border
    std::string ground;                             // a ground of StageThemes' grounds (empty: plot and rim above)
    Engine::Color grass{0.56f, 0.82f, 0.44f};       // the island around the plot
    Engine::Color cliff{0.60f, 0.42f, 0.29f};       // the island's sides
    Engine::Color shore{0.95f, 0.88f, 0.66f};       // the beach at the water line
    Engine::Color water{0.35f, 0.72f, 0.88f};       // to the horizon
    Engine::Color road{0.86f, 0.74f, 0.55f};        // the vehicle's way off the island
    Engine::Color trunk{0.54f, 0.35f, 0.24f};
    std::vector<Engine::Color> leaves{{0.37f, 0.75f, 0.35f}, {0.50f, 0.83f, 0.42f}};
    Engine::Color rock{0.66f, 0.66f, 0.70f};
    Engine::Color fence{0.78f, 0.57f, 0.35f};
    std::vector<Engine::Color> flowerColors{{1.f, 0.48f, 0.66f}, {1.f, 0.84f, 0.29f}};
    std::string tree = "round";  // "round", "pine" or "cactus"
    SceneryCounts counts;
    bool fenced = true;

    // The tree shape named by `tree` (an unknown name gives round trees).
    SceneryTreeKind TreeKind() const;

    template <class V>
    void VisitFields(V& v) {
        v("name", name);
        v("plot", plot);
        v("rim", rim);
        v("ground", ground);
        v("grass", grass);
        v("cliff", cliff);
        v("shore", shore);
        v("water", water);
        v("road", road);
        v("trunk", trunk);
        v("leaves", leaves);
        v("rock", rock);
        v("fenceColor", fence);
        v("flowerColors", flowerColors);
        v("tree", tree);
        v("counts", counts);
        v("fence", fenced);
    }
};

// The island themes ("StageThemes" in the built-in resources folder). Stage N takes theme
// (N - 1) modulo their number, so neighbouring stages look different and a long run cycles.
class StageThemes {
public:
    static constexpr const char* ConfigName = "StageThemes";
    static constexpr const char* FileName = "Resources/StageThemes.json";

    // The cached asset, or the one loaded now; a missing or bad asset is logged and gives the meadow.
    static StageThemes* Instance();
    static void SetInstance(std::shared_ptr<StageThemes> themes);

    // The theme of a stage (numbers below 1 count as stage 1).
    const StageTheme& ForStage(std::int32_t stageId) const;
    // The ground of that name, or null.
    const SceneryGround* Ground(const std::string& name) const;
    // The theme of a stage with its plot in the colours of `groundName` (empty: the theme's own
    // ground; an unknown name keeps the theme's colours).
    StageTheme ForStageOnGround(std::int32_t stageId, const std::string& groundName) const;

    std::vector<StageTheme> themes;
    std::vector<SceneryGround> grounds;

    template <class V>
    void VisitFields(V& v) {
        v("themes", themes);
        v("grounds", grounds);
    }
};

}  // namespace Tarn
