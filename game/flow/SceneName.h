#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Tarn {

// The game's scenes; a scene's name in the engine is the member's name.
enum class SceneName : int {
    Boot = 0,
    MainGame = 1,
    MainGameUi = 2,
};

inline const char* ToString(SceneName s) {
    switch (s) {
        case SceneName::Boot: return "Boot";
        case SceneName::MainGame: return "MainGame";
        case SceneName::MainGameUi: return "MainGameUi";
    }
    return "";
}

inline std::optional<SceneName> ParseSceneName(std::string_view name) {
    if (name == "Boot") return SceneName::Boot;
    if (name == "MainGame") return SceneName::MainGame;
    if (name == "MainGameUi") return SceneName::MainGameUi;
    return std::nullopt;
}

}  // namespace Tarn
