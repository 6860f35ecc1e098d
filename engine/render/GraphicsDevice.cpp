/*
 * Draws one camera's view from a flat draw list with GL ES 3.0, and keeps the GPU copies of
 * meshes, textures and render targets up to date. Each copy lives in a handle stored on its source
 * object, tagged with the device's generation and, for meshes and textures, the content version; a
 * mismatch triggers a rebuild just before use. DrawView runs opaque meshes, ground shadows, sky,
 * transparent meshes and particles in that order, and each pass restores the depth and blend state
 * the next one expects. The GL context that belongs to the device must be current for all of this.
 */
#include "tarn/engine/render/GraphicsDevice.h"

#include <atomic>
#include <cstring>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/render/RenderTexture.h"
#include "tarn/engine/render/Texture2D.h"

namespace Engine {

namespace {

// Not owned. The Release functions consult it to decide whether a handle's GL names can be
// deleted.
GraphicsDevice* g_current = nullptr;
// Each device takes a fresh number. GL names are small integers that repeat between contexts, so
// the generation is what tells a handle made by an earlier device from one made by this one.
std::atomic<std::uint64_t> g_nextGeneration{1};

// Attribute slots shared by the programs and the vertex arrays.
enum : GLuint { kPos = 0, kNormal = 1, kUv = 2, kRow0 = 3, kRow1 = 4, kRow2 = 5, kColor = 6, kEmission = 7 };

// Lighting is worked out per vertex: on the software rasteriser the cost of a frame is mostly
// per pixel, and soft wrapped light on rounded low-poly shapes looks the same either way. Only
// fog, which must follow the depth across large ground triangles, is per pixel.
const char* kLitVs = R"(
layout(location=0) in vec3 a_position;
layout(location=1) in vec3 a_normal;
layout(location=2) in vec2 a_uv;
layout(location=3) in vec4 i_row0;
layout(location=4) in vec4 i_row1;
layout(location=5) in vec4 i_row2;
layout(location=6) in vec4 i_color;
layout(location=7) in vec4 i_emission;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_cameraForward;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform float u_twoSided;
out float v_depth;
out float v_alpha;
#ifdef TEXTURED
out vec3 v_light;
out vec3 v_base;
out vec3 v_emission;
out vec2 v_uv;
#else
out vec3 v_lit;
#endif
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
    vec3 c0 = vec3(i_row0.x, i_row1.x, i_row2.x);
    vec3 c1 = vec3(i_row0.y, i_row1.y, i_row2.y);
    vec3 c2 = vec3(i_row0.z, i_row1.z, i_row2.z);
    // Inverse-transpose for rotation and per-axis scale without a matrix inverse per vertex.
    vec3 n = normalize(mat3(c0, c1, c2) * (a_normal / vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2))));
    // A two-sided surface seen from behind is lit on the side that is seen.
    if (u_twoSided > 0.5 && dot(n, u_cameraPos - world) < 0.0) n = -n;
    // Wrapped diffuse and a sky/ground ambient keep the shadow side soft and coloured.
    float wrap = clamp(dot(n, u_toLight) * 0.6 + 0.4, 0.0, 1.0);
    vec3 light = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5) + u_lightColor * (wrap * wrap);
    // Depth along the view axis is linear across a triangle, so it interpolates exactly.
    v_depth = dot(world - u_cameraPos, u_cameraForward);
    v_alpha = i_color.a;
#ifdef TEXTURED
    v_light = light;
    v_base = i_color.rgb;
    v_emission = i_emission.rgb;
    v_uv = a_uv;
#else
    v_lit = i_color.rgb * light + i_emission.rgb;
