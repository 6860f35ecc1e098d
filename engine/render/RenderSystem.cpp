/*
 * Draws the frame of a runtime onto the one surface attached to it. Components add themselves to
 * plain pointer lists; Attach hooks RenderFrame into the runtime's render phase, and each frame
 * goes through the cameras by depth, then the overlays, then captures and Present. For a camera,
 * RenderCamera binds the target, BuildDrawList turns the lists into sorted batches and the
 * GraphicsDevice draws them. The draw list and the sorting buffers are members reused from camera
 * to camera, so their content is good for one view only.
 */
#include "tarn/engine/render/RenderSystem.h"

#include <algorithm>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/ParticleSystem.h"
#include "tarn/engine/render/RenderSettings.h"
#include "tarn/engine/render/RenderTexture.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/Surface.h"

namespace Engine {

namespace {

// The item's renderIndex is its place in the list and also the mark that it is listed, so a second
// add does nothing. It has to start at -1.
template <class T>
void AddTo(std::vector<T*>& list, T* item) {
    if (item->renderIndex >= 0) return;
    item->renderIndex = static_cast<int>(list.size());
    list.push_back(item);
}

// Fills the gap with the last item, which takes constant time but changes the order: removing A
// from A, B, C leaves C, B. The index is reset last because the item may itself be the last one,
// and then the line before has just written its old place into it.
template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    int i = item->renderIndex;
    if (i < 0 || i >= static_cast<int>(list.size()) || list[i] != item) return;
    list[i] = list.back();
    list[i]->renderIndex = i;
    list.pop_back();
    item->renderIndex = -1;
}

// Cameras keep their order of enabling so that "the first main camera" is stable; removal keeps order.
void RemoveOrdered(std::vector<Camera*>& list, Camera* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return;
    list.erase(it);
    c->renderIndex = -1;
    // Items behind the gap moved down by one, so the stored places are written again.
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->renderIndex = static_cast<int>(i);
}

// The six planes of a camera's view volume in world space, taken from the view-projection matrix
// by adding each of its first three rows to the fourth or subtracting it. Normals point inwards,
// so a negative distance means outside.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4& m) {
        // glm stores columns first, so a row is gathered across the four columns.
        auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        // With normals of unit length the distances are in world units and can be compared with a
        // radius.
        for (auto& p : planes) {
            float l = glm::length(Vector3(p));
            if (l > 0) p /= l;
        }
    }
    // Rejects a sphere only when it lies wholly behind one plane. Near a corner it may pass one
    // that is not visible, which costs a draw but loses nothing.
    bool Intersects(const Vector3& c, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -radius) return false;
        return true;
    }
};

// Packs the matrix as its first three rows. The fourth is left out, as it is 0, 0, 0, 1 for a
// matrix made of moves, turns and scales.
MeshInstance MakeInstance(const Matrix4& m, const Material& mat) {
    MeshInstance inst;
    inst.row0 = Vector4(m[0][0], m[1][0], m[2][0], m[3][0]);
    inst.row1 = Vector4(m[0][1], m[1][1], m[2][1], m[3][1]);
    inst.row2 = Vector4(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Color& c = mat.color();
    inst.color = Vector4(c.r, c.g, c.b, c.a);
    const Color& e = mat.emission();
    inst.emission = Vector4(e.r, e.g, e.b, 0);
    return inst;
}

}  // namespace

// Mixes the fields a batch is chosen by; a field added to the key for batching belongs in here
// too.
std::size_t RenderSystem::GroupKeyHash::operator()(const GroupKey& k) const {
    auto h = std::hash<const void*>()(k.mesh);
    h ^= std::hash<const void*>()(k.texture) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ static_cast<std::size_t>(k.doubleSided);
}

RenderSystem::~RenderSystem() {
    // The runtime is ending; a surface that outlives it must not call back here.
    if (surface_) {
        surface_->renderSystem_ = nullptr;
        surface_ = nullptr;
    }
}

// Gives null without a current runtime, without a render system in it, or while no surface is
// attached, so callers need one check only.
RenderSystem* RenderSystem::Active() {
    auto* rt = Runtime::TryCurrent();
    auto* rs = rt ? rt->FindService<RenderSystem>() : nullptr;
    return rs && rs->surface_ ? rs : nullptr;
}

