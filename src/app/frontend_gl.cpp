// Front end with drawing: the SDL2 desktop window (GLES 3 context) and the EGL offscreen
// renderer used for headless screenshots.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "app/frontend.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/frame_pacing.h"
#include "platform/log.h"
#include "platform/ui.h"
#ifdef ACEQUIA_OPENAL
#include "platform/openal/audio_openal.h"
#endif

namespace app {

namespace {

// Two ways of drawing share one GL renderer type here: this class draws into an offscreen surface
// for screenshots, and runWindow draws into an SDL window while feeding SDL events to the
// runtime's input. In both, the context comes first, the renderer is created on top of it, and
// teardown runs the other way round. This class owns its context and renderer, and a picture can
// be written only after render has run at least once.
class EglOffscreenRenderer : public OffscreenRenderer {
public:
    EglOffscreenRenderer(std::unique_ptr<platform::gl::OffscreenContext> ctx,
                         std::unique_ptr<platform::gl::Renderer> r)
        : ctx_(std::move(ctx)), renderer_(std::move(r)) {}
    ~EglOffscreenRenderer() override {
        // Releasing the renderer's GL objects acts on whichever context is current, so this one
        // has to be made current first.
        ctx_->bind();
        renderer_.reset();
    }
    void render(platform::Runtime& rt) override {
        // Another context may have become current since the last call, so it is bound again for
        // each frame.
        ctx_->bind();
        renderer_->render(rt, ctx_->width(), ctx_->height());
        drawn_ = true;
    }
    bool writePng(const std::filesystem::path& file, std::string* error) override {
        // Before the first render the surface holds no picture, so this fails with a reason
        // instead of writing undefined pixels.
        if (!drawn_) {
            if (error) *error = "nothing has been drawn yet";
            return false;
        }
        auto px = ctx_->readPixels();
        return platform::gl::writePng(file, ctx_->width(), ctx_->height(), px, error);
    }

private:
    // Declared before the renderer, so it is constructed first and destroyed last.
    std::unique_ptr<platform::gl::OffscreenContext> ctx_;
    std::unique_ptr<platform::gl::Renderer> renderer_;
    bool drawn_ = false;
};

// Keys the game reads; anything else is ignored.
bool mapKey(SDL_Keycode k, platform::Key* out) {
    using platform::Key;
    switch (k) {
        case SDLK_LEFT:
            *out = Key::Left;
            return true;
        case SDLK_RIGHT:
            *out = Key::Right;
            return true;
        case SDLK_UP:
            *out = Key::Up;
            return true;
        case SDLK_DOWN:
            *out = Key::Down;
            return true;
        case SDLK_a:
            *out = Key::A;
            return true;
        case SDLK_d:
            *out = Key::D;
            return true;
        case SDLK_w:
            *out = Key::W;
            return true;
        case SDLK_s:
            *out = Key::S;
            return true;
        case SDLK_ESCAPE:
        // The Back key of Android devices and Escape on a keyboard act as the same key.
        case SDLK_AC_BACK:
            *out = Key::Back;
            return true;
        default:
            // The output stays unwritten here, so callers must check the result before they read
            // it.
            return false;
    }
}

// SDL numbers the buttons left, middle, right, while the runtime's input takes left, right, middle
// as 0, 1, 2. Other buttons give -1, which must not be passed on.
int mouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height, std::string* why) {
    auto ctx = platform::gl::OffscreenContext::create(width, height, why);
    if (!ctx) return nullptr;
    // The renderer needs a current context, hence the order. If this step fails, the context is
    // released on return and the reason is already in `why`.
    auto r = platform::gl::Renderer::create(why);
    if (!r) return nullptr;
    return std::make_unique<EglOffscreenRenderer>(std::move(ctx), std::move(r));
}

// The window plays sound through OpenAL when a device opens; otherwise one line says so and the
// game plays on silently.
static void startSound(platform::Runtime& rt) {
#ifdef ACEQUIA_OPENAL
    std::string why;
    if (auto audio = platform::openal::open(&why)) {
        platform::AudioMixer::of(rt).setBackend(std::move(audio));
        return;
    }
    std::fprintf(stderr, "acequia: no sound (%s); playing silently.\n", why.c_str());
#else
    (void)rt;
    std::fprintf(stderr, "acequia: built without sound; playing silently.\n");
#endif
}

int runWindow(platform::Runtime& rt, const WindowOptions& options, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return 3;
    };
    // Use EGL for the ES context where the platform offers both.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#if defined(__linux__) && !defined(__ANDROID__)
    // A Linux desktop session names its display server; without one there is nothing to open
    // (and SDL's probing would only print noise).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display: ") + SDL_GetError());
    // SDL falls back to drivers that show nothing when there is no display server.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy" ||
        std::string_view(driver) == "evdev") {
        std::string reason =
            std::string("no display (SDL video driver \"") + (driver ? driver : "none") + "\")";
        SDL_Quit();
        return fail(reason);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Four samples per pixel when the display offers them; else a plain window.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    auto openWindow = [&] {
        return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    };
    SDL_Window* win = openWindow();
    if (!win) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        win = openWindow();
    }
    if (!win) {
        std::string reason = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return fail(reason);
    }
    SDL_GLContext gl = SDL_GL_CreateContext(win);
    if (!gl) {
        // Some drivers refuse a multisampled context: try once more without.
        SDL_DestroyWindow(win);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        win = openWindow();
        gl = win ? SDL_GL_CreateContext(win) : nullptr;
    }
    if (!win) {
        std::string reason = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return fail(reason);
    }
    if (!gl) {
        std::string reason = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        SDL_DestroyWindow(win);
        SDL_Quit();
        return fail(reason);
    }
    SDL_GL_MakeCurrent(win, gl);
    // Swap at the display's rate; fall back to our own pacing when there is no vertical sync.
    bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    std::string err;
    auto renderer = platform::gl::Renderer::create(&err);
    if (!renderer) {
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(win);
        SDL_Quit();
        return fail("the renderer cannot start: " + err);
    }
    platform::UiSystem::of(rt);
    startSound(rt);

    bool running = true;
    auto prevQuit = rt.host().quit;
    rt.host().quit = [&running, prevQuit] {
        running = false;
        if (prevQuit) prevQuit();
    };
    auto prevAwake = rt.host().keepAwake;
    rt.host().keepAwake = [](bool on) { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); };
    // Web addresses open in the desktop's browser; only http and https, so data cannot start
    // other programs through other schemes.
    auto prevUrl = rt.host().openUrl;
    rt.host().openUrl = [](std::string_view url) {
        std::string u(url);
        bool web = u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0;
        if (!web || u.find_first_of(" \t\r\n\"'") != std::string::npos) {
            platform::log::write("Refused to open \"" + u + "\": only http and https addresses are opened.");
            return;
        }
        if (SDL_OpenURL(u.c_str()) != 0) platform::log::write("Cannot open " + u + ": " + SDL_GetError());
    };
    // A desktop has no share sheet: the text goes to the clipboard.
    auto prevShare = rt.host().share;
    rt.host().share = [](std::string_view text) {
        std::string t(text);
        if (SDL_SetClipboardText(t.c_str()) == 0)
            platform::log::write("Shared text copied to the clipboard.");
    };

    platform::Input& in = rt.input();
    int drawW = options.width, drawH = options.height, winW = options.width, winH = options.height;
    auto updateSize = [&] {
        SDL_GetWindowSize(win, &winW, &winH);
        SDL_GL_GetDrawableSize(win, &drawW, &drawH);
        in.setScreenSize({static_cast<float>(drawW), static_cast<float>(drawH)});
    };
    updateSize();
    // Window points to drawable pixels, origin bottom-left.
    auto toScreen = [&](float x, float y) {
        float sx = winW > 0 ? static_cast<float>(drawW) / winW : 1,
              sy = winH > 0 ? static_cast<float>(drawH) / winH : 1;
        return platform::Vec2{x * sx, drawH - y * sy};
    };
    std::unordered_map<SDL_FingerID, int> fingers;
    int nextFinger = 0;
    // The finger that drives the pointer (a flag and an id rather than an optional, which gcc
    // misreads as possibly uninitialised here).
    bool hasPrimary = false;
    SDL_FingerID primary = 0;
    int refresh = 60;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(win), &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    // Vertical sync when it really paces; else our own pacing (see platform/frame_pacing.h).
    platform::FramePacer pacer(vsync, refresh);
    Uint64 lastSwap = SDL_GetPerformanceCounter();

    Uint64 freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter();
    while (running && !rt.quitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESIZED)
                        updateSize();
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        in.feedPointer(
                            toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID) {
                        int b = mouseButton(e.button.button);
                        in.feedPointer(
                            toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                        if (b >= 0) in.feedButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                    }
                    break;
                case SDL_MOUSEWHEEL:
                    in.feedScroll(static_cast<float>(e.wheel.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Touch coordinates are normalised to the window.
                    platform::Vec2 p{e.tfinger.x * drawW, (1.0f - e.tfinger.y) * drawH};
                    platform::TouchPhase phase = e.type == SDL_FINGERDOWN ? platform::TouchPhase::Began
                                                 : e.type == SDL_FINGERUP ? platform::TouchPhase::Ended
                                                                          : platform::TouchPhase::Moved;
                    if (e.type == SDL_FINGERDOWN) {
                        fingers[e.tfinger.fingerId] = nextFinger++;
                        if (!hasPrimary) {
                            hasPrimary = true;
                            primary = e.tfinger.fingerId;
                        }
                    }
                    auto it = fingers.find(e.tfinger.fingerId);
                    if (it == fingers.end()) break;  // a finger that went down before the window had focus
                    in.feedTouch(it->second, phase, p);
                    // The first finger down also drives the pointer, as a mouse would.
                    if (hasPrimary && primary == e.tfinger.fingerId) {
                        in.feedPointer(p);
                        if (e.type == SDL_FINGERDOWN) in.feedButton(0, true);
                        if (e.type == SDL_FINGERUP) {
                            in.feedButton(0, false);
                            hasPrimary = false;
                        }
                    }
                    if (e.type == SDL_FINGERUP) fingers.erase(e.tfinger.fingerId);
                    if (fingers.empty()) nextFinger = 0;
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    platform::Key k;
                    if (!e.key.repeat && mapKey(e.key.keysym.sym, &k)) in.feedKey(k, e.type == SDL_KEYDOWN);
                    break;
                }
                default:
                    break;
            }
        }
        if (!running) break;
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / freq);
        last = now;
        // A stall (a dragged window, a breakpoint) must not turn into one huge step.
        dt = std::clamp(dt, 0.0f, 0.25f);
        rt.frame(dt);
        renderer->render(rt, drawW, drawH);
        SDL_GL_SwapWindow(win);
        const Uint64 swapped = SDL_GetPerformanceCounter();
        const bool wasSelfPaced = pacer.selfPaced();
        const double sleep = pacer.afterSwap(static_cast<double>(swapped - lastSwap) / freq,
                                             static_cast<double>(swapped - now) / freq);
        lastSwap = swapped;
        if (pacer.selfPaced() && !wasSelfPaced)
            platform::log::write("Vertical sync does not pace this display; the window paces itself at 60 frames per second.");
        if (sleep > 0) SDL_Delay(static_cast<Uint32>(sleep * 1000));
    }
    renderer.reset();
    // Back to the silent back end: the sound device is closed with the window.
    platform::AudioMixer::of(rt).setBackend(nullptr);
    rt.host().quit = prevQuit;
    rt.host().keepAwake = prevAwake;
    rt.host().openUrl = prevUrl;
    rt.host().share = prevShare;
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

}  // namespace app