#endif
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Two variants of each: with and without a texture, as a texture fetch per pixel is a large part
// of a software rasteriser's cost and most surfaces here are plain colours.
const char* kLitFs = R"(
precision highp float;
in float v_depth;
in float v_alpha;
#ifdef TEXTURED
in vec3 v_light;
in vec3 v_base;
in vec3 v_emission;
in vec2 v_uv;
uniform sampler2D u_tex;
#else
in vec3 v_lit;
#endif
uniform vec4 u_fogColor;
uniform vec2 u_fogRange;  // start, 1 / (end - start)
out vec4 o_color;
void main() {
#ifdef TEXTURED
    vec4 t = texture(u_tex, v_uv);
    vec3 col = v_base * t.rgb * v_light + v_emission;
    float a = v_alpha * t.a;
#else
    vec3 col = v_lit;
    float a = v_alpha;
#endif
    float f = clamp((v_depth - u_fogRange.x) * u_fogRange.y, 0.0, 1.0) * u_fogColor.a;
    o_color = vec4(mix(col, u_fogColor.rgb, f), a);
}
)";

// One triangle covers the screen without a vertex buffer: vertex ids 0, 1 and 2 give the corners
// (-1,-1), (3,-1) and (-1,3). The view ray is the far-plane point minus the near-plane point, and
// a depth of 1 puts the sky on the far plane. The text starts right after the quote because
// #version has to be on the first line.
const char* kSkyVs = R"(#version 300 es
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
out vec3 v_dir;
void main() {
    vec2 ndc = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = u_invViewProj * vec4(ndc, 1.0, 1.0);
    vec4 near = u_invViewProj * vec4(ndc, -1.0, 1.0);
    v_dir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// The ray is normalised per pixel, so y is the sine of the elevation. The factor a * (2 - a)
// leaves the horizon colour quickly and flattens towards the zenith: y = 0.5 already gives 0.75 of
// the top colour.
const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec3 v_dir;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyBottom;
out vec4 o_color;
void main() {
    float y = v_dir.y * inversesqrt(dot(v_dir, v_dir));
    float a = abs(y);
    vec3 c = mix(u_skyHorizon, y > 0.0 ? u_skyTop : u_skyBottom, a * (2.0 - a));
    o_color = vec4(c, 1.0);
}
)";

// The quad is laid flat in the world's XZ plane. Corners run from -1 to 1, so the w component is
// half the side of the square and the radius of the disc inside it.
const char* kBlobVs = R"(#version 300 es
layout(location=0) in vec2 a_corner;
layout(location=1) in vec4 i_centerRadius;
layout(location=2) in vec4 i_params;
uniform mat4 u_viewProj;
out vec2 v_corner;
out float v_opacity;
void main() {
    vec3 w = i_centerRadius.xyz + vec3(a_corner.x, 0.0, a_corner.y) * i_centerRadius.w;
    v_corner = a_corner;
    v_opacity = i_params.x;
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

// Full strength up to a quarter of the radius, then fading to nothing at the rim; the quad's
// corners, at distance 1.41, get zero. The colour is multiplied by alpha here, which the blend
// function of the shadow pass counts on.
const char* kBlobFs = R"(#version 300 es
precision highp float;
in vec2 v_corner;
in float v_opacity;
uniform vec3 u_shadowColor;
out vec4 o_color;
void main() {
    float d = length(v_corner);
    float a = v_opacity * (1.0 - smoothstep(0.25, 1.0, d));
    o_color = vec4(u_shadowColor * a, a);
}
)";

// The camera's right and up vectors span the quad, so it faces the viewer. Corners are 2 apart,
// and the factor 0.5 makes the size the full width of the billboard.
const char* kParticleVs = R"(#version 300 es
layout(location=0) in vec2 a_corner;
layout(location=1) in vec4 i_positionSize;
layout(location=2) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_camRight;
uniform vec3 u_camUp;
out vec2 v_corner;
out vec4 v_color;
void main() {
    vec3 w = i_positionSize.xyz + (u_camRight * a_corner.x + u_camUp * a_corner.y) * (0.5 * i_positionSize.w);
    v_corner = a_corner;
    v_color = i_color;
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

// Output is premultiplied, so one shader serves both blend modes: with a destination factor of one
// it adds light, with one minus alpha it covers.
const char* kParticleFs = R"(#version 300 es
precision highp float;
in vec2 v_corner;
in vec4 v_color;
uniform sampler2D u_tex;
uniform float u_useMask;
out vec4 o_color;
void main() {
    vec4 c = v_color * texture(u_tex, v_corner * 0.5 + 0.5);
    // Without a texture the billboard is a soft round dot.
    float mask = mix(1.0, 1.0 - smoothstep(0.4, 1.0, length(v_corner)), u_useMask);
    float a = c.a * mask;
    o_color = vec4(c.rgb * a, a);
}
)";