int RenderSystem::width() const { return surface_ ? surface_->width() : Screen::width(); }
int RenderSystem::height() const { return surface_ ? surface_->height() : Screen::height(); }

// Keeps surface and system paired one to one: the old surface is let go and the new one is taken
// from the system that held it before the pointers are set. The surface must not be null. The
// callbacks registered here capture this and stay until Detach removes them.
void RenderSystem::Attach(Runtime& rt, Surface* s) {
    if (surface_ == s) return;
    if (surface_) Detach(surface_);
    if (s->renderSystem_ && s->renderSystem_ != this) s->renderSystem_->Detach(s);
    runtime_ = &rt;
    surface_ = s;
    s->renderSystem_ = this;
    systemId_ = rt.AddSystem(FramePhase::Render, 0, [this] { RenderFrame(); });
    // A surface that resizes on request is left alone here, and its new size is picked up by the
    // SyncScreen in the next frame. For the others Screen goes back to the size the surface really
    // has.
    resolutionHandler_ = rt.resolutionRequested.Add([this](int, int, bool) {
        if (surface_ && !surface_->resizesOnRequest()) SyncScreen();
    });
    // Screen is reached through static calls, so it is only set when rt is the current runtime.
    // Otherwise the first RenderFrame does it.
    Runtime* previous = Runtime::TryCurrent();
    if (previous == &rt) SyncScreen();
}

// Ignores null and a surface that is not the attached one, so a repeated call does nothing. The id
// and the handler are reset so that a later Attach starts afresh.
void RenderSystem::Detach(Surface* s) {
    if (!s || surface_ != s) return;
    if (runtime_ && systemId_ >= 0) runtime_->RemoveSystem(systemId_);
    systemId_ = -1;
    if (runtime_ && resolutionHandler_) runtime_->resolutionRequested.Remove(resolutionHandler_);
    resolutionHandler_ = 0;
    surface_->renderSystem_ = nullptr;
    surface_ = nullptr;
}

void RenderSystem::SyncScreen() {
    if (!surface_) return;
    // Compared first, so SetPlatformSize is called only when the size has changed.
    if (Screen::width() != surface_->width() || Screen::height() != surface_->height())
        Screen::SetPlatformSize(surface_->width(), surface_->height(), Screen::dpi());
}

// ---- registration ----

void RenderSystem::Add(Renderer* r) { AddTo(renderers_, r); }
void RenderSystem::Remove(Renderer* r) { RemoveFrom(renderers_, r); }
void RenderSystem::Add(Camera* c) {
    if (c->renderIndex >= 0) return;
    c->renderIndex = static_cast<int>(cameras_.size());
    cameras_.push_back(c);
}
void RenderSystem::Remove(Camera* c) { RemoveOrdered(cameras_, c); }
void RenderSystem::Add(Light* l) { AddTo(lights_, l); }
void RenderSystem::Remove(Light* l) { RemoveFrom(lights_, l); }
void RenderSystem::Add(BlobShadow* b) { AddTo(shadows_, b); }
void RenderSystem::Remove(BlobShadow* b) { RemoveFrom(shadows_, b); }
void RenderSystem::Add(ParticleSystem* p) { AddTo(particles_, p); }
void RenderSystem::Remove(ParticleSystem* p) { RemoveFrom(particles_, p); }

// ---- overlays and captures ----

