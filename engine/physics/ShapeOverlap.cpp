/*
 * Turns box, sphere and capsule colliders into world-space shapes and decides whether two of them
 * share interior. The Make functions take centre, axes and scale from an object's matrix and also
 * fill in an enclosing bounds box. ShapesOverlap then picks a test by the pair of kinds:
 * separating axes for two boxes, otherwise a squared distance to a point or segment compared with
 * a squared radius. The functions keep no state between calls.
 */
#include "tarn/engine/physics/ShapeOverlap.h"

#include <cmath>
#include <utility>

namespace Engine {

namespace {

constexpr float kTiny = 1e-12f;

// Column i of the matrix is where local axis i lands, so its length is the scale on that axis. A
// collapsed column has no direction, so the plain unit axis is used instead of dividing by zero.
void AxisOf(const Matrix4& m, int i, Vector3& axis, float& length) {
    Vector3 col(m[i]);
    length = glm::length(col);
    axis = length > kTiny ? col / length : Vector3(i == 0, i == 1, i == 2);
}

// Squared distance from p to the box given in its own frame (half extents h, centred at 0).
float SquaredDistanceToBox(const Vector3& p, const Vector3& h) {
    // Clamping at 0 drops the axes on which p lies within the box. With h = (1,1,1), p = (3,0,0)
    // gives d = (2,0,0) and 4; a point inside gives 0.
    Vector3 d = glm::max(glm::abs(p) - h, Vector3(0));
    return glm::dot(d, d);
}

Vector3 ToBoxFrame(const WorldShape& box, const Vector3& p) {
    Vector3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 <= kTiny) return a;
    float t = Mathf::Clamp01(glm::dot(p - a, ab) / len2);
    return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2.
float SegmentSegmentDistance2(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return glm::dot(r, r);
    if (a <= kTiny) {
        t = Mathf::Clamp01(f / e);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = Mathf::Clamp01(-c / a);
        } else {
            // s is first the closest point on the unbounded second line; if the t that follows
            // leaves 0..1, t is clamped and s is worked out again for that end. Parallel segments
            // (denom near 0) start from s = 0. Example: (0,0,0)-(2,0,0) against (3,1,0)-(3,3,0)
            // gives s = 1, t = -0.5, then t = 0, s = 1 and the result 2.
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > kTiny ? Mathf::Clamp01((b * f - c * e) / denom) : 0.f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Mathf::Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    Vector3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(diff, diff);
}

// Squared distance between a segment and a box: the distance along the segment is convex, so a
// ternary search finds its minimum.
float SegmentBoxDistance2(const WorldShape& box, const Vector3& a, const Vector3& b) {
    Vector3 la = ToBoxFrame(box, a), lb = ToBoxFrame(box, b);
    auto f = [&](float t) { return SquaredDistanceToBox(la + (lb - la) * t, box.halfExtents); };
    float lo = 0, hi = 1;
    // Each step keeps two thirds of the interval, so about 40 steps bring it under 1e-7 and 60 is
    // just a cap. The ends are tested separately below, because the final midpoint only approaches
    // them.
    for (int i = 0; i < 60 && hi - lo > 1e-7f; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (f(m1) <= f(m2)) hi = m2;
        else lo = m1;
    }
    return std::min({f(0), f(1), f((lo + hi) * 0.5f)});
}

bool BoxBox(const WorldShape& a, const WorldShape& b) {
    // Separating axes: the 3 + 3 face normals and the 9 edge cross products.
    Vector3 t = b.center - a.center;
    // The axis need not be unit length, since both sides of the comparison scale with it. Using >=
    // makes touching boxes separate: unit boxes 1 apart on x give 1 >= 0.5 + 0.5.
    auto separated = [&](const Vector3& axis) {
        float len2 = glm::dot(axis, axis);
        if (len2 < 1e-10f) return false;  // parallel edges: covered by the face axes
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.halfExtents[i] * std::fabs(glm::dot(a.axes[i], axis));
            rb += b.halfExtents[i] * std::fabs(glm::dot(b.axes[i], axis));
        }
        return std::fabs(glm::dot(t, axis)) >= ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axes[i]) || separated(b.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(a.axes[i], b.axes[j]))) return false;
    return true;
}

Bounds BoundsOfBox(const WorldShape& s) {
    Vector3 e(0);
    for (int i = 0; i < 3; ++i) e += glm::abs(s.axes[i]) * s.halfExtents[i];
    return Bounds::FromCenterExtents(s.center, e);
}

}  // namespace

WorldShape MakeBoxShape(const Matrix4& m, const Vector3& center, const Vector3& size) {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = Vector3(m * Vector4(center, 1));
    for (int i = 0; i < 3; ++i) {
        float len;
        AxisOf(m, i, s.axes[i], len);
        s.halfExtents[i] = std::fabs(size[i]) * 0.5f * len;
    }
    s.bounds = BoundsOfBox(s);
    return s;
}

WorldShape MakeSphereShape(const Matrix4& m, const Vector3& center, float radius) {
    WorldShape s;
    s.kind = WorldShape::Kind::Sphere;
    s.center = Vector3(m * Vector4(center, 1));
    float scale = std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
    s.radius = std::fabs(radius) * scale;
    s.bounds = Bounds::FromCenterExtents(s.center, Vector3(s.radius));
    return s;
}

WorldShape MakeCapsuleShape(const Matrix4& m, const Vector3& center, float radius, float height, int direction) {
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    s.center = Vector3(m * Vector4(center, 1));
    int d = direction < 0 || direction > 2 ? 1 : direction;
    Vector3 axis;
    float axisScale;
    AxisOf(m, d, axis, axisScale);
    float other = 0;
    for (int i = 0; i < 3; ++i)
        if (i != d) other = std::max(other, glm::length(Vector3(m[i])));
    s.radius = std::fabs(radius) * other;
    // The height includes the round caps: radius 0.5 and height 2 at scale 1 give half = 1 and
    // segment ends 0.5 from the centre. A height below twice the radius is raised to it, leaving a
    // segment of no length, in effect a sphere.
    float half = std::max(std::fabs(height) * 0.5f * axisScale, s.radius);
    Vector3 inner = axis * (half - s.radius);
    s.segmentA = s.center - inner;
    s.segmentB = s.center + inner;
    s.bounds = Bounds::FromCenterExtents(s.center, glm::abs(inner) + Vector3(s.radius));
    return s;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    // After the swap a.kind is never the greater, so the switch needs just one order of each mixed
    // pair. A change to the order of the enum would break this.
    if (a.kind > b.kind) return ShapesOverlap(b, a);  // order: Box, Sphere, Capsule
    float r;
    switch (a.kind) {
    case K::Box:
        switch (b.kind) {
        case K::Box: return BoxBox(a, b);
        case K::Sphere: return SquaredDistanceToBox(ToBoxFrame(a, b.center), a.halfExtents) < b.radius * b.radius;
        case K::Capsule: return SegmentBoxDistance2(a, b.segmentA, b.segmentB) < b.radius * b.radius;
        }
        break;
    case K::Sphere:
        r = a.radius + b.radius;
        if (b.kind == K::Sphere) {
            Vector3 d = a.center - b.center;
            return glm::dot(d, d) < r * r;
        } else {
            Vector3 d = a.center - ClosestOnSegment(b.segmentA, b.segmentB, a.center);
            return glm::dot(d, d) < r * r;
        }
    case K::Capsule:
        r = a.radius + b.radius;
        return SegmentSegmentDistance2(a.segmentA, a.segmentB, b.segmentA, b.segmentB) < r * r;
    }
    return false;
}

}  // namespace Engine