// Points a slot at per-instance data. The pointer captures whatever buffer is bound to
// GL_ARRAY_BUFFER at this moment and is stored in the bound vertex array, so both must be bound
// first. The divisor of 1 advances the slot once per instance instead of once per vertex.
void SetInstanceAttrib(GLuint loc, int components, std::size_t stride, std::size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(loc, 1);
}

// Drops alpha, as the shader side is a vec3. A location of -1 means the program has no such
// uniform, which lets one setup routine serve programs with different uniforms.
void Uniform(int loc, const Color& c) {
    if (loc >= 0) glUniform3f(loc, c.r, c.g, c.b);
}
void Uniform(int loc, const Vector3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
// The matrix is already column-major, as GL wants it, so it goes up untransposed.
void Uniform(int loc, const Matrix4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
}

}  // namespace

// Needs a current GL context. If a shader fails to build, the constructor returns early with
// error_ set and the textures and buffers below are not created.
GraphicsDevice::GraphicsDevice() : generation_(g_nextGeneration++) {
    g_current = this;
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString can return null, which std::string cannot take, so a question mark stands in.
    // isSoftwareRenderer searches this text later.
    rendererName_ = std::string(r ? r : "?") + " / " + (v ? v : "?");
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

    // GLSL wants #version ahead of everything else, so the version line and the TEXTURED switch
    // are put in front of the shared lit sources at run time. This gives two programs from one
    // pair of texts.
    const std::string plain = "#version 300 es\n", textured = "#version 300 es\n#define TEXTURED 1\n";
    if (!Build(lit_, (plain + kLitVs).c_str(), (plain + kLitFs).c_str(), "lit") ||
        !Build(litTextured_, (textured + kLitVs).c_str(), (textured + kLitFs).c_str(), "textured") || !Build(sky_, kSkyVs, kSkyFs, "sky") ||
        !Build(blob_, kBlobVs, kBlobFs, "shadow") || !Build(particle_, kParticleVs, kParticleFs, "particle"))
        return;

    // A single white texel for draws without a usable texture: multiplying by it leaves the colour
    // as it was, so the shaders need no separate path.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Only the names are made here; StreamInstances allocates the storage on first use.
    for (Stream* st : {&meshStream_, &blobStream_, &particleStream_}) glGenBuffers(1, &st->vbo);
    // The corners go round the square, the order a triangle fan needs. Shadows and particles share
    // this quad: slot 0 stays fixed, while slots 1 and 2 are pointed at instance data for each
    // draw.
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Has no attributes enabled; the sky triangle is made from vertex ids alone.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    Gl::CheckErrors("creating the graphics device");
}

GraphicsDevice::~GraphicsDevice() {
    // The context is about to go; everything made in it goes with it, so only the programs and
    // buffers this object made are freed explicitly.
    for (Program* p : {&lit_, &litTextured_, &sky_, &blob_, &particle_})
        if (p->id) glDeleteProgram(p->id);
    if (white_) glDeleteTextures(1, &white_);
    for (Stream* st : {&meshStream_, &blobStream_, &particleStream_})
        if (st->vbo) glDeleteBuffers(1, &st->vbo);
    if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
    if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    // Not the device that was current before: it may be gone by now. The next surface to draw
    // makes its own device current again.
    if (g_current == this) g_current = nullptr;
}

GraphicsDevice* GraphicsDevice::Current() { return g_current; }
// Changes only which device the engine treats as current. The GL context itself is not switched
// here.
void GraphicsDevice::MakeCurrent() { g_current = this; }

