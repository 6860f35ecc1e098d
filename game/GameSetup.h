#pragma once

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

}  // namespace Tarn
