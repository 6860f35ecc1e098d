#pragma once
#include <cstdint>
#include <string>

#include "tarn/engine/ui/UiMesh.h"

namespace Engine {
struct OverlayContext;
class GraphicsDevice;
}

namespace Engine::UI {

// Draws UI triangle lists (canvases and the immediate-mode GUI) with GL ES 3.0 into the bound
// framebuffer: alpha blended, no depth, a scissor per clipped command. GL objects belong to the
// graphics device they were made with and are made again for a new one.
class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // False (with one log line) when the shader cannot be built on this device.
    bool Draw(const UiDrawData& data, const OverlayContext& ctx);
    int drawCalls() const { return drawCalls_; }

private:
    bool Prepare(GraphicsDevice& device);
    void Free();

    std::uint64_t generation_ = 0;
    bool failed_ = false;
    std::uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int uScreen_ = -1, uTex_ = -1;
    int drawCalls_ = 0;
};

}  // namespace Engine::UI
