#include "tarn/game/stage/CameraFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/framework/core/InputManager.h"
#include "tarn/game/stage/SwipeManager.h"

namespace Tarn {

namespace {

// Along one screen axis: the camera offset `shift` and the distance `d` such that every point
// (`along` the axis, `depth` in front of the area's middle) lies between lo and hi times its
// depth. Returns the smallest such distance and the middle of the shifts that allow it.
struct AxisFit {
    float distance;
    float shift;
};

struct Span {
    float a = -std::numeric_limits<float>::infinity();  // max of along − hi × depth
    float b = std::numeric_limits<float>::infinity();   // min of along − lo × depth
};

void Take(Span& s, float along, float depth, float lo, float hi, float margin) {
    s.a = std::max(s.a, along + margin - hi * depth);
    s.b = std::min(s.b, along - margin - lo * depth);
}

float ShiftAt(const Span& s, float lo, float hi, float d) { return 0.5f * ((s.a - hi * d) + (s.b - lo * d)); }

}  // namespace

CameraFraming::Pose CameraFraming::Fit(const std::vector<Engine::Vector3>& points, const Engine::Quaternion& view,
                                       float fieldOfView, float width, float height, const ScreenInsets& reserved,
                                       float margin, float minDistance) {
    const Engine::Vector3 fwd = view * Engine::Axis::Forward;
    const Engine::Vector3 right = view * Engine::Axis::Right;
    const Engine::Vector3 up = view * Engine::Axis::Up;
    Engine::Vector3 centre{0, 0, 0};
    if (points.empty()) return {centre - fwd * minDistance, centre};
    for (const auto& p : points) centre += p;
    centre /= static_cast<float>(points.size());

    width = std::max(width, 1.f);
    height = std::max(height, 1.f);
    const float tanY = std::tan(Engine::Mathf::Deg2Rad * fieldOfView * 0.5f);
    const float tanX = tanY * width / height;
    // The free part of the screen in normalised device units (−1 … 1), never less than a tenth.
    auto range = [](float lowPixels, float highPixels, float size, float& lo, float& hi) {
        lo = -1.f + 2.f * std::max(lowPixels, 0.f) / size;
        hi = 1.f - 2.f * std::max(highPixels, 0.f) / size;
        if (hi - lo < 0.1f) {
            float mid = 0.5f * (lo + hi);
            lo = mid - 0.05f;
            hi = mid + 0.05f;
        }
    };
    float nl, nr, nb, nt;
    range(reserved.left, reserved.right, width, nl, nr);
    range(reserved.bottom, reserved.top, height, nb, nt);
    const float xlo = nl * tanX, xhi = nr * tanX, ylo = nb * tanY, yhi = nt * tanY;

    Span sx, sy;
    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& p : points) {
        Engine::Vector3 q = p - centre;
        float x = glm::dot(q, right), y = glm::dot(q, up), z = glm::dot(q, fwd);
        Take(sx, x, z, xlo, xhi, margin);
        Take(sy, y, z, ylo, yhi, margin);
        nearest = std::min(nearest, z);
    }
    float d = std::max({(sx.a - sx.b) / (xhi - xlo), (sy.a - sy.b) / (yhi - ylo), minDistance, 1.f - nearest});
    const float shiftX = ShiftAt(sx, xlo, xhi, d);
    const float shiftY = ShiftAt(sy, ylo, yhi, d);
    Engine::Vector3 look = centre + right * shiftX + up * shiftY;
    return {look - fwd * d, look};
}

