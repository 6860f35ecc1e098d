#pragma once
#include <cmath>

#include "tarn/engine/core/Math.h"

namespace Tarn {

// One frame of the finger's drag: its direction, which side it points to, and how fast it moves.
class MoveInfo {
public:
    MoveInfo() = default;
    MoveInfo(float degree, float xDirection, float speed) : degree_(degree), xDirection_(xDirection), speed_(speed) {}

    // Direction of the drag in screen degrees (0 = right, 90 = up).
    float Degree() const { return degree_; }
    // -1, 0 or 1: the side of the drag's x component (0 while not moving).
    float XDirection() const { return xDirection_; }
    float Speed() const { return speed_; }
    bool IsMove() const { return speed_ > 0.f; }
    float Radian() const { return degree_ * 0.017453292f; }

    // The drag as a ground-plane step: screen x to world x, screen y to world z, with the speed
    // shaped by raising it to `pow`.
    Engine::Vector3 GetMoveVectorXZ(float pow) const {
        const float s = std::pow(speed_, pow);
        return {std::cos(Radian()) * s, 0.f, std::sin(Radian()) * s};
    }

    bool operator==(const MoveInfo&) const = default;

private:
    float degree_ = 0.f;
    float xDirection_ = 0.f;
    float speed_ = 0.f;
};

}  // namespace Tarn
