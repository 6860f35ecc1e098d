/*
 * Keeps each switch as "1" or "0" under its own preference key. Set saves the new value before the
 * live sound manager reads the switches again.
 */
#include "tarn/game/services/PlayerSettings.h"

#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

std::string PlayerSettings::KeyOf(Switch s) {
    switch (s) {
        case Switch::SoundEffects: return "Tarn.Settings.SoundEffects";
        case Switch::Music: return "Tarn.Settings.Music";
        case Switch::Vibration: return "Tarn.Settings.Vibration";
    }
    return "Tarn.Settings.Unknown";
}

// A key never written reads as "1", and stored text other than "0" also counts as on.
bool PlayerSettings::IsOn(Switch s) { return Engine::PlayerPrefs::GetString(KeyOf(s), "1") != "0"; }

void PlayerSettings::Set(Switch s, bool on) {
    Engine::PlayerPrefs::SetString(KeyOf(s), on ? "1" : "0");
    Engine::PlayerPrefs::Save();
    if (SoundManager* sound = SoundManager::Instance()) sound->ApplySettings();
}

}  // namespace Tarn
