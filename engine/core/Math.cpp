#include "tarn/engine/core/Math.h"

namespace Engine {

Vector3 EulerAngles(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // For q = qy * qx * qz the rotated axes give pitch from the forward vector's height.
    Vector3 f = q * Axis::Forward;
    Vector3 u = q * Axis::Up;
    Vector3 r = q * Axis::Right;
    float pitch = std::asin(Mathf::Clamp(-f.y, -1.f, 1.f));
    float yaw, roll;
    if (std::fabs(f.y) < 0.9999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: fold roll into yaw.
        yaw = std::atan2(-r.z, r.x);
        roll = 0.f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        if (deg >= 360.f - 1e-4f) deg = 0.f;
        return deg;
    };
    return {wrap(pitch * Mathf::Rad2Deg), wrap(yaw * Mathf::Rad2Deg), wrap(roll * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    if (glm::dot(forwardIn, forwardIn) < 1e-12f) return Quaternion(1, 0, 0, 0);
    Vector3 f = glm::normalize(forwardIn);
    Vector3 up = upIn;
    if (std::fabs(glm::dot(glm::normalize(up), f)) > 0.9999f) up = std::fabs(f.y) < 0.9f ? Axis::Up : Axis::Forward;
    Vector3 r = glm::normalize(glm::cross(up, f));
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: where +X, +Y, +Z go
    return glm::normalize(glm::quat_cast(m));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 1e-5f) return to;
    float t = std::min(1.f, maxDegrees / angle);
    return glm::slerp(from, to, t);
}

}  // namespace Engine
