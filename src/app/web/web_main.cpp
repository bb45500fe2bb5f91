// The browser front end: the game on a WebGL 2 canvas through emscripten's html5 API. The page
// (index.html) mounts the data directory from the browser's storage, then calls acequia_start;
// from there the browser's animation frames drive the runtime's main loop. Mouse and touch feed
// the platform's input, Escape is the back key, a hidden page stops the loop as a phone's app
// switch does, and every completed file write is synced to the browser's storage.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/web/web_hooks.h"
#include "content/ads_content.h"
#include "content/content.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/gl/renderer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#ifdef ACEQUIA_OPENAL
#include "platform/openal/audio_openal.h"
#endif

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0;  // sharper than this costs fill rate a phone does not have
constexpr const char* kDataDir = "/data";

struct WebApp {
    platform::Runtime rt;
    std::unique_ptr<platform::gl::Renderer> renderer;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int drawW = 0, drawH = 0;
    double cssW = 0, cssH = 0, ratio = 1;
    double lastMs = 0;
    bool hidden = false;
    bool quitting = false;
    std::uint64_t syncedWrites = 0;
    std::unordered_map<int, int> fingers;  // browser touch identifier -> platform finger id
    int nextFinger = 0;
    bool hasPrimary = false;
    int primary = 0;
    double frameWorkMs = 0;  // the game's own work in the last frame (update and draw)
};

WebApp* web = nullptr;

// CSS pixels of the canvas to drawable pixels, origin bottom-left as the platform counts.
platform::Vec2 toScreen(double x, double y) {
    double sx = web->cssW > 0 ? web->drawW / web->cssW : 1, sy = web->cssH > 0 ? web->drawH / web->cssH : 1;
    return {static_cast<float>(x * sx), static_cast<float>(web->drawH - y * sy)};
}

void updateSize() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    int dw = std::max(1, static_cast<int>(std::lround(w * ratio))), dh = std::max(1, static_cast<int>(std::lround(h * ratio)));
    if (dw != web->drawW || dh != web->drawH) {
        emscripten_set_canvas_element_size(kCanvas, dw, dh);
        web->drawW = dw;
        web->drawH = dh;
        web->rt.input().setScreenSize({static_cast<float>(dw), static_cast<float>(dh)});
    }
    web->cssW = w;
    web->cssH = h;
    web->ratio = ratio;
}

// Files written since the last sync go to the browser's storage (IDBFS), one sync at a time.
void syncWrittenFiles() {
    std::uint64_t done = platform::files::completedWrites();
    if (done == web->syncedWrites) return;
    web->syncedWrites = done;
    EM_ASM({
        if (Module.acequiaSyncing) { Module.acequiaSyncAgain = true; return; }
        const run = () => {
            Module.acequiaSyncing = true;
            FS.syncfs(false, (err) => {
                Module.acequiaSyncing = false;
                if (err) console.error('acequia: cannot store the data directory: ' + err);
                Module.acequiaSynced = (Module.acequiaSynced || 0) + 1;
                if (Module.acequiaSyncAgain) { Module.acequiaSyncAgain = false; run(); }
            });
        };
        run();
    });
}

void frame() {
    if (!web || web->hidden) return;
    double now = emscripten_get_now();
    double dt = web->lastMs > 0 ? (now - web->lastMs) / 1000.0 : 1.0 / 60.0;
    web->lastMs = now;
    // A stalled tab must not turn into one huge step.
    dt = std::clamp(dt, 0.0, 0.25);
    updateSize();
    web->rt.frame(static_cast<float>(dt));
    web->renderer->render(web->rt, web->drawW, web->drawH);
    web->frameWorkMs = emscripten_get_now() - now;
    syncWrittenFiles();
    if (web->rt.quitRequested() && !web->quitting) {
        web->quitting = true;
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.acequiaQuit) Module.acequiaQuit(); });
    }
}

// Sound through OpenAL, which the browser plays with Web Audio; without it the game is silent.
void startSound() {
#ifdef ACEQUIA_OPENAL
    std::string why;
    if (auto audio = platform::openal::open(&why)) {
        platform::AudioMixer::of(web->rt).setBackend(std::move(audio));
        return;
    }
    std::fprintf(stderr, "acequia: no sound (%s); playing silently.\n", why.c_str());
#endif
}