CameraFraming::Pose CameraFraming::Follow(const Engine::Vector3& feet, float height, float share,
                                          const Engine::Quaternion& view, float fieldOfView, float width,
                                          float heightPixels, const ScreenInsets& reserved) {
    const Engine::Vector3 fwd = view * Engine::Axis::Forward;
    const Engine::Vector3 right = view * Engine::Axis::Right;
    const Engine::Vector3 up = view * Engine::Axis::Up;
    width = std::max(width, 1.f);
    heightPixels = std::max(heightPixels, 1.f);
    const float tanY = std::tan(Engine::Mathf::Deg2Rad * fieldOfView * 0.5f);
    const float tanX = tanY * width / heightPixels;
    const Engine::Vector3 middle = feet + Engine::Vector3(0, height * 0.5f, 0);
    // An upright segment seen from above spans its height times the cosine of the view's pitch
    // across the screen's up direction; at distance d the screen's height spans 2 d tanY.
    const float across = height * std::max(0.2f, glm::length(glm::cross(Engine::Vector3(0, 1, 0), fwd)));
    const float d = across / (2.f * std::max(share, 0.01f) * tanY);
    // The middle of the free part of the screen, in normalised device units.
    const float xc = (std::max(reserved.left, 0.f) - std::max(reserved.right, 0.f)) / width;
    const float yc = (std::max(reserved.bottom, 0.f) - std::max(reserved.top, 0.f)) / heightPixels;
    const Engine::Vector3 position = middle - fwd * d - right * (xc * tanX * d) - up * (yc * tanY * d);
    return {position, position + fwd * d};
}

void CameraFraming::StartIntro(std::vector<Engine::Vector3> points, float seconds, ScreenInsets extra) {
    introArea = std::move(points);
    introExtra = extra;
    introLeft = seconds;
    if (auto* vcam = GetComponent<Engine::VirtualCamera>()) vcam->PreviousStateIsValid(false);
}

CameraFraming::Pose CameraFraming::CurrentPose() const {
    auto* vcam = GetComponent<Engine::VirtualCamera>();
    Engine::Transform* target = vcam ? vcam->follow() : nullptr;
    float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    if (const Engine::Camera* cam = camera.Get()) {
        w = static_cast<float>(cam->pixelWidth());
        h = static_cast<float>(cam->pixelHeight());
    }
    float fov = vcam ? vcam->fieldOfView() : 45.f;
    ScreenInsets reserved = insets ? insets() : ScreenInsets{};
    const Engine::Quaternion view = Engine::Euler(viewAngles);
    if (IsFollowing() && target)
        return Follow(target->position(), targetHeight, w > h ? landscapeShare : portraitShare, view, fov, w, h, reserved);

    std::vector<Engine::Vector3> points = IsIntro() ? introArea : areaProvider ? areaProvider() : area;
    if (IsIntro()) {
        reserved.top += introExtra.top;
        reserved.bottom += introExtra.bottom;
        reserved.left += introExtra.left;
        reserved.right += introExtra.right;
    }
    if (target) {
        // The whole character and the companion walking behind it, not only its feet.
        for (const Engine::Vector3& around : {Engine::Vector3(0, 2, 0), Engine::Vector3(-1, 0, -1.6f), Engine::Vector3(1, 0, -1.6f)})
            points.push_back(target->position() + around);
    }
    return Fit(points, view, fov, w, h, reserved, margin, minDistance);
}

void CameraFraming::LateUpdate() {
    if (introLeft > 0 && !introHeld) {
        introLeft -= Engine::Time::deltaTime();
        // The player wants to play: the look round ends at the first touch or steering key.
        const SwipeManager* swipe = SwipeManager::Instance();
        if (QV::InputManager::IsMoreThanSingleTap() || (swipe && swipe->KeyStick() != Engine::Vector2(0, 0))) introLeft = 0;
    }
    auto* vcam = GetComponent<Engine::VirtualCamera>();
    if (!vcam) return;
    Engine::Transform* follow = vcam->follow();
    if (!follow) return;
    Pose pose = CurrentPose();
    vcam->SetFollowOffsetSpace(Engine::FollowOffsetSpace::World);
    vcam->SetFollowOffset(pose.position - follow->position());
    if (Engine::Transform* look = vcam->lookAt()) vcam->SetLookAtOffset(pose.lookAt - look->position());
}

}  // namespace Tarn
