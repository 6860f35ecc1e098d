/*
 * Turns a camera's transform, lens settings and target size into a view matrix, a projection
 * matrix and a pixel rectangle, and maps points between world, viewport and screen. Projections
 * and their inverses start at Current(), which rebuilds these values after a change and otherwise
 * hands back the kept ones. World points go out through the matrices but come back by direct
 * arithmetic on the lens and transform, so the two paths must change together. Enabling a camera
 * adds it to the render system's list, which main() searches.
 */
#include "tarn/engine/render/Camera.h"

#include <cstring>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/RenderSystem.h"
#include "tarn/engine/render/RenderTexture.h"

namespace Engine {

namespace {

// Bit for bit, so that a reused matrix is exactly the one that would have been made (signed
// zeros and NaNs included).
template <class Key>
bool SameBits(const Key& a, const Key& b) {
    // Padding bytes would count as well, which is why Current() zeroes a Lens before filling it.
    return std::memcmp(&a, &b, sizeof(Key)) == 0;
}

}  // namespace

Camera* Camera::main() {
    auto* rt = Runtime::TryCurrent();
    if (!rt) return nullptr;
    auto* rs = rt->FindService<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    auto* rt = Runtime::TryCurrent();
    auto* rs = rt ? rt->FindService<RenderSystem>() : nullptr;
    return rs ? rs->cameras() : std::vector<Camera*>{};
}

void Camera::OnEnable() { Runtime::Current().Service<RenderSystem>().Add(this); }
void Camera::OnDisable() {
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->Remove(this);
}

Vector2Int Camera::targetSize() const {
    if (target_) return {target_->width(), target_->height()};
    return {Screen::width(), Screen::height()};
}

// The result refers to kept_, which a later call may rewrite, so callers use it within one
// question.
const Camera::Kept& Camera::Current() const {
    const Vector2Int s = targetSize();
    Lens lens;
    std::memset(&lens, 0, sizeof lens);
    // A setting that the matrices or the pixel rectangle depend on has to be listed here, or a
    // change to it would go unnoticed.
    lens = {fieldOfView_, near_, far_, orthographicSize_, rect_.x, rect_.y, rect_.width, rect_.height, orthographic_ ? 1 : 0, s.x, s.y};
    Transform* t = transform();
    if (kept_.stamp != 0 && t->WorldUnchangedSince(kept_.stamp) && SameBits(kept_.lens, lens)) return kept_;
    kept_.lens = lens;

    // The viewport is clipped to the target, as a rect partly outside it would draw nothing there.
    float x0 = Mathf::Clamp01(rect_.x), y0 = Mathf::Clamp01(rect_.y);
    float x1 = Mathf::Clamp01(rect_.x + rect_.width), y1 = Mathf::Clamp01(rect_.y + rect_.height);
    // A rect with x = -0.25 and width 1 on a target 800 pixels wide keeps 0 to 0.75, which is 600
    // pixels.
    const Rect r{x0 * s.x, y0 * s.y, std::max(0.f, x1 - x0) * s.x, std::max(0.f, y1 - y0) * s.y};
    kept_.pixel = r;

    // Just position and rotation enter, so scale on the transform does not stretch the view.
    Matrix4 m = glm::translate(Matrix4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    kept_.view = glm::inverse(m);

    // View space is +X right, +Y up, +Z forward; clip w is the distance in front of the camera.
    float n = std::max(near_, 1e-4f), f = std::max(far_, n + 1e-3f);
    float a = r.height > 0 ? r.width / r.height : 1.f;
    Matrix4 p(0.f);
    if (orthographic_) {
        float h = std::max(orthographicSize_, 1e-4f);
        p[0][0] = 1.f / (h * a);
        p[1][1] = 1.f / h;
        p[2][2] = 2.f / (f - n);
        p[3][2] = -(f + n) / (f - n);
        p[3][3] = 1.f;
    } else {
        float tn = 1.f / std::tan(0.5f * fieldOfView_ * Mathf::Deg2Rad);
        p[0][0] = tn / a;
        p[1][1] = tn;
        // With this term and the next, z = n gives clip z = -n and z = f gives f; divided by w = z
        // they become -1 and 1.
        p[2][2] = (f + n) / (f - n);
        p[3][2] = -2.f * f * n / (f - n);
        p[2][3] = 1.f;
    }
    kept_.projection = p;
    kept_.stamp = Transform::ChangeClockReading();
    return kept_;
}

Rect Camera::pixelRect() const { return Current().pixel; }

float Camera::aspect() const {
    const Rect& r = Current().pixel;
    return r.height > 0 ? r.width / r.height : 1.f;
}

Matrix4 Camera::worldToCameraMatrix() const { return Current().view; }
Matrix4 Camera::projectionMatrix() const { return Current().projection; }

Vector3 Camera::ViewportPointOf(const Kept& k, const Vector3& world) {
    Vector3 v = Vector3(k.view * Vector4(world, 1.f));
    Vector4 clip = k.projection * Vector4(v, 1.f);
    float w = clip.w;
    // A perspective point level with the camera has w near 0; this floor keeps the division finite
    // and preserves the sign.
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const { return ViewportPointOf(Current(), world); }

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 screen;
    WorldToScreenPoints(&world, &screen, 1);
    return screen;
}

void Camera::WorldToScreenPoints(const Vector3* world, Vector3* screen, int count) const {
    const Kept& k = Current();
    const Rect& r = k.pixel;
    for (int i = 0; i < count; ++i) {
        const Vector3 vp = ViewportPointOf(k, world[i]);
        screen[i] = {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
    }
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const { return WorldPointOf(Current(), vp); }

Vector3 Camera::WorldPointOf(const Kept& k, const Vector3& vp) const {
    const float aspect = k.pixel.height > 0 ? k.pixel.width / k.pixel.height : 1.f;
    float ndcX = vp.x * 2.f - 1.f, ndcY = vp.y * 2.f - 1.f;
    Vector3 view;
    if (orthographic_) {
        view = {ndcX * orthographicSize_ * aspect, ndcY * orthographicSize_, vp.z};
    } else {
        float h = std::tan(0.5f * fieldOfView_ * Mathf::Deg2Rad);
        // Undoes the perspective divide: at 60 degrees and z = 10, the top edge (ndcY = 1) lies
        // about 5.77 units up.
        view = {ndcX * vp.z * h * aspect, ndcY * vp.z * h, vp.z};
    }
    Transform* t = transform();
    return t->position() + t->rotation() * view;
}

Vector3 Camera::ViewportOfScreen(const Kept& k, const Vector3& s) {
    const Rect& r = k.pixel;
    // An empty viewport has no size to divide by, so its points map to the centre.
    float vx = r.width > 0 ? (s.x - r.x) / r.width : 0.5f;
    float vy = r.height > 0 ? (s.y - r.y) / r.height : 0.5f;
    return {vx, vy, s.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    const Kept& k = Current();
    return WorldPointOf(k, ViewportOfScreen(k, s));
}

Ray Camera::ViewportPointToRay(const Vector3& vp) const { return RayOf(Current(), vp); }

Ray Camera::RayOf(const Kept& k, const Vector3& vp) const {
    // In perspective, two points one unit apart in depth give the direction, which still works
    // with a near plane at 0, where the first point is the camera's own position. The z of vp is
    // ignored.
    Vector3 a = WorldPointOf(k, {vp.x, vp.y, near_});
    Vector3 dir = orthographic_ ? transform()->forward() : WorldPointOf(k, {vp.x, vp.y, near_ + 1.f}) - a;
    return {a, glm::normalize(dir)};
}

Ray Camera::ScreenPointToRay(const Vector3& s) const {
    const Kept& k = Current();
    const Vector3 vp = ViewportOfScreen(k, s);
    return RayOf(k, {vp.x, vp.y, 0});
}

void Camera::Render() {
    if (auto* rs = Runtime::Current().FindService<RenderSystem>()) rs->RenderCameraNow(*this);
}

}  // namespace Engine
