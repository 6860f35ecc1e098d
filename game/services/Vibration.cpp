/*
 * Turns a vibration strength into a platform number and passes it to the haptics engine or, on
 * iOS, to the debug log. The player's switch is checked in Vibrate, before either path is taken.
 */
#include "tarn/game/services/Vibration.h"

#include "tarn/engine/audio/Haptics.h"
#include "tarn/engine/core/Log.h"
#include "tarn/game/services/PlayerSettings.h"

namespace Tarn {

namespace {
#if defined(__APPLE__) && defined(TARGET_OS_IOS) && TARGET_OS_IOS
constexpr bool kIsIOS = true;
#else
constexpr bool kIsIOS = false;
#endif
}  // namespace

void Vibration::Vibrate(VibrationType vibrationType) {
    if (!PlayerSettings::IsOn(PlayerSettings::Switch::Vibration)) return;
    // An ordinary `if` on a constant: both paths are compiled on every platform, so both must keep
    // building.
    if (kIsIOS) VibrateIOS(vibrationType);
    else VibrateAndroid(vibrationType);
}

int Vibration::GetVibrationValue(VibrationType type, bool isAndroid) {
    switch (type) {
        case VibrationType::Short: return isAndroid ? 10 : 1519;
        // The iOS numbers are not durations: Long's 1350 is below Short's 1519, so they cannot be
        // compared or scaled.
        case VibrationType::Middle: return isAndroid ? 50 : 1102;
        case VibrationType::Long: return isAndroid ? 250 : 1350;
    }
    return 0;
}

void Vibration::VibrateAndroid(VibrationType type) { Engine::Haptics::Vibrate(GetVibrationValue(type, true)); }

void Vibration::VibrateIOS(VibrationType type) {
    // The engine has no system-sound player on this platform yet; say what would have played.
    Engine::Log::DebugF("Vibrate: system sound {}", GetVibrationValue(type, false));
}

}  // namespace Tarn
