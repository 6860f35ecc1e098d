#pragma once
#include <string>

namespace Engine {
class Runtime;
}

namespace Tarn {

// Registers every component type of the engine modules and of the game with the content registry.
void RegisterGameComponents();

// The scene loader stops music and effects on every scene change while a sound manager exists.
void InstallSceneChangeSoundStop();

// Makes a runtime ready to run the game: content, registrations and the start-up hooks.
void InstallGame(Engine::Runtime& runtime);

// Loads the configuration and the master tables that every scene reads; false with the first
// error (as logged) when one of them cannot be used. Run before the first scene, a mistake in
// the content then ends the start-up with one message instead of a game that cannot be played.
bool CheckGameContent(std::string& error);

}  // namespace Tarn
