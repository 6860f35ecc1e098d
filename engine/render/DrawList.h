#pragma once
#include <cstdint>
#include <vector>

#include "tarn/engine/core/Math.h"

namespace Engine {

class Mesh;
class Texture2D;

// What the scene hands to the graphics device for one camera: flat arrays that upload as they are.
struct MeshInstance {
    Vector4 row0, row1, row2;  // rows of the object-to-world matrix (affine part)
    Vector4 color;
    Vector4 emission;          // rgb; a unused
};
struct MeshBatch {
    const Mesh* mesh = nullptr;
    const Texture2D* texture = nullptr;
    int first = 0;
    int count = 0;
    bool doubleSided = false;
};
struct BlobInstance {
    Vector4 centerRadius;  // ground point and radius
    Vector4 params;        // x: opacity
};
struct ParticleInstance {
    Vector4 positionSize;
    Vector4 color;
};
struct ParticleBatch {
    const Texture2D* texture = nullptr;
    bool additive = false;
    int first = 0;
    int count = 0;
};

struct DrawList {
    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> opaque;
    std::vector<MeshBatch> transparent;  // back to front
    std::vector<BlobInstance> blobs;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> particleBatches;
    void Clear() {
        instances.clear();
        opaque.clear();
        transparent.clear();
        blobs.clear();
        particles.clear();
        particleBatches.clear();
    }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct ViewParams {
    Matrix4 view{1.f}, projection{1.f}, viewProjection{1.f};
    Vector3 cameraPosition{0, 0, 0};
    Vector3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background{0.2f, 0.2f, 0.25f, 1};
    // Scene look.
    Vector3 toLight{0, 1, 0};
    Color lightColor{1, 1, 1, 1};
    Color ambientSky{0.5f, 0.5f, 0.5f, 1}, ambientGround{0.3f, 0.3f, 0.3f, 1};
    Color skyTop{0.4f, 0.6f, 0.9f, 1}, skyHorizon{0.8f, 0.9f, 1, 1}, skyBottom{0.8f, 0.85f, 0.9f, 1};
    bool fog = false;
    Color fogColor{0.8f, 0.9f, 1, 1};
    float fogStart = 30.f, fogEnd = 120.f;
    Color shadowColor{0.1f, 0.12f, 0.2f, 1};
};

}  // namespace Engine
