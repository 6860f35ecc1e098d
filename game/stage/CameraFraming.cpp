#include "tarn/game/stage/CameraFraming.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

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

// Within this distance of a point kept clear of the HUD the camera shows it whole; beyond the
// farther one it does not look for it.
constexpr float kClearNear = 4.f, kClearFar = 8.f;

// The rays of a camera pose through screen pixels.
struct Lens {
    Engine::Vector3 origin, fwd, right, up;
    float tanX, tanY, width, height;

    // How far along the level direction `axis` the ray through pixel (px, py) meets the level
    // plane at height `y`; none where the ray runs above the horizon.
    std::optional<float> Along(float px, float py, float y, const Engine::Vector3& axis) const {
        const float nx = 2.f * px / width - 1.f, ny = 2.f * py / height - 1.f;
        const Engine::Vector3 dir = fwd + right * (nx * tanX) + up * (ny * tanY);
        if (!(dir.y < -1e-5f)) return std::nullopt;
        const float t = (y - origin.y) / dir.y;
        if (!(t > 0)) return std::nullopt;
        return glm::dot(origin + dir * t, axis);
    }
    // The screen row a point is drawn at.
    std::optional<float> Row(const Engine::Vector3& p) const {
        const Engine::Vector3 v = p - origin;
        const float z = glm::dot(v, fwd);
        if (!(z > 1e-4f)) return std::nullopt;
        return 0.5f * height * (1.f + glm::dot(v, up) / (z * tanY));
    }
};

// The shift along one level axis that keeps the ground seen between `nearSeen` and `farSeen` on
// the plot's span `lo`–`hi` (or centres it there when the plot is the shorter).
float HoldSpan(float nearSeen, float farSeen, float lo, float hi) {
    const float a = lo - nearSeen, b = hi - farSeen;
    return a <= b ? std::clamp(0.f, a, b) : 0.5f * (a + b);
}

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

CameraFraming::Pose CameraFraming::Hold(const Pose& follow, const Engine::Vector3& feet, float height,
                                        const Engine::Quaternion& view, float fieldOfView, float width,
                                        float heightPixels, const ScreenInsets& reserved, const Engine::Vector2& plotMin,
                                        const Engine::Vector2& plotMax, const std::vector<Upright>& clear, const Engine::Vector2& room) {
    width = std::max(width, 1.f);
    heightPixels = std::max(heightPixels, 1.f);
    const float tanY = std::tan(Engine::Mathf::Deg2Rad * fieldOfView * 0.5f);
    Lens lens{follow.position, view * Engine::Axis::Forward, view * Engine::Axis::Right, view * Engine::Axis::Up,
              tanY * width / heightPixels, tanY, width, heightPixels};
    // The ground's directions across the screen and into it; moving the camera along them moves
    // everything it sees on any level plane by the same amount.
    auto level = [](const Engine::Vector3& v) { return Engine::Vector3(v.x, 0, v.z); };
    Engine::Vector3 across = level(lens.right), into = level(lens.fwd) + level(lens.up);
    if (glm::length(across) < 1e-4f || glm::length(into) < 1e-4f) return follow;
    across = glm::normalize(across);
    into = glm::normalize(into);
    const float left = std::max(reserved.left, 0.f), right = width - std::max(reserved.right, 0.f);
    const float bottom = std::max(reserved.bottom, 0.f), top = heightPixels - std::max(reserved.top, 0.f);
    if (right - left < 1.f || top - bottom < 1.f) return follow;
    const float column = 0.5f * (left + right), row = 0.5f * (bottom + top);

    float inLo = std::numeric_limits<float>::infinity(), inHi = -inLo, acLo = inLo, acHi = -inLo;
    for (int i = 0; i < 4; ++i) {
        const Engine::Vector3 corner{i & 1 ? plotMax.x : plotMin.x, 0.f, i & 2 ? plotMax.y : plotMin.y};
        inLo = std::min(inLo, glm::dot(corner, into)), inHi = std::max(inHi, glm::dot(corner, into));
        acLo = std::min(acLo, glm::dot(corner, across)), acHi = std::max(acHi, glm::dot(corner, across));
    }
    const float infinity = std::numeric_limits<float>::infinity();
    const float heroInto = glm::dot(feet, into), heroAcross = glm::dot(feet, across);
    const float roomX = room.x * (right - left), roomY = room.y * (top - bottom);

    // Into the screen: the near edge of the free part on the plot's near edge at the most, the
    // far edge on the plot's far edge, unless what stands there would then be under the HUD.
    float in = 0;
    if (const std::optional<float> nearSeen = lens.Along(column, bottom, feet.y, into)) {
        const std::optional<float> farSeen = lens.Along(column, top, feet.y, into);
        const float nearLimit = inLo - *nearSeen, farLimit = farSeen ? inHi - *farSeen : infinity;
        in = HoldSpan(*nearSeen, farSeen ? *farSeen : infinity, inLo, inHi);
        // Near what must stay clear of the HUD (the goal he delivers to), the camera goes as much
        // further as it takes to show it whole, easing in over the last few steps toward it.
        float needed = -infinity, nearest = infinity;
        for (const Upright& u : clear) {
            const float at = top - std::max(u.pixelsAbove, 0.f);
            if (at <= bottom) continue;
            if (const std::optional<float> seen = lens.Along(column, at, u.point.y, into))
                needed = std::max(needed, glm::dot(u.point, into) - *seen);
            nearest = std::min(nearest, glm::length(level(u.point - feet)));
        }
        const float weight = std::clamp((kClearFar - nearest) / (kClearFar - kClearNear), 0.f, 1.f);
        if (needed > in) in += weight * (needed - in);
        // The character keeps his room: his feet above the lower limit, his head below the upper.
        float most = infinity, least = -infinity;
        if (const std::optional<float> low = lens.Along(column, bottom + roomY, feet.y, into)) most = heroInto - *low;
        if (const std::optional<float> high = lens.Along(column, top - roomY, feet.y + height, into)) least = heroInto - *high;
        in = least <= most ? std::clamp(in, least, most) : 0.f;
    }

    // Across the screen, measured along the free part's middle row.
    float side = 0;
    const std::optional<float> leftSeen = lens.Along(left, row, feet.y, across);
    const std::optional<float> rightSeen = lens.Along(right, row, feet.y, across);
    if (leftSeen && rightSeen) {
        side = HoldSpan(*leftSeen, *rightSeen, acLo, acHi);
        Lens moved = lens;
        moved.origin += into * in;
        const std::optional<float> heroRow = moved.Row(feet + Engine::Vector3(0, height * 0.5f, 0));
        const float at = heroRow ? std::clamp(*heroRow, bottom, top) : row;
        float most = infinity, least = -infinity;
        if (const std::optional<float> l = lens.Along(left + roomX, at, feet.y + height * 0.5f, across)) most = heroAcross - *l;
        if (const std::optional<float> r = lens.Along(right - roomX, at, feet.y + height * 0.5f, across)) least = heroAcross - *r;
        side = least <= most ? std::clamp(side, least, most) : 0.f;
    }
    const Engine::Vector3 shift = into * in + across * side;
    return {follow.position + shift, follow.lookAt + shift};
}

