// EGL set-up for drawing without a display.
#include "platform/gl/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace platform::gl {

namespace {

// Tries the surfaceless platform first and the default display second, and accepts a display only
// once eglInitialize has succeeded on it. The flag is written only on success and tells create
// whether the context needs a pbuffer.
EGLDisplay openDisplay(bool* surfaceless) {
    // Mesa's surfaceless platform needs neither a display server nor a GPU (it falls back to
    // the software rasteriser).
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // With EGL_NO_DISPLAY this asks for the client extensions; an EGL that doesn't support that
    // query returns null, so ext is tested before strstr reads it.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (getPlatformDisplay && ext && std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) {
            *surfaceless = true;
            return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) {
        *surfaceless = false;
        return d;
    }
    return EGL_NO_DISPLAY;
}

}  // namespace

// Builds in a fixed order: display, configuration, context, surface, then the framebuffers, which
// need the context current. Up to the point where the object exists, each failure has to destroy
// by hand what was made before it. On success the context stays current with the drawing
// framebuffer bound.
std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string* why, int samples) {
    auto fail = [&](const char* reason) -> std::unique_ptr<OffscreenContext> {
        if (why) *why = reason;
        return nullptr;
    };
    if (width <= 0 || height <= 0) return fail("the offscreen size must be positive");
    bool surfaceless = false;
    EGLDisplay dpy = openDisplay(&surfaceless);
    if (dpy == EGL_NO_DISPLAY) return fail("no EGL display is available");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL does not offer OpenGL ES");
    // A surface type of 0 puts no demand on the configuration, which suits a context without a
    // surface; otherwise it must support pbuffers. Alpha and depth sizes aren't asked for, because
    // the drawing goes into renderbuffers with their own formats.
    const EGLint attrs[] = {EGL_SURFACE_TYPE,
                            surfaceless ? 0 : EGL_PBUFFER_BIT,
                            EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_ES3_BIT,
                            EGL_RED_SIZE,
                            8,
                            EGL_GREEN_SIZE,
                            8,
                            EGL_BLUE_SIZE,
                            8,
                            EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, attrs, &config, 1, &count) || count < 1)
        return fail("EGL has no OpenGL ES 3 configuration");
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttrs);
    if (ctx == EGL_NO_CONTEXT) return fail("EGL cannot create an OpenGL ES 3 context");
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        // One pixel is enough: this surface only lets the context become current, and the picture
        // goes into the framebuffer object at its full size.
        const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(dpy, config, pb);
        if (surface == EGL_NO_SURFACE) {
            eglDestroyContext(dpy, ctx);
            return fail("EGL cannot create a pbuffer surface");
        }
    }
    // In the surfaceless case both surfaces are EGL_NO_SURFACE, so the context becomes current
    // with no default framebuffer behind it.
    if (!eglMakeCurrent(dpy, surface, surface, ctx)) {
        if (surface != EGL_NO_SURFACE) eglDestroySurface(dpy, surface);
        eglDestroyContext(dpy, ctx);
        return fail("EGL cannot make the OpenGL ES context current");
    }
    // From here the object owns the context and the surface, so a later return through fail
    // releases them in the destructor. The plain new is needed because the constructor is private
    // and out of reach for make_unique.
    std::unique_ptr<OffscreenContext> c(new OffscreenContext());
    c->display_ = dpy;
    c->context_ = ctx;
    c->surface_ = surface;
    c->width_ = width;
    c->height_ = height;
    GLuint fbo, rb[2];
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    // Stored before the completeness check, so that the destructor also deletes these names when
    // the check fails.
    c->fbo_ = fbo;
    c->color_ = rb[0];
    c->depth_ = rb[1];
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return fail("the offscreen framebuffer is incomplete (size too large?)");
    // Not getting multisampling is no error: the single-sampled framebuffer then stays bound and
    // in use. Width and height must be set before this call, which sizes its storage from them.
    c->makeMultisampled(samples);
    return c;
}

// GL names can be deleted only while their context is current, so it is made current first; if
// that fails the deletions are skipped. The context is then released before it is destroyed,
// because EGL puts off destroying a context that is still current.
OffscreenContext::~OffscreenContext() {
    auto dpy = static_cast<EGLDisplay>(display_);
    if (eglMakeCurrent(dpy, static_cast<EGLSurface>(surface_), static_cast<EGLSurface>(surface_),
                       static_cast<EGLContext>(context_))) {
        // GL ignores the name 0, so the two multisampled entries do no harm when that framebuffer
        // was never made.
        GLuint rb[4] = {color_, depth_, msColor_, msDepth_};
        glDeleteRenderbuffers(4, rb);
        glDeleteFramebuffers(1, &fbo_);
        if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    }
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(dpy, static_cast<EGLSurface>(surface_));
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
    // The display stays initialised: other contexts of this process may still use it.
}

// Picks the multisampled framebuffer when there is one. The viewport isn't touched, so setting it
// is left to the drawing code.
void OffscreenContext::bind() {
    auto dpy = static_cast<EGLDisplay>(display_);
    eglMakeCurrent(dpy, static_cast<EGLSurface>(surface_), static_cast<EGLSurface>(surface_),
                   static_cast<EGLContext>(context_));
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
}

// Lowers the request to what the context offers: 8 with a limit of 4 gives 4. Below 2 nothing is
// created and samples_ stays 1.
void OffscreenContext::makeMultisampled(int samples) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples = std::min(samples, static_cast<int>(most));
    if (samples < 2) return;
    GLuint rb[2];
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    msColor_ = rb[0];
    msDepth_ = rb[1];
    // The error check also catches storage that could not be allocated.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR) {
        samples_ = samples;
        return;
    }
    // Not available here: draw single-sampled.
    glDeleteRenderbuffers(2, rb);
    // Deleting the bound framebuffer drops the binding to 0, so fbo_ has to be bound again for the
    // caller.
    glDeleteFramebuffers(1, &msFbo_);
    msFbo_ = msColor_ = msDepth_ = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Leaves the context current but, after a resolve, fbo_ bound instead of the multisampled
// framebuffer; call bind again before drawing more.
std::vector<std::uint8_t> OffscreenContext::readPixels() {
    bind();
    if (msFbo_) {
        // Resolve the samples into the single-sampled framebuffer, then read that.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        // A resolve needs identical rectangles and matching colour formats on both sides; both are
        // GL_RGBA8 at the same size.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    }
    // The cast comes first so that the whole product is computed in size_t; 640 by 480 gives
    // 1,228,800 bytes.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's first row is the bottom one.
    std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside inwards. With 5 rows, 0 swaps with 4 and 1 with 3, while the
    // middle row stays where it is.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = px.data() + y * row;
        std::uint8_t* b = px.data() + (height_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return px;
}

}  // namespace platform::gl