bool GraphicsDevice::Build(Program& p, const char* vs, const char* fs, const char* name) {
    std::string log;
    GLuint v = Gl::CompileShader(GL_VERTEX_SHADER, vs, log);
    // The fragment stage is skipped when the vertex stage fails, so the log keeps the first error.
    GLuint f = v ? Gl::CompileShader(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!v || !f) {
        error_ = std::string("the ") + name + " shader does not compile: " + log;
        if (v) glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // An attached shader is only marked for deletion; GL frees it when the program goes, so
    // nothing has to remember the two names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    // After a failed link the program name stays in p.id, and the destructor deletes it.
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p.id, sizeof buf - 1, nullptr, buf);
        error_ = std::string("the ") + name + " shader does not link: " + buf;
        return false;
    }
    // The same names are looked up in each program. Those a program lacks, such as u_tex in the
    // untextured one, come back as -1, and the code that sets them has to allow for that.
    auto U = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = U("u_viewProj");
    p.cameraPos = U("u_cameraPos");
    p.cameraForward = U("u_cameraForward");
    p.twoSided = U("u_twoSided");
    p.toLight = U("u_toLight");
    p.lightColor = U("u_lightColor");
    p.ambientSky = U("u_ambientSky");
    p.ambientGround = U("u_ambientGround");
    p.fogColor = U("u_fogColor");
    p.fogRange = U("u_fogRange");
    p.tex = U("u_tex");
    p.camRight = U("u_camRight");
    p.camUp = U("u_camUp");
    p.invViewProj = U("u_invViewProj");
    p.skyTop = U("u_skyTop");
    p.skyHorizon = U("u_skyHorizon");
    p.skyBottom = U("u_skyBottom");
    p.shadowColor = U("u_shadowColor");
    p.useMask = U("u_useMask");
    return true;
}

// ---- GPU copies ----

std::uint32_t GraphicsDevice::TextureName(const Texture2D* t) {
    // Missing and empty textures both resolve to the white texel, so callers can bind the result
    // without a check.
    if (!t || t->width() <= 0 || t->height() <= 0) return white_;
    auto& h = t->gpu();
    // A handle from another device is forgotten, not deleted: its name belongs to another context,
    // and here the same number could be a different texture.
    if (h.generation != generation_) {
        h = {};
        glGenTextures(1, &h.id);
        h.generation = generation_;
    }
    // Pixels, filter and wrap mode are all sent inside this block, so a change to any of them
    // reaches the GPU only once the version differs. The upload binds the texture to the active
    // unit and leaves it there.
    if (h.version != t->version()) {
        glBindTexture(GL_TEXTURE_2D, h.id);
        // Image rows have no padding. With an alignment of 8 left over from elsewhere, a row 3
        // pixels wide (12 bytes) would be read as 16 and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const Image& img = t->image();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        bool mip = t->mipmaps();
        if (mip) glGenerateMipmap(GL_TEXTURE_2D);
        bool linear = t->filterMode() != FilterMode::Point;
        // Mipmap filters are chosen only when the levels exist. A texture with just its base level
        // and a mipmap filter is incomplete in GL and would sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mip ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        GLint wrap = t->wrapMode() == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        h.version = t->version();
    }
    return h.id;
}

