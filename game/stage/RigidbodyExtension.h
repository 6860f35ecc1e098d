/*
 * Each helper reads the whole vector from the body, overwrites one component and hands the vector
 * back through the body's setter.
 */
#pragma once
#include "tarn/engine/physics/Rigidbody.h"

namespace Tarn {

// Replace one component of a body's velocity or position and keep the other two.
struct RigidbodyExtension {
    // `v` is a local copy, so the body changes only through SetVelocity: (1, 2, 3) with x = 5 is
    // written back as (5, 2, 3).
    static void SetVelocityX(Engine::Rigidbody& rb, float x) { auto v = rb.velocity(); v.x = x; rb.SetVelocity(v); }
    static void SetVelocityY(Engine::Rigidbody& rb, float y) { auto v = rb.velocity(); v.y = y; rb.SetVelocity(v); }
    static void SetVelocityZ(Engine::Rigidbody& rb, float z) { auto v = rb.velocity(); v.z = z; rb.SetVelocity(v); }
    static void SetPositionX(Engine::Rigidbody& rb, float x) { auto p = rb.position(); p.x = x; rb.SetPosition(p); }
    static void SetPositionY(Engine::Rigidbody& rb, float y) { auto p = rb.position(); p.y = y; rb.SetPosition(p); }
    static void SetPositionZ(Engine::Rigidbody& rb, float z) { auto p = rb.position(); p.z = z; rb.SetPosition(p); }
};

}  // namespace Tarn
