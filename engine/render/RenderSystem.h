#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tarn/engine/render/DrawList.h"
#include "tarn/engine/render/Image.h"

namespace Engine {

class Runtime;
class Surface;
class GraphicsDevice;
class Camera;
class Renderer;
class Light;
class BlobShadow;
class ParticleSystem;
class Mesh;
class Texture2D;

// What an overlay pass is given: the surface's framebuffer is bound, the viewport covers it, and
// depth test, culling, blending and scissor are off.
struct OverlayContext {
    int width = 0;   // pixels
    int height = 0;
    float dpi = 96.f;
    GraphicsDevice* device = nullptr;
};

// The runtime's renderer (a runtime service). Components that draw list themselves here whether
// or not a surface exists, so cameras and projections work headless; the frame's draw pass is
// added to the runtime only while a surface is attached.
//
// Frame pass: cameras in increasing depth (each: opaque meshes, ground shadows, sky, transparent
// meshes back to front, particles), then the overlay passes in increasing order (the UI), then
// pending captures, then Present.
class RenderSystem {
public:
    RenderSystem() = default;
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The current runtime's render system when it has a surface, else null.
    static RenderSystem* Active();

    Surface* surface() const { return surface_; }
    int width() const;   // surface size in pixels (Screen size without a surface)
    int height() const;

    // Overlay passes, drawn after the 3D pass; lower order first. Returns an id for RemoveOverlay.
    int AddOverlay(int order, std::function<void(const OverlayContext&)> draw);
    void RemoveOverlay(int id);

    // Calls `fn` with the finished picture (overlays included) of the next frame drawn.
    void CaptureNextFrame(std::function<void(const Image&)> fn);
    // Writes the next frame drawn as a PNG file.
    void CaptureScreenshot(const std::string& path);
    // The frame drawn last (offscreen surfaces; a window's picture is read with CaptureNextFrame).
    Image ReadPixels();

    // Draws one frame now (the frame loop calls this in its render phase).
    void RenderFrame();
    void RenderCameraNow(Camera& camera);

    // Statistics of the frame drawn last.
    int drawCalls() const { return drawCalls_; }
    int triangles() const { return triangles_; }
    long framesDrawn() const { return framesDrawn_; }

    // Registration of drawing components (they do this themselves when enabled / disabled).
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Light* l);
    void Remove(Light* l);
    void Add(BlobShadow* b);
    void Remove(BlobShadow* b);
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    // ---- surfaces ----
    void Attach(Runtime& rt, Surface* s);
    void Detach(Surface* s);

private:
    void BuildDrawList(const Camera& cam, ViewParams& view, DrawList& list);
    bool RenderCamera(const Camera& cam, bool toSurface);
    void SyncScreen();

    Runtime* runtime_ = nullptr;
    Surface* surface_ = nullptr;
    int systemId_ = -1;
    std::uint64_t resolutionHandler_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<BlobShadow*> shadows_;
    std::vector<ParticleSystem*> particles_;

    struct Overlay {
        int id;
        int order;
        std::function<void(const OverlayContext&)> draw;
    };
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 0;
    std::vector<std::function<void(const Image&)>> captures_;

    // Reused every frame so that drawing allocates nothing once warmed up.
    struct GroupKey {
        const Mesh* mesh;
        const Texture2D* texture;
        bool doubleSided;
        bool operator==(const GroupKey&) const = default;
    };
    struct GroupKeyHash {
        std::size_t operator()(const GroupKey& k) const;
    };
    struct TransparentItem {
        float distance2;
        const Mesh* mesh;
        const Texture2D* texture;
        bool doubleSided;
        MeshInstance instance;
    };
    DrawList list_;
    std::unordered_map<GroupKey, int, GroupKeyHash> groupOf_;
    std::vector<GroupKey> groups_;
    std::vector<int> sort_;
    std::vector<int> counts_;
    std::vector<MeshInstance> scratch_;
    std::vector<TransparentItem> transparent_;

    int drawCalls_ = 0, triangles_ = 0;
    long framesDrawn_ = 0;
};

}  // namespace Engine
