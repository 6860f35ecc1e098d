#pragma once
#include <string>

namespace Tarn {

// The player's own switches (sound effects, music, vibration), kept in the preference store so
// they survive a restart. Every switch is on until the player turns it off.
class PlayerSettings {
public:
    enum class Switch { SoundEffects = 0, Music = 1, Vibration = 2 };

    static bool IsOn(Switch s);
    // Stores the switch at once and applies it to the sound.
    static void Set(Switch s, bool on);
    static std::string KeyOf(Switch s);
};

}  // namespace Tarn