// Returns false for a mesh without indices, so the caller can skip the draw. Only per-vertex slots
// are set up here; the instance slots depend on the batch and are set in DrawMeshBatches.
bool GraphicsDevice::PrepareMesh(const Mesh& m) {
    auto& h = m.gpu();
    if (h.generation != generation_) {
        h = {};
        glGenVertexArrays(1, &h.vao);
        glGenBuffers(1, &h.vbo);
        glGenBuffers(1, &h.ibo);
        h.generation = generation_;
    }
    if (h.version != m.version()) {
        const auto& p = m.vertices();
        const auto& n = m.normals();
        const auto& uv = m.uv();
        std::vector<float> data;
        // Eight floats per vertex, interleaved: position, normal, texture coordinate. That makes a
        // stride of 32 bytes, with the normal at byte 12 and the coordinate at byte 24.
        data.reserve(p.size() * 8);
        for (std::size_t i = 0; i < p.size(); ++i) {
            // Normal and uv arrays may be shorter than the positions; the gaps are filled with an
            // upward normal and a zero coordinate so that no read runs past the end.
            Vector3 nn = i < n.size() ? n[i] : Vector3(0, 1, 0);
            Vector2 tt = i < uv.size() ? uv[i] : Vector2(0, 0);
            data.insert(data.end(), {p[i].x, p[i].y, p[i].z, nn.x, nn.y, nn.z, tt.x, tt.y});
        }
        glBindVertexArray(h.vao);
        glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(kPos);
        glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(kNormal);
        glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(kUv);
        glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        // The index buffer binding is part of the vertex array's state. It must happen while h.vao
        // is bound, and it is why the draw only has to bind the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.ibo);
        const auto& t = m.triangles();
        // 65535 vertices use indices up to 65534 and fit in 16 bits. One more vertex would need
        // index 0xFFFF, which GL ES reserves for primitive restart when that is enabled, so such
        // meshes switch to 32 bits.
        h.wideIndices = p.size() > 65535;
        if (h.wideIndices) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * 4), t.data(), GL_STATIC_DRAW);
        } else {
            std::vector<std::uint16_t> small(t.begin(), t.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(), GL_STATIC_DRAW);
        }
        // Unbound so that a later index buffer binding cannot replace the one recorded in this
        // mesh.
        glBindVertexArray(0);
        h.indexCount = static_cast<int>(t.size());
        h.version = m.version();
    }
    return h.indexCount > 0;
}

// Makes the framebuffer match the texture's size and sample count, and returns whether it can be
// drawn to. A rebuild changes the framebuffer binding while a cache hit does not, so a caller has
// to bind its target afterwards.
bool GraphicsDevice::PrepareTarget(const RenderTexture& rt) {
    auto& h = rt.gpu();
    // Clamped to what the GPU offers: a request for 8 samples on a device with at most 4 gets 4. A
    // setting of 1 or less becomes 0, which selects the plain path without a resolve step.
    int samples = rt.antiAliasing() > 1 ? std::min(rt.antiAliasing(), maxSamples_) : 0;
    // A target that failed earlier also matches here. Its fbo is 0, so the answer is false without
    // another attempt.
    if (h.generation == generation_ && h.width == rt.width() && h.height == rt.height() && h.samples == samples)
        return h.fbo != 0;
    Release(h);
    h = {};
    h.generation = generation_;
    h.width = rt.width();
    h.height = rt.height();
    h.samples = samples;
    auto makeColorTexture = [&](GLuint& tex) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Storage made this way cannot be resized, so a new size means new objects. There is one
        // level only, which is why the minifying filter below uses no mipmaps.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, h.width, h.height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    };
    glGenFramebuffers(1, &h.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, h.fbo);
    // A multisampled renderbuffer cannot be sampled by a shader. Drawing goes into it, and a
    // second framebuffer with an ordinary texture is made below to receive the resolved picture.
    if (samples > 0) {
        glGenRenderbuffers(1, &h.color);
        glBindRenderbuffer(GL_RENDERBUFFER, h.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, h.width, h.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, h.color);
    } else {
        makeColorTexture(h.color);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, h.color, 0);
    }
    if (rt.depth() > 0) {
        glGenRenderbuffers(1, &h.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, h.depth);
        // Depth and colour must have the same number of samples, or the framebuffer is incomplete.
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, h.width, h.height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, h.width, h.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, h.depth);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples > 0) {
        glGenFramebuffers(1, &h.resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, h.resolveFbo);
        makeColorTexture(h.resolveColor);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, h.resolveColor, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        Log::ErrorF("Render texture {}x{} cannot be made on this GPU", h.width, h.height);
        Release(h);
        // Release has blanked the handle. Writing the failed size and sample count back makes the
        // check at the top recognise it, so the error is logged once instead of on each call until
        // one of them changes.
        h.generation = generation_;
        h.width = rt.width();
        h.height = rt.height();
        h.samples = samples;
        return false;
    }
    return true;
}