// Browsers start Web Audio suspended until the page is touched or clicked: every press resumes
// the contexts that are not running yet (cheap once they run).
void resumeSound() {
    EM_ASM({
        if (typeof AL === 'undefined' || !AL.contexts) return;
        for (var k in AL.contexts) {
            var c = AL.contexts[k];
            if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
        }
    });
}

int mouseButton(unsigned short b) { return b == 0 ? 0 : b == 2 ? 1 : b == 1 ? 2 : -1; }

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    platform::Input& in = web->rt.input();
    in.feedPointer(toScreen(e->targetX, e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) resumeSound();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
        int b = mouseButton(e->button);
        if (b >= 0) in.feedButton(b, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    }
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    web->rt.input().feedScroll(e->deltaY < 0 ? 1.0f : e->deltaY > 0 ? -1.0f : 0.0f);
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    platform::Input& in = web->rt.input();
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) resumeSound();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        platform::Vec2 p = toScreen(t.targetX, t.targetY);
        bool began = type == EMSCRIPTEN_EVENT_TOUCHSTART;
        bool ended = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        if (began) {
            web->fingers[t.identifier] = web->nextFinger++;
            if (!web->hasPrimary) {
                web->hasPrimary = true;
                web->primary = t.identifier;
            }
        }
        auto it = web->fingers.find(t.identifier);
        if (it == web->fingers.end()) continue;
        platform::TouchPhase phase = began ? platform::TouchPhase::Began
                                     : ended ? platform::TouchPhase::Ended
                                             : platform::TouchPhase::Moved;
        in.feedTouch(it->second, phase, p);
        // The first finger down also drives the pointer, as a mouse would.
        if (web->hasPrimary && web->primary == t.identifier) {
            in.feedPointer(p);
            if (began) in.feedButton(0, true);
            if (ended) {
                in.feedButton(0, false);
                web->hasPrimary = false;
            }
        }
        if (ended) web->fingers.erase(it);
    }
    if (web->fingers.empty()) web->nextFinger = 0;
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return EM_FALSE;
    std::string key = e->key;
    platform::Key k;
    if (key == "Escape" || key == "Backspace") k = platform::Key::Back;
    else if (key == "ArrowLeft") k = platform::Key::Left;
    else if (key == "ArrowRight") k = platform::Key::Right;
    else if (key == "ArrowUp") k = platform::Key::Up;
    else if (key == "ArrowDown") k = platform::Key::Down;
    else return EM_FALSE;
    web->rt.input().feedKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

// A hidden page is an app sent to the background: the game stops (no frames; the page
// suspends its sound), its files are stored, and the clock does not count the time away when
// the page comes back.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    web->hidden = e->hidden;
    web->lastMs = 0;
    if (e->hidden) syncWrittenFiles();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    web->renderer.reset();  // its objects died with the context
    platform::log::write("The WebGL context was lost; waiting for it to come back.");
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    emscripten_webgl_make_context_current(web->context);
    std::string why;
    web->renderer = platform::gl::Renderer::create(&why);
    if (!web->renderer) platform::log::write("The renderer cannot start again: " + why);
    return EM_TRUE;
}

void installHostServices() {
    auto& host = web->rt.host();
    // Only http and https addresses are opened, in a new tab.
    host.openUrl = [](std::string_view url) {
        std::string u(url);
        if (!app::web::isWebAddress(u)) {
            platform::log::write("Refused to open \"" + u + "\": only http and https addresses are opened.");
            return;
        }
        EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, u.c_str());
    };
    host.share = [](std::string_view text) {
        std::string t(text);
        EM_ASM(
            {
                const text = UTF8ToString($0);
                if (navigator.share) navigator.share({text : text}).catch(() => {});
                else if (navigator.clipboard) navigator.clipboard.writeText(text).then(
                    () => { if (Module.acequiaToast) Module.acequiaToast('Copied to the clipboard'); },
                    () => {});
            },
            t.c_str());
    };
    host.keepAwake = [](bool on) {
        EM_ASM(
            {
                if (!('wakeLock' in navigator)) return;
                if ($0) navigator.wakeLock.request('screen').then((l) => { Module.acequiaWakeLock = l; }, () => {});
                else if (Module.acequiaWakeLock) { Module.acequiaWakeLock.release(); Module.acequiaWakeLock = null; }
            },
            on ? 1 : 0);
    };
}

