/*
 * Uploads a frame's UI triangles and issues one indexed draw per visible command. Draw first calls
 * Prepare, which builds the program, vertex array and buffers once per device generation and
 * remembers a failed build. It then sets the GL state it needs, fills both buffers and walks the
 * commands in order, so later ones blend over earlier ones.
 */
#include "tarn/engine/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/GraphicsDevice.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Engine::UI {

namespace {
// Maps pixels to clip space without flipping y: on a screen 1920 wide, x = 0, 960 and 1920 become
// -1, 0 and 1.
const char* kVs = R"(#version 300 es
layout(location=0) in vec2 a_pos;
layout(location=1) in vec2 a_uv;
layout(location=2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kFs = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    o_color = texture(u_tex, v_uv) * v_color;
}
)";

}  // namespace

UiRenderer::~UiRenderer() { Free(); }

void UiRenderer::Free() {
    // The device may already be gone or replaced when the renderer is destroyed, so the current
    // one is looked up and its generation compared before anything is deleted.
    GraphicsDevice* dev = GraphicsDevice::Current();
    // Objects of a context that is gone went with it.
    if (dev && dev->generation() == generation_ && program_) {
        glDeleteProgram(program_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
    }
    program_ = vao_ = vbo_ = ibo_ = 0;
    generation_ = 0;
}

bool UiRenderer::Prepare(GraphicsDevice& dev) {
    if (generation_ == dev.generation() && program_) return true;
    // A failed build is not tried again until the generation changes, which keeps the error from
    // being logged every frame.
    if (generation_ == dev.generation() && failed_) return false;
    // Names from an earlier generation are dropped, not deleted: in the new context the same
    // numbers could belong to other objects.
    program_ = vao_ = vbo_ = ibo_ = 0;
    generation_ = dev.generation();
    failed_ = false;
    std::string log;
    GLuint v = Gl::CompileShader(GL_VERTEX_SHADER, kVs, log);
    // Skipped when the vertex shader failed, so the log still holds that shader's message.
    GLuint f = v ? Gl::CompileShader(GL_FRAGMENT_SHADER, kFs, log) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        Log::ErrorF("UI shader does not compile: {}", log);
        failed_ = true;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    glLinkProgram(program_);
    // The attached shaders are only marked for deletion here; GL keeps them until the program
    // itself goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("UI shader does not link");
        glDeleteProgram(program_);
        program_ = 0;
        failed_ = true;
        return false;
    }
    uScreen_ = glGetUniformLocation(program_, "u_screen");
    uTex_ = glGetUniformLocation(program_, "u_tex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer binding is stored in the vertex array, so this must come while vao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    // Normalised bytes: the shader receives 0..255 as 0..1, in the order r, g, b, a that PackColor
    // leaves in memory on a little-endian machine.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    return Gl::CheckErrors("UI renderer set-up");
}

bool UiRenderer::Draw(const UiDrawData& data, const OverlayContext& ctx) {
    drawCalls_ = 0;
    // Nothing to draw counts as success, and the GL objects are not built for it.
    if (!ctx.device || data.empty() || ctx.width <= 0 || ctx.height <= 0) return true;
    GraphicsDevice& dev = *ctx.device;
    if (!Prepare(dev)) return false;

    glViewport(0, 0, ctx.width, ctx.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage adds up properly: drawing 0.5 over an opaque
    // target gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(ctx.width), static_cast<float>(ctx.height));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Both buffers get new storage on each draw, so their size follows the data and the driver
    // need not wait for earlier draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(UiVertex)), data.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STREAM_DRAW);

    bool scissor = false;
    for (const UiDrawCmd& cmd : data.commands) {
        if (cmd.clipped) {
            // Rounded outwards so that partly covered pixels stay in: 10.4 to 20.2 becomes 10 to
            // 21, a width of 11.
            int x0 = static_cast<int>(std::floor(cmd.clip.xMin())), y0 = static_cast<int>(std::floor(cmd.clip.yMin()));
            int x1 = static_cast<int>(std::ceil(cmd.clip.xMax())), y1 = static_cast<int>(std::ceil(cmd.clip.yMax()));
            x0 = std::clamp(x0, 0, ctx.width);
            y0 = std::clamp(y0, 0, ctx.height);
            // The lower bound is the clamped x0, which keeps the width from going negative, an
            // error for glScissor.
            x1 = std::clamp(x1, x0, ctx.width);
            y1 = std::clamp(y1, y0, ctx.height);
            if (x1 <= x0 || y1 <= y0) continue;
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        glBindTexture(GL_TEXTURE_2D, dev.TextureName(cmd.texture));
        // With an index buffer bound, the last argument is a byte offset: firstIndex 6 becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.firstIndex) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // Unbound so that later index buffer bindings elsewhere do not end up in this vertex array.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return Gl::CheckErrors("UI draw");
}

}  // namespace Engine::UI
