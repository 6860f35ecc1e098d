#pragma once
#include <cstdint>
#include <string>

#include "tarn/engine/render/DrawList.h"
#include "tarn/engine/render/Image.h"

namespace Engine {

class Mesh;
class Texture2D;
class RenderTexture;
struct GpuMeshHandle;
struct GpuTextureHandle;
struct GpuRenderTargetHandle;

// The GL objects of one context: shader programs, stream buffers and the GPU copies of meshes and
// textures. Made by a surface once its context is current; one device is current at a time.
// Each device has its own generation number, so a handle made by an earlier context is
// recognised as stale and made again instead of being used.
class GraphicsDevice {
public:
    GraphicsDevice();
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The device whose context is current, or null (headless, no surface).
    static GraphicsDevice* Current();
    void MakeCurrent();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint64_t generation() const { return generation_; }
    const std::string& rendererName() const { return rendererName_; }
    // Drawing on the CPU (Mesa's llvmpipe or softpipe, SwiftShader), where every sample costs.
    bool isSoftwareRenderer() const;
    int maxSamples() const { return maxSamples_; }

    // GPU copies, made or refreshed when stale. TextureName(null) is a white pixel.
    std::uint32_t TextureName(const Texture2D* texture);
    bool PrepareMesh(const Mesh& mesh);
    bool PrepareTarget(const RenderTexture& target);
    // Frees a GPU copy if it belongs to the current device (otherwise the context that made it is
    // gone and took it along).
    static void Release(GpuMeshHandle& h);
    static void Release(GpuTextureHandle& h);
    static void Release(GpuRenderTargetHandle& h);

    // Draws one camera's view into the bound framebuffer.
    void DrawView(const ViewParams& view, const DrawList& list);
    // Reads a rectangle of the bound read framebuffer (bottom-left origin).
    Image ReadPixels(int x, int y, int width, int height);
    // Puts the state the overlays may assume: blending off, depth and culling off, full viewport.
    void ResetState(int width, int height);

    int drawCalls() const { return drawCalls_; }
    int trianglesDrawn() const { return triangles_; }
    void ResetCounters() { drawCalls_ = 0; triangles_ = 0; }

private:
    struct Program {
        std::uint32_t id = 0;
        int viewProj = -1, cameraPos = -1, cameraForward = -1, twoSided = -1, toLight = -1, lightColor = -1, ambientSky = -1, ambientGround = -1,
            fogColor = -1, fogRange = -1, tex = -1, camRight = -1, camUp = -1, invViewProj = -1, skyTop = -1,
            skyHorizon = -1, skyBottom = -1, shadowColor = -1, useMask = -1;
    };
    bool Build(Program& p, const char* vs, const char* fs, const char* name);
    struct Stream {
        std::uint32_t vbo = 0;
        std::size_t capacity = 0;
    };
    void StreamInstances(Stream& s, const void* data, std::size_t bytes);
    void DrawMeshBatches(const ViewParams& v, const std::vector<MeshBatch>& batches);
    void UseLit(const Program& p, const ViewParams& v);

    std::string error_;
    std::string rendererName_;
    std::uint64_t generation_;
    int maxSamples_ = 0;
    Program lit_, litTextured_, sky_, blob_, particle_;
    std::uint32_t white_ = 0;
    // One stream per kind, so uploading one never overwrites what a later pass still reads.
    Stream meshStream_, blobStream_, particleStream_;
    std::uint32_t quadVbo_ = 0, quadVao_ = 0, emptyVao_ = 0;
    int drawCalls_ = 0, triangles_ = 0;
};

}  // namespace Engine