void CameraFraming::StartIntro(std::vector<Engine::Vector3> points, float seconds, ScreenInsets extra) {
    introArea = std::move(points);
    introExtra = extra;
    introLeft = seconds;
    if (auto* vcam = GetComponent<Engine::VirtualCamera>()) vcam->PreviousStateIsValid(false);
}

Engine::Quaternion CameraFraming::View() const {
    if (!viewKnown || std::memcmp(&viewAnglesSeen, &viewAngles, sizeof viewAngles) != 0) {
        viewSeen = Engine::Euler(viewAngles);
        viewAnglesSeen = viewAngles;
        viewKnown = true;
    }
    return viewSeen;
}

CameraFraming::Pose CameraFraming::CurrentPose() const {
    auto* vcam = GetComponent<Engine::VirtualCamera>();
    Engine::Transform* target = vcam ? vcam->follow() : nullptr;
    float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    if (const Engine::Camera* cam = camera.Get()) {
        // Whole pixels, as the screen counts them; the rectangle is looked up once.
        const Engine::Rect pixels = cam->pixelRect();
        w = static_cast<float>(static_cast<int>(pixels.width));
        h = static_cast<float>(static_cast<int>(pixels.height));
    }
    float fov = vcam ? vcam->fieldOfView() : 45.f;
    ScreenInsets reserved = insets ? insets() : ScreenInsets{};
    const Engine::Quaternion view = View();
    if (IsFollowing() && target) {
        const Engine::Vector3 feet = target->position();
        const float share = w > h ? landscapeShare : portraitShare;
        clearPoints.clear();
        if (hasPlot && keptClear) keptClear(clearPoints);
        // The same inputs give the same pose: it is kept while none of them changes.
        followKey.assign({feet.x, feet.y, feet.z, w, h, fov, reserved.top, reserved.bottom, reserved.left, reserved.right,
                          view.w, view.x, view.y, view.z, targetHeight, share, hasPlot ? 1.f : 0.f, plotMin.x, plotMin.y,
                          plotMax.x, plotMax.y, heroRoom.x, heroRoom.y});
        for (const Upright& u : clearPoints) followKey.insert(followKey.end(), {u.point.x, u.point.y, u.point.z, u.pixelsAbove});
        if (followed.valid && followed.key.size() == followKey.size() &&
            std::memcmp(followed.key.data(), followKey.data(), followKey.size() * sizeof(float)) == 0)
            return followed.pose;
        Pose pose = Follow(feet, targetHeight, share, view, fov, w, h, reserved);
        if (hasPlot) pose = Hold(pose, feet, targetHeight, view, fov, w, h, reserved, plotMin, plotMax, clearPoints, heroRoom);
        followed.key.swap(followKey);
        followed.pose = pose;
        followed.valid = true;
        return pose;
    }

    std::vector<Engine::Vector3>& points = framePoints;
    if (IsIntro()) points.assign(introArea.begin(), introArea.end());
    else if (areaProvider) points.clear(), areaProvider(points);
    else points.assign(area.begin(), area.end());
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
