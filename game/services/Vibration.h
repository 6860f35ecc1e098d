#pragma once
#include "tarn/game/services/VibrationType.h"

namespace Tarn {

// Haptic feedback in three strengths. Phones vibrate for a number of milliseconds (Android) or
// play a system sound (iOS); this desktop build takes the millisecond path, which logs and
// rumbles a connected game controller.
class Vibration {
public:
    static void Vibrate(VibrationType vibrationType);

    // Milliseconds on Android, the system sound id on iOS; 0 for a value outside the enumeration.
    static int GetVibrationValue(VibrationType type, bool isAndroid);

private:
    static void VibrateAndroid(VibrationType type);
    static void VibrateIOS(VibrationType type);
};

}  // namespace Tarn