void GraphicsDevice::Release(GpuMeshHandle& h) {
    // Names are deleted only if the current device made them. For another device's handle the
    // numbers could refer to live objects of this one, so it is just blanked.
    if (g_current && h.generation == g_current->generation_) {
        glDeleteVertexArrays(1, &h.vao);
        glDeleteBuffers(1, &h.vbo);
        glDeleteBuffers(1, &h.ibo);
    }
    h = {};
}
void GraphicsDevice::Release(GpuTextureHandle& h) {
    if (g_current && h.generation == g_current->generation_ && h.id) glDeleteTextures(1, &h.id);
    h = {};
}
void GraphicsDevice::Release(GpuRenderTargetHandle& h) {
    if (g_current && h.generation == g_current->generation_) {
        if (h.fbo) glDeleteFramebuffers(1, &h.fbo);
        if (h.resolveFbo) glDeleteFramebuffers(1, &h.resolveFbo);
        // The colour name is a renderbuffer with multisampling and a texture without. GL numbers
        // the two kinds separately, so the wrong delete call would hit an unrelated object.
        if (h.samples > 0) {
            if (h.color) glDeleteRenderbuffers(1, &h.color);
        } else if (h.color) {
            glDeleteTextures(1, &h.color);
        }
        if (h.resolveColor) glDeleteTextures(1, &h.resolveColor);
        if (h.depth) glDeleteRenderbuffers(1, &h.depth);
    }
    h = {};
}

// ---- drawing ----

void GraphicsDevice::StreamInstances(Stream& s, const void* data, std::size_t bytes) {
    // The buffer stays bound on return; the shadow and particle passes rely on that when they set
    // their instance slots right after.
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    // Grows at least twofold and does not shrink, so a slowly rising count seldom raises the size.
    // From 1000 bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
    if (bytes > s.capacity) s.capacity = std::max<std::size_t>(bytes, s.capacity * 2);
    // Fresh storage each time, so draws of the previous frame still reading the old one are not waited for.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GraphicsDevice::UseLit(const Program& p, const ViewParams& v) {
    glUseProgram(p.id);
    Uniform(p.viewProj, v.viewProjection);
    Uniform(p.cameraPos, v.cameraPosition);
    Uniform(p.toLight, v.toLight);
    Uniform(p.lightColor, v.lightColor);
    Uniform(p.ambientSky, v.ambientSky);
    Uniform(p.ambientGround, v.ambientGround);
    // Fog is switched off through its alpha, which scales the blend factor in the shader; no
    // separate program or branch is needed.
    glUniform4f(p.fogColor, v.fogColor.r, v.fogColor.g, v.fogColor.b, v.fog ? 1.f : 0.f);
    // The shader multiplies by the inverse range: with fog from 30 to 120, a depth of 75 gives 45
    // / 90 = 0.5. The lower bound avoids a division by zero when start and end coincide.
    glUniform2f(p.fogRange, v.fogStart, 1.f / std::max(v.fogEnd - v.fogStart, 1e-4f));
    Uniform(p.cameraForward, v.cameraForward);
    if (p.twoSided >= 0) glUniform1f(p.twoSided, 0.f);
    if (p.tex >= 0) glUniform1i(p.tex, 0);
}

