/*
 * Renders without a window, using an EGL context that has no surface and draws into its own
 * framebuffers. Create opens the process-wide display, makes the context, then the device and
 * finally the targets; each step needs the one before. With multisampling there are two
 * framebuffers: drawing goes to the first, and Present resolves it into the second, which
 * ReadPixels reads. Without it, one framebuffer serves both. GL calls act on the current context,
 * so Resize, ReadPixels and the destructor make theirs current first.
 */
#include "tarn/engine/render/OffscreenSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/render/Gl.h"

namespace Engine {

namespace {

// One EGL display for the process: initialising it is slow and Mesa keeps it per process anyway.
EGLDisplay SharedDisplay(std::string& error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    // The display is opened once, and a failure is remembered as well, so later calls repeat the
    // first answer without trying again. error is overwritten each time, with an empty text after
    // a success.
    if (tried) {
        error = failure;
        return display;
    }
    tried = true;
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The surfaceless platform needs no window system. The extension text can be null where EGL
    // has no client extensions, hence the check before searching it; the default display is the
    // fallback.
    if (getPlatformDisplay && clientExt && std::strstr(clientExt, "EGL_MESA_platform_surfaceless"))
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        // Resetting the display lets callers detect either failure by comparing with
        // EGL_NO_DISPLAY alone.
        display = EGL_NO_DISPLAY;
        failure = "no EGL display can be opened (is Mesa's EGL installed?)";
    } else if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        display = EGL_NO_DISPLAY;
        failure = "EGL offers no OpenGL ES";
    }
    error = failure;
    return display;
}

}  // namespace

// Returns null and sets error if a step fails.
std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(const OffscreenOptions& o, std::string& error) {
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384) {
        error = "the offscreen size must be between 1 and 16384 pixels a side";
        return nullptr;
    }
    EGLDisplay dpy = SharedDisplay(error);
    if (dpy == EGL_NO_DISPLAY) return nullptr;
    const char* ext = eglQueryString(dpy, EGL_EXTENSIONS);
    if (!ext || !std::strstr(ext, "EGL_KHR_surfaceless_context")) {
        error = "EGL cannot make a context without a surface (EGL_KHR_surfaceless_context is missing)";
        return nullptr;
    }
    // No surface type: the context draws only into its own framebuffers.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked too.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        error = "EGL has no configuration for OpenGL ES 3";
        return nullptr;
    }
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error = "EGL cannot make an OpenGL ES 3.0 context";
        return nullptr;
    }
    std::unique_ptr<OffscreenSurface> s(new OffscreenSurface());
    // From here the surface owns the context, so each early return below destroys it through the
    // destructor.
    s->context_ = ctx;
    s->requestedSamples_ = std::max(0, o.samples);
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        error = "EGL cannot make the offscreen context current";
        return nullptr;
    }
    if (!s->CreateDevice(error)) return nullptr;
    // MakeTargets reads the stored size and the device's sample limit, so both have to be in place
    // before it runs.
    s->SetSize(o.width, o.height);
    if (!s->MakeTargets(error)) return nullptr;
    return s;
}

OffscreenSurface::~OffscreenSurface() {
    std::string ignored;
    EGLDisplay dpy = SharedDisplay(ignored);
    if (!context_ || dpy == EGL_NO_DISPLAY) return;
    Detach();
    // Deleting GL objects works on the current context, so this one is made current before the
    // targets and device go. If that fails, the deletes are skipped rather than run against
    // another context.
    if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) {
        MarkCurrent();
        FreeTargets();
        DestroyDevice();
    }
    // A context that is still current would only be marked for deletion, so it is released first.
    // Afterwards no context is current on this thread, and another surface has to be made current
    // before it draws.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
}

bool OffscreenSurface::MakeCurrent() {
    std::string ignored;
    EGLDisplay dpy = SharedDisplay(ignored);
    // Both records must agree before the switch is skipped: other code may have changed EGL's
    // context without the engine's own record noticing.
    if (Surface::Current() == this && eglGetCurrentContext() == static_cast<EGLContext>(context_)) return true;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) return false;
    MarkCurrent();
    return true;
}

// Replaces the targets with ones of the stored size. After a failure the names made so far stay in
// the fields, where the next FreeTargets finds them.
bool OffscreenSurface::MakeTargets(std::string& error) {
    FreeTargets();
    // The request itself is kept unchanged for later resizes. One sample counts as none, which
    // avoids a resolve step: a request of 8 on a device limited to 4 gives 4, and a request of 1
    // gives 0.
    int samples = std::min(requestedSamples_, device_->maxSamples());
    if (samples == 1) samples = 0;
    glGenFramebuffers(1, &drawFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glGenRenderbuffers(1, &drawColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, drawColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
    glGenRenderbuffers(1, &drawDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer cannot be made";
        return false;
    }
    // Multisampled pixels can't be read directly, so a single-sampled colour buffer is added to
    // receive them. It needs no depth.
    if (samples > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the offscreen resolve framebuffer cannot be made";
            return false;
        }
    }
    samples_ = samples;
    // Leaves the draw framebuffer bound and cleared to opaque black, since new renderbuffers start
    // with undefined contents.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return Gl::CheckErrors("making the offscreen framebuffer");
}

// Needs this surface's context to be current. Zeroing the names makes a second call harmless and
// matters to Present and BindReadTarget, which take a nonzero resolveFbo_ to mean multisampling.
void OffscreenSurface::FreeTargets() {
    if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    for (unsigned* rb : {&drawColor_, &drawDepth_, &resolveColor_})
        if (*rb) glDeleteRenderbuffers(1, rb);
    drawFbo_ = drawColor_ = drawDepth_ = resolveFbo_ = resolveColor_ = 0;
}

void OffscreenSurface::BindDrawTarget() { glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_); }

// Changes only the read binding. With multisampling this is the image of the last Present, so
// drawing done since then is not in it.
void OffscreenSurface::BindReadTarget() { glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : drawFbo_); }

void OffscreenSurface::Present() {
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Source and target rectangles are the same because a multisample resolve can't scale. The
        // draw framebuffer is bound again afterwards, so the next frame doesn't land in the
        // resolved image.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    }
    // Without a swap nothing else makes the driver finish the frame; a flush keeps frames from piling up.
    glFlush();
}

// Accepts the same range as Create. An unchanged size keeps the picture; a new one replaces the
// targets, so the old picture is lost.
bool OffscreenSurface::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    if (width == width_ && height == height_) return true;
    if (!MakeCurrent()) return false;
    SetSize(width, height);
    std::string error;
    if (!MakeTargets(error)) {
        Log::ErrorF("Cannot resize the offscreen surface: {}", error);
        return false;
    }
    return true;
}

// Returns an empty image if the context can't be made current. The draw framebuffer is bound again
// at the end because BindReadTarget may have moved the read binding.
Image OffscreenSurface::ReadPixels() {
    if (!MakeCurrent()) return {};
    BindReadTarget();
    Image img = device_->ReadPixels(0, 0, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    return img;
}

}  // namespace Engine
