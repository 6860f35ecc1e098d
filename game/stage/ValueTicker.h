#pragma once

namespace Tarn {

// Moves a shown number toward the number it stands for a little every frame, so that a change
// reads as movement instead of a jump: a share of the gap closes each second (the same share at
// any frame rate), and a least speed makes it arrive instead of creeping for ever.
struct ValueTicker {
    // The shown value after `seconds` more. `rate`: how much of the gap closes per second
    // (1 − e^−rate); `minSpeed`: units per second it moves at least, until it lands on `target`.
    static float Step(float shown, float target, float seconds, float rate = 6.f, float minSpeed = 0.05f);
};

}  // namespace Tarn