// Draws batches in the order given, which the transparent list depends on. The instance data must
// already be in meshStream_, as a batch holds only a range within it.
void GraphicsDevice::DrawMeshBatches(const ViewParams& v, const std::vector<MeshBatch>& batches) {
    const std::size_t stride = sizeof(MeshInstance);
    bool culling = true;
    glEnable(GL_CULL_FACE);
    // Program and culling are tracked across the loop so that GL is told only about changes. The
    // frame's uniforms are sent again whenever the program switches, since each program keeps its
    // own values.
    const Program* bound = nullptr;
    for (const MeshBatch& b : batches) {
        if (!b.mesh || b.count <= 0 || !PrepareMesh(*b.mesh)) continue;
        const Program& want = b.texture ? litTextured_ : lit_;
        if (bound != &want) {
            UseLit(want, v);
            bound = &want;
        }
        // Equal values mean the state is wrong for this batch: double-sided with culling on, or
        // single-sided with it off.
        if (b.doubleSided == culling) {
            culling = !b.doubleSided;
            culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        // With culling off, back faces reach the shader too, and this flag tells it to turn their
        // normals towards the camera.
        glUniform1f(want.twoSided, b.doubleSided ? 1.f : 0.f);
        auto& h = b.mesh->gpu();
        if (b.texture) {
            // The unit is selected before TextureName runs, so a texture it has to upload is bound
            // to unit 0 and not to some other unit in use.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureName(b.texture));
        }
        glBindVertexArray(h.vao);
        // PrepareMesh may have left its own vertex buffer bound, so the instance buffer is bound
        // again before the slots are pointed at it.
        glBindBuffer(GL_ARRAY_BUFFER, meshStream_.vbo);
        // GL ES 3.0 has no base-instance draw, so the batch's start goes into the attribute
        // offsets. An instance is five four-float vectors, 80 bytes, so a batch with first = 10
        // begins at byte 800.
        std::size_t base = static_cast<std::size_t>(b.first) * stride;
        SetInstanceAttrib(kRow0, 4, stride, base + offsetof(MeshInstance, row0));
        SetInstanceAttrib(kRow1, 4, stride, base + offsetof(MeshInstance, row1));
        SetInstanceAttrib(kRow2, 4, stride, base + offsetof(MeshInstance, row2));
        SetInstanceAttrib(kColor, 4, stride, base + offsetof(MeshInstance, color));
        SetInstanceAttrib(kEmission, 4, stride, base + offsetof(MeshInstance, emission));
        glDrawElementsInstanced(GL_TRIANGLES, h.indexCount, h.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr,
                                b.count);
        ++drawCalls_;
        // Three indices per triangle: 36 indices drawn for 10 instances count as 120.
        triangles_ += h.indexCount / 3 * b.count;
    }
    glBindVertexArray(0);
}

void GraphicsDevice::DrawView(const ViewParams& v, const DrawList& list) {
    if (!ok()) return;
    glViewport(v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight);
    // The viewport does not limit glClear, but the scissor does. Without it, a camera covering
    // part of the target would wipe the views beside it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight);
    // glClear obeys the write masks, so both are opened before it.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield clear = 0;
    // The sky pass paints every pixel nothing else covers, so only a solid colour needs clearing.
    if (v.clear == CameraClearFlags::SolidColor) {
        glClearColor(v.background.r, v.background.g, v.background.b, v.background.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // Skybox, SolidColor and Depth all start with fresh depth; Nothing draws against what is
    // already there.
    if (v.clear != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    if (clear) glClear(clear);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Meshes are built with the standard cross product along the outward normal; in these
    // left-handed view coordinates that winding appears clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    if (!list.instances.empty()) {
        // One upload serves both mesh passes: opaque and transparent batches index the same
        // instance array.
        StreamInstances(meshStream_, list.instances.data(), list.instances.size() * sizeof(MeshInstance));
        DrawMeshBatches(v, list.opaque);
    }

    // Ground shadows lie on whatever is already drawn; they darken, they never hide.
    if (!list.blobs.empty()) {
        glDisable(GL_CULL_FACE);
        // Shadows are tested against depth but do not write it, so overlapping ones do not cut
        // each other out.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the quads slightly towards the viewer, so they do not flicker against ground at
        // the same height.
        glPolygonOffset(-1.f, -4.f);
        glUseProgram(blob_.id);
        Uniform(blob_.viewProj, v.viewProjection);
        Uniform(blob_.shadowColor, v.shadowColor);
        StreamInstances(blobStream_, list.blobs.data(), list.blobs.size() * sizeof(BlobInstance));
        glBindVertexArray(quadVao_);
        SetInstanceAttrib(1, 4, sizeof(BlobInstance), offsetof(BlobInstance, centerRadius));
        SetInstanceAttrib(2, 4, sizeof(BlobInstance), offsetof(BlobInstance, params));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(list.blobs.size()));
        ++drawCalls_;
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }

    // The sky goes behind everything, after the opaque pass, so it shades only the uncovered pixels.
    if (v.clear == CameraClearFlags::Skybox) {
        glDisable(GL_CULL_FACE);
        // The sky lies at depth 1, the same value a cleared pixel holds, and GL_LESS would reject
        // it there.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(sky_.id);
        Uniform(sky_.invViewProj, glm::inverse(v.viewProjection));
        Uniform(sky_.skyTop, v.skyTop);
        Uniform(sky_.skyHorizon, v.skyHorizon);
        Uniform(sky_.skyBottom, v.skyBottom);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
        glBindVertexArray(0);
        // The passes that follow test with GL_LESS again, and the depth mask goes back to its
        // normal open state.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    if (!list.transparent.empty()) {
        glEnable(GL_BLEND);
        // Lit colour is not premultiplied, so it is scaled by its alpha, while alpha itself uses a
        // factor of one. Glass of 0.5 over an opaque pixel then stays at 0.5 + 0.5 = 1; the colour
        // factors would give 0.75 and make the target partly see-through.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Surfaces are blended in list order, back to front, and do not hide each other, but
        // opaque meshes in front still do.
        glDepthMask(GL_FALSE);
        DrawMeshBatches(v, list.transparent);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    if (!list.particleBatches.empty()) {
        // DrawMeshBatches leaves culling as its last batch needed it, so this pass sets its own.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(particle_.id);
        Uniform(particle_.viewProj, v.viewProjection);
        Uniform(particle_.camRight, v.cameraRight);
        Uniform(particle_.camUp, v.cameraUp);
        glUniform1i(particle_.tex, 0);
        StreamInstances(particleStream_, list.particles.data(), list.particles.size() * sizeof(ParticleInstance));
        glBindVertexArray(quadVao_);
        for (const ParticleBatch& b : list.particleBatches) {
            if (b.count <= 0) continue;
            // The source factor is one in both cases because the shader has already multiplied by
            // alpha.
            glBlendFunc(GL_ONE, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureName(b.texture));
            // A texture brings its own shape; without one the white texel is sampled and the round
            // mask shapes the quad.
            glUniform1f(particle_.useMask, b.texture ? 0.f : 1.f);
            std::size_t base = static_cast<std::size_t>(b.first) * sizeof(ParticleInstance);
            SetInstanceAttrib(1, 4, sizeof(ParticleInstance), base + offsetof(ParticleInstance, positionSize));
            SetInstanceAttrib(2, 4, sizeof(ParticleInstance), base + offsetof(ParticleInstance, color));
            glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, b.count);
            ++drawCalls_;
            triangles_ += 2 * b.count;
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // A scissor left on would clip later clears and draws to this camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
}

// Reads from the framebuffer bound at the time of the call. Rows arrive bottom first, as GL
// delivers them, and are not flipped here.
Image GraphicsDevice::ReadPixels(int x, int y, int width, int height) {
    Image img(width, height);
    if (width <= 0 || height <= 0) return {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    Gl::CheckErrors("reading pixels");
    return img;
}

// Puts back the state DrawView changes, including the winding it sets to clockwise, for GL code
// that starts from a plain baseline. Framebuffer and texture bindings and the blend function are
// left as they are.
void GraphicsDevice::ResetState(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
}

// Looks for known software rasteriser names in the renderer and version text. The match is
// case-sensitive, and a name outside this list counts as hardware.
bool GraphicsDevice::isSoftwareRenderer() const {
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (rendererName_.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace Engine
