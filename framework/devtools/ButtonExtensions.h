#pragma once
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/rx/Observable.h"
#include "tarn/engine/ui/Button.h"

namespace QV {

// The button's clicks, where the first click of a burst passes at once and every further click
// within `time` seconds after it is dropped. The window runs on real time rather than game time:
// the developer tools can set the time scale to 0, and a button that then never opened again
// would be stuck.
inline Engine::Observable<Engine::Unit> OnClickAsObservableWithTime(const Engine::UI::Button& button, float time) {
    return Engine::ThrottleFirst(button.OnClickAsObservable(), time, true);
}

}  // namespace QV