int RenderSystem::AddOverlay(int order, std::function<void(const OverlayContext&)> draw) {
    int id = ++nextOverlayId_;
    Overlay o{id, order, std::move(draw)};
    // Finds the place after overlays of the same order, so among equals the one added last is
    // drawn last, on top.
    auto pos = std::upper_bound(overlays_.begin(), overlays_.end(), o,
                                [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    overlays_.insert(pos, std::move(o));
    return id;
}

// The emptied entry is skipped by RenderFrame and erased there once the overlay pass is over.
void RenderSystem::RemoveOverlay(int id) {
    // Only cleared here: an overlay may remove itself (or another) while the passes run.
    for (auto& o : overlays_)
        if (o.id == id) o.draw = nullptr;
}

void RenderSystem::CaptureNextFrame(std::function<void(const Image&)> fn) { captures_.push_back(std::move(fn)); }

void RenderSystem::CaptureScreenshot(const std::string& path) {
    CaptureNextFrame([path](const Image& img) {
        if (img.WritePng(path)) Log::InfoF("Screenshot written to {}", path);
    });
}

// Gives an empty image without a surface, when the context cannot be made current, or for a
// window. The draw target is bound again afterwards, since later drawing expects it.
Image RenderSystem::ReadPixels() {
    if (!surface_ || !surface_->MakeCurrent()) return {};
    if (surface_->isWindow()) {
        Log::Warning("ReadPixels reads offscreen surfaces only; use CaptureNextFrame for a window");
        return {};
    }
    surface_->BindReadTarget();
    Image img = surface_->device().ReadPixels(0, 0, surface_->width(), surface_->height());
    surface_->BindDrawTarget();
    return img;
}

// ---- drawing ----

void RenderSystem::BuildDrawList(const Camera& cam, ViewParams& v, DrawList& list) {
    // The list is shared by all cameras, so what the previous view left has to go first.
    list.Clear();
    Transform* ct = cam.transform();
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.cameraPosition = ct->position();
    Quaternion cr = ct->rotation();
    v.cameraRight = cr * Axis::Right;
    v.cameraUp = cr * Axis::Up;
    v.cameraForward = cr * Axis::Forward;
    v.clear = cam.clearFlags();
    v.background = cam.backgroundColor();

    const RenderSettings& rs = runtime_->Service<RenderSettings>();
    v.ambientSky = rs.ambientSkyColor;
    v.ambientGround = rs.ambientGroundColor;
    v.skyTop = rs.skyTopColor;
    v.skyHorizon = rs.skyHorizonColor;
    v.skyBottom = rs.skyBottomColor;
    v.fog = rs.fog;
    v.fogColor = rs.fogColor;
    v.fogStart = rs.fogStartDistance;
    v.fogEnd = rs.fogEndDistance;
    v.shadowColor = rs.shadowColor;
    // Without a light these stay: black light from straight above, which leaves the ambient
    // colours.
    v.lightColor = Color(0, 0, 0, 1);
    v.toLight = Vector3(0, 1, 0);
    // Only the first listed light counts, hence the break at the end of the loop body.
    for (Light* l : lights_) {
        Vector3 f = l->transform()->forward();
        v.toLight = -f;
        float k = l->intensity();
        v.lightColor = Color(l->color().r * k, l->color().g * k, l->color().b * k, 1);
        break;
    }

    Frustum frustum(v.viewProjection);
    const int mask = cam.cullingMask();

    // Opaque meshes: one batch per (mesh, texture, sidedness), filled with a counting sort.
    groupOf_.clear();
    groups_.clear();
    sort_.clear();
    scratch_.clear();
    transparent_.clear();
    for (Renderer* r : renderers_) {
        const Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->triangleCount() == 0) continue;
        GameObject* go = r->gameObject();
        // Masking with 31 keeps the shift within the bits of an int. Layer 3 is drawn when the
        // mask contains 8.
        if (!((mask >> (go->layer() & 31)) & 1)) continue;
        Matrix4 m = r->transform()->localToWorldMatrix();
        const Bounds& lb = mesh->bounds();
        Vector3 c = Vector3(m * Vector4(lb.center, 1.f));
        // The largest axis scale keeps the bounding sphere big enough under uneven scaling: half
        // extents of 1, 1, 1 scaled by 1, 2, 1 give a radius of about 1.73 * 2 = 3.46.
        float scale = std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
        if (!frustum.Intersects(c, glm::length(lb.extents) * scale)) continue;
        const Material& mat = r->sharedMaterial() ? *r->sharedMaterial() : *Material::Default();
        if (mat.isTransparent()) {
            // The squared distance sorts the same as the distance and saves a root.
            Vector3 d = c - v.cameraPosition;
            transparent_.push_back({glm::dot(d, d), mesh, mat.mainTexture().get(), mat.doubleSided(), MakeInstance(m, mat)});
            continue;
        }
        GroupKey key{mesh, mat.mainTexture().get(), mat.doubleSided()};
        // Groups are numbered in the order they first appear. sort_ holds the group number and
        // scratch_ the instance of the same mesh, so both must grow together.
        auto [it, inserted] = groupOf_.try_emplace(key, static_cast<int>(groups_.size()));
        if (inserted) groups_.push_back(key);
        sort_.push_back(it->second);
        scratch_.push_back(MakeInstance(m, mat));
    }
    // Counts are stored one place up, so the running sum turns them into start positions. For
    // groups 0, 1, 0 the counts 0, 2, 1 become 0, 2, 3: group 0 starts at 0 with two instances and
    // group 1 at 2 with one.
    counts_.assign(groups_.size() + 1, 0);
    for (int g : sort_) ++counts_[g + 1];
    for (std::size_t g = 1; g < counts_.size(); ++g) counts_[g] += counts_[g - 1];
    list.instances.resize(scratch_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        MeshBatch b;
        b.mesh = groups_[g].mesh;
        b.texture = groups_[g].texture;
        b.doubleSided = groups_[g].doubleSided;
        b.first = counts_[g];
        b.count = counts_[g + 1] - counts_[g];
        list.opaque.push_back(b);
    }
    // The start positions now serve as write positions and move on with each instance, so the
    // batches above had to be read from them first. In the example the three instances land at 0,
    // 2 and 1.
    for (std::size_t i = 0; i < sort_.size(); ++i) list.instances[counts_[sort_[i]]++] = scratch_[i];

    // Transparent meshes after them, farthest first, merged where neighbours share a batch.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const TransparentItem& a, const TransparentItem& b) { return a.distance2 > b.distance2; });
    // Only neighbours are merged, because joining batches further apart would break the
    // far-to-near order that blending needs. Meshes A, A, B, A give three batches.
    for (const TransparentItem& t : transparent_) {
        int at = static_cast<int>(list.instances.size());
        list.instances.push_back(t.instance);
        if (!list.transparent.empty()) {
            MeshBatch& last = list.transparent.back();
            if (last.mesh == t.mesh && last.texture == t.texture && last.doubleSided == t.doubleSided &&
                last.first + last.count == at) {
                ++last.count;
                continue;
            }
        }
        list.transparent.push_back({t.mesh, t.texture, at, 1, t.doubleSided});
    }

    for (BlobShadow* b : shadows_) {
        if (!((mask >> (b->gameObject()->layer() & 31)) & 1)) continue;
        Vector3 p = b->transform()->position();
        float h = std::max(0.f, p.y - b->groundHeight());
        // The shadow shrinks and fades as the object rises. At height 1 with a fade height of 4,
        // fade is 0.75, the radius is 0.9 of the full one and the opacity 0.75 of it. A fade
        // height of 0 or less turns fading off.
        float fade = b->fadeHeight() > 0 ? Mathf::Clamp01(1.f - h / b->fadeHeight()) : 1.f;
        float radius = b->radius() * (0.6f + 0.4f * fade);
        if (fade <= 0.f || radius <= 0.f) continue;
        Vector3 g(p.x, b->groundHeight(), p.z);
        if (!frustum.Intersects(g, radius)) continue;
        list.blobs.push_back({Vector4(g, radius), Vector4(b->opacity() * fade, 0, 0, 0)});
    }

    // Each system with live particles gets a batch of its own, whose range is the part it has just
    // appended. Particles are not tested against the frustum.
    for (ParticleSystem* ps : particles_) {
        if (!((mask >> (ps->gameObject()->layer() & 31)) & 1)) continue;
        int first = static_cast<int>(list.particles.size());
        ps->AppendInstances(list.particles);
        int count = static_cast<int>(list.particles.size()) - first;
        if (count > 0) list.particleBatches.push_back({ps->texture().get(), ps->additive(), first, count});
    }
}

// Returns true only when the camera drew on the surface. A camera with a target texture gives
// false even after drawing, so RenderFrame knows that the surface is still empty.
bool RenderSystem::RenderCamera(const Camera& cam, bool toSurface) {
    GraphicsDevice& dev = surface_->device();
    RenderTexture* target = cam.targetTexture();
    if (target) {
        if (!dev.PrepareTarget(*target)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, target->gpu().fbo);
    } else if (!toSurface) {
        return false;
    } else {
        surface_->BindDrawTarget();
    }
    Rect r = cam.pixelRect();
    // A view smaller than one pixel is skipped, and it does not count as having drawn the surface.
    if (r.width < 1 || r.height < 1) return false;
    ViewParams v;
    v.viewportX = static_cast<int>(r.x);
    v.viewportY = static_cast<int>(r.y);
    v.viewportWidth = static_cast<int>(r.width);
    v.viewportHeight = static_cast<int>(r.height);
    BuildDrawList(cam, v, list_);
    dev.DrawView(v, list_);
    if (target) {
        auto& h = target->gpu();
        // A separate resolve buffer means the picture has to be copied there before it can be read
        // as a plain texture. Source and destination have the same size, as OpenGL requires when
        // resolving samples.
        if (h.resolveFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, h.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, h.resolveFbo);
            glBlitFramebuffer(0, 0, h.width, h.height, 0, 0, h.width, h.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        surface_->BindDrawTarget();
        return false;
    }
    return true;
}

// Draws one camera at once, outside the frame loop. It neither presents nor runs overlays and
// captures.
void RenderSystem::RenderCameraNow(Camera& camera) {
    if (!surface_ || !surface_->MakeCurrent()) return;
    RenderCamera(camera, true);
}

void RenderSystem::RenderFrame() {
    // The context must be current before any GL call below; if that fails the whole frame is
    // skipped and pending captures wait.
    if (!surface_ || !surface_->MakeCurrent()) return;
    SyncScreen();
    GraphicsDevice& dev = surface_->device();
    dev.ResetCounters();

    // Sorts a copy, so cameras_ keeps its order of enabling. The stable sort lets that order
    // decide between equal depths.
    std::vector<Camera*> order = cameras_;
    std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    bool drewSurface = false;
    for (Camera* c : order) {
        if (!c->isActiveAndEnabled()) continue;
        // A camera that does not clear needs something under it; the first one to draw provides it.
        if (!drewSurface && !c->targetTexture() &&
            (c->clearFlags() == CameraClearFlags::Depth || c->clearFlags() == CameraClearFlags::Nothing)) {
            surface_->BindDrawTarget();
            dev.ResetState(surface_->width(), surface_->height());
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // The |= always runs the call on its right. Written with a short-circuiting or, it would
        // stop drawing cameras after the first success.
        drewSurface |= RenderCamera(*c, true);
    }
    surface_->BindDrawTarget();
    dev.ResetState(surface_->width(), surface_->height());
    if (!drewSurface) {
        // Nothing to show: a plain dark picture rather than whatever the buffer held.
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (!overlays_.empty()) {
        OverlayContext ctx{surface_->width(), surface_->height(), Screen::dpi(), &dev};
        for (std::size_t i = 0; i < overlays_.size(); ++i) {
            // The function is copied and the list read by index, because an overlay may add or
            // remove overlays while it draws, which can move the entries or empty this one.
            auto draw = overlays_[i].draw;
            if (!draw) continue;
            draw(ctx);
            // An overlay may leave other GL state behind, so the next one starts from a known
            // state again.
            surface_->BindDrawTarget();
            dev.ResetState(surface_->width(), surface_->height());
        }
        std::erase_if(overlays_, [](const Overlay& o) { return !o.draw; });
    }

    if (!captures_.empty()) {
        // Taken out before the callbacks run, so a capture requested from inside a callback waits
        // for the next frame.
        auto pending = std::move(captures_);
        captures_.clear();
        Image img;
        // A window is read before Present, since its back buffer is undefined after the swap. An
        // offscreen surface is read after it, because its read target holds the frame presented
        // last.
        if (surface_->isWindow()) {
            surface_->BindReadTarget();
            img = dev.ReadPixels(0, 0, surface_->width(), surface_->height());
        }
        surface_->Present();
        if (!surface_->isWindow()) {
            surface_->BindReadTarget();
            img = dev.ReadPixels(0, 0, surface_->width(), surface_->height());
            surface_->BindDrawTarget();
        }
        for (auto& fn : pending) fn(img);
    } else {
        surface_->Present();
    }
    // Read after the overlays, so whatever they drew through the device is counted as well.
    drawCalls_ = dev.drawCalls();
    triangles_ = dev.trianglesDrawn();
    ++framesDrawn_;
}

}  // namespace Engine