bool createContext() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    attrs.premultipliedAlpha = EM_FALSE;
    web->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (web->context <= 0) return false;
    emscripten_webgl_make_context_current(web->context);
    return true;
}

void registerCallbacks() {
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, onWheel);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE,
                                             reinterpret_cast<em_webgl_context_callback>(onContextLost));
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE,
                                                 reinterpret_cast<em_webgl_context_callback>(onContextRestored));
}

void fail(const std::string& why) {
    std::fprintf(stderr, "acequia: %s\n", why.c_str());
    EM_ASM({ if (Module.acequiaFailed) Module.acequiaFailed(UTF8ToString($0)); }, why.c_str());
}

}  // namespace

extern "C" {

// Called by the page once the data directory is mounted and loaded. `query` is the page
// address's query text; only the options of app::web::parseQuery are read from it.
EMSCRIPTEN_KEEPALIVE int acequia_start(const char* query) {
    if (web) return 0;
    web = new WebApp;
    app::Options start = app::web::parseQuery(query ? query : "");
    platform::files::dataDirectory() = platform::files::Directory(kDataDir);
    web->rt.setPreferenceStore(std::make_unique<platform::PreferenceStore>(std::string(kDataDir) + "/preferences.txt"));
    web->syncedWrites = platform::files::completedWrites();
    if (!createContext()) {
        fail("this browser cannot draw WebGL 2");
        return 0;
    }
    std::string why;
    web->renderer = platform::gl::Renderer::create(&why);
    if (!web->renderer) {
        fail("the renderer cannot start: " + why);
        return 0;
    }
    updateSize();
    content::registerAll(web->rt);
    // Simulated ads when the page asks for them (?ads=on, ?ads=fill=0.9,seed=7).
    content::AdSetup ads;
    ads.options = start.ads;
    if (auto bytes = platform::files::dataDirectory().read("ads.settings"))
        ads.settingsText = std::string(bytes->begin(), bytes->end());
    if (!content::setUpAds(web->rt, ads, &why)) platform::log::write(why);
    platform::UiSystem::of(web->rt);
    installHostServices();
    startSound();
    if (!app::startScreen(start, web->rt)) {
        fail("the first screen cannot be shown");
        return 0;
    }
    registerCallbacks();
    emscripten_set_main_loop(frame, 0, false);
    EM_ASM({ if (Module.acequiaStarted) Module.acequiaStarted(); });
    return 1;
}

// Test hooks for the browser test: where a named point of the screen is (CSS pixels), the game
// screen's report, and the time the game's own work took in the last frame.
EMSCRIPTEN_KEEPALIVE const char* acequia_point(const char* name) {
    static std::string out;
    out = web ? app::web::pointJson(web->rt, name ? name : "", web->drawW, web->drawH, web->cssW, web->cssH) : "null";
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* acequia_next_drag() {
    static std::string out;
    out = web ? app::web::nextDragJson(web->rt, web->drawW, web->drawH, web->cssW, web->cssH) : "null";
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* acequia_report() {
    static std::string out;
    out = web ? app::web::reportJson(web->rt) : "null";
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE double acequia_frame_work_ms() { return web ? web->frameWorkMs : 0; }

}  // extern "C"

// Mounts the data directory on the browser's storage, loads what is stored there, then starts
// the game with the page address's options.
int main() {
    EM_ASM({
        try { FS.mkdir('/data'); } catch (e) {}
        FS.mount(IDBFS, {}, '/data');
        FS.syncfs(true, (err) => {
            if (err) console.error('acequia: cannot read the stored data directory: ' + err);
            ccall('acequia_start', 'number', ['string'], [location.search]);
        });
    });
    return 0;
}
