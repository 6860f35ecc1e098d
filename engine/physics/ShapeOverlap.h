#pragma once
#include "tarn/engine/physics/Collider.h"

namespace Engine {

// Whether two world shapes share interior: shapes that only touch do not overlap.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

// The world shapes of the three collider kinds (also used by the colliders themselves).
WorldShape MakeBoxShape(const Matrix4& localToWorld, const Vector3& center, const Vector3& size);
WorldShape MakeSphereShape(const Matrix4& localToWorld, const Vector3& center, float radius);
WorldShape MakeCapsuleShape(const Matrix4& localToWorld, const Vector3& center, float radius, float height, int direction);

}  // namespace Engine
