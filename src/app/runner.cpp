/*
 * Reads the command line into Options and carries out the run it asks for. run deals with the
 * listing options first, then hands over to random play, a headless run or a window. Headless and
 * windowed runs prepare in the same order: statics, runtime, directories, content, ads, first
 * screen; the ad setup, for one, reads a file from the data directory chosen just before. When no
 * window opens, the windowed run plays levels through the headless one. The functions print their
 * own errors and return the process exit code, where 2 stands for a run that could not be prepared
 * or completed.
 */
#include "app/runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/frontend.h"
#include "content/ads_content.h"
#include "content/content.h"
#include "content/monkey.h"
#include "content/statics.h"
#include "content/designer_screens.h"
#include "platform/ad_network_sim.h"
#include "platform/files.h"
#include "platform/host_services.h"
#include "platform/resources.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/text_numbers.h"
#include "state/level_state.h"

namespace app {

namespace {

// Levels played headless when no window can be opened.
constexpr int kHeadlessLevels = 3;
// The largest input script read (a script is a few lines a move).
constexpr std::size_t kScriptReadLimit = std::size_t{4} << 20;

// The whole text must be a number: "12" gives 12, while "12x", " 12", "+12" and a value too big
// for int fail. After a failure `out` may already have been changed ("12x" leaves 12 in it), so
// use it only when the result is true.
bool toInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// Whether a file name ends in ".png" (any case).
bool endsWithPng(const std::string& name) {
    // For a shorter name size() - 4 would wrap round and substr would throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// `s` safe to print on a terminal: control bytes and bytes that are not plain ASCII as \xNN.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            // Four characters and the closing null are the most that is written: byte 0x1b becomes
            // \x1b. A backslash in the input is passed on as it is, so the result is for reading,
            // not for converting back.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    return out;
}

// A data directory named on the command line must be one the game can keep its files in: it is
// made when missing, and a probe file is written and removed. The reason on failure.
std::optional<std::string> unusableDataDirectory(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "it is not a directory";
    // A directory that already exists is no error here, and the call sets ec afresh, so what the
    // queries above left in it is not reported.
    fs::create_directories(dir, ec);
    if (ec) return "it cannot be made (" + ec.message() + ")";
    const std::uint8_t probe[1] = {'1'};
    std::string why;
    if (!platform::files::writeAtomic(dir / ".acequia-probe", probe, &why)) return "nothing can be written there (" + why + ")";
    // The outcome of the removal is ignored: the write has already given the answer.
    fs::remove(dir / ".acequia-probe", ec);
    return std::nullopt;
}

// --data-dir wins; without it a windowed run takes the platform's default directory, and a
// headless run sets neither a data directory nor a preference store. Must run before setUpAds,
// which looks for ads.settings in the directory set here.
void setUpDirectories(const Options& o, platform::Runtime& rt, bool windowed) {
    namespace fs = std::filesystem;
    fs::path data;
    if (!o.dataDir.empty()) data = o.dataDir;
    else if (windowed) data = platform::files::defaultDataDirectory();
    if (!data.empty()) {
        // Assigning through the returned reference replaces the directory for later callers as
        // well, not just for this runtime.
        platform::files::dataDirectory() = platform::files::Directory(data);
        rt.setPreferenceStore(std::make_unique<platform::PreferenceStore>(data / "preferences.txt"));
    }
    if (!o.devDir.empty()) platform::files::developmentDirectory() = platform::files::Directory(o.devDir);
}

// The ads of the run: on in a window, off headless unless --ads is given (so headless runs stay
// the same from run to run and machine to machine); false (with a message) on a bad settings
// file or option.
bool setUpAds(const Options& o, platform::Runtime& rt, bool windowed) {
    content::AdSetup setup;
    setup.onByDefault = windowed;
    setup.options = o.ads;
    // A file named with --ads-settings has to be readable, or the run stops. The ads.settings file
    // in the data directory is optional: when it is missing, settingsText stays as AdSetup made
    // it.
    if (!o.adsSettings.empty()) {
        auto bytes = platform::files::readFile(o.adsSettings);
        if (!bytes) {
            std::fprintf(stderr, "acequia: cannot read the ad settings %s\n", o.adsSettings.c_str());
            return false;
        }
        setup.settingsText = std::string(bytes->begin(), bytes->end());
    } else if (auto bytes = platform::files::dataDirectory().read("ads.settings")) {
        setup.settingsText = std::string(bytes->begin(), bytes->end());
    }
    std::string why;
    if (!content::setUpAds(rt, setup, &why)) {
        std::fprintf(stderr, "acequia: %s\n", why.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Tries the most specific request first: a designer screen with a level, then a game level, then a
// named screen, then a default. Prints the reason itself when it returns false, so callers only
// have to choose an exit code.
bool startScreen(const Options& o, platform::Runtime& rt) {
    std::string why;
    if (o.level && !o.screen.empty()) {
        // A designer screen working on level N (the number its files are saved under).
        if (!content::startDesigner(rt, o.screen, *o.level, &why)) {
            std::fprintf(stderr, "acequia: cannot open %s on level %d: %s\n", o.screen.c_str(), *o.level, why.c_str());
            return false;
        }
        return true;
    }
    if (o.level) {
        if (!content::startGame(rt, *o.level, o.solution, &why)) {
            std::fprintf(stderr, "acequia: cannot start level %d: %s\n", *o.level, why.c_str());
            return false;
        }
        return true;
    }
    std::string name = o.screen;
    if (name.empty()) {
        // The home screen when there is one; else the first level of the game.
        if (!rt.hasScreen("Home") && rt.hasScreen("Game")) {
            if (content::startGame(rt, 1, false, &why)) return true;
            std::fprintf(stderr, "acequia: cannot start level 1: %s\n", why.c_str());
            return false;
        }
        // Reached only when Home exists or Game does not, so RenderDemo is taken only when both
        // are missing.
        for (const char* candidate : {"Home", "RenderDemo"})
            if (rt.hasScreen(candidate)) {
                name = candidate;
                break;
            }
    }
    // Neither candidate is registered: fall back on the first name the runtime lists.
    if (name.empty()) {
        auto names = rt.screenNames();
        if (names.empty()) {
            std::fprintf(stderr, "acequia: this build has no screens\n");
            return false;
        }
        name = names.front();
    }
    if (!rt.loadScreenNow(name)) {
        std::fprintf(stderr, "acequia: there is no screen named \"%s\" (try --list-screens)\n", name.c_str());
        return false;
    }
    return true;
}

namespace {

// Plays without a window at the fixed step o.frameTime, so game time does not depend on the
// machine's speed. The phases run in order: preparation, the script's opening frame, autoplay, the
// rest of the script, the trailing frames, the screenshot, the report. Returns 0 on success, 1 for
// --autoplay without a level and 2 for other failures.
int runHeadless(const Options& o) {
    content::resetGame();  // every game starts from the statics' start values
    state::GameController::is_dev_mode = o.developer;
    platform::Runtime rt;
    // There is no window to report a size, so the input gets it from the options; the screenshot
    // below uses the same width and height.
    rt.input().setScreenSize({static_cast<float>(o.width), static_cast<float>(o.height)});
    if (!o.dataDir.empty())
        if (auto why = unusableDataDirectory(o.dataDir)) {
            std::fprintf(stderr, "acequia: the data directory %s cannot be used: %s\n", o.dataDir.c_str(), why->c_str());
            return 2;
        }
    setUpDirectories(o, rt, false);
    // Headless, sharing, pages, keeping awake and quitting are only recorded (and logged).
    auto hostRecord = platform::recordHostServices(rt);
    content::registerAll(rt);
    if (!setUpAds(o, rt, false)) return 2;

    std::optional<platform::InputScript> script;
    if (!o.script.empty()) {
        std::string why;
        auto bytes = platform::files::readFile(o.script, kScriptReadLimit, &why);
        if (!bytes) {
            std::fprintf(stderr, "acequia: cannot read the script %s: %s\n", o.script.c_str(), why.c_str());
            return 2;
        }
        std::string error;
        script = platform::InputScript::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
        if (!script) {
            // The message can carry bytes taken from the script file, so it is made printable
            // before it reaches the terminal.
            std::fprintf(stderr, "acequia: %s: %s\n", o.script.c_str(), printable(error).c_str());
            return 2;
        }
        // Lets the script name a point instead of giving coordinates. The lambda refers to rt, so
        // it is only usable while this runtime lives.
        script->setResolver([&rt](std::string_view name) { return content::resolveScriptPoint(rt, name); });
    }
    // parseOptions accepts this combination, so it is caught here, before a screen starts and
    // before *o.level is read below.
    if (o.autoplay && !o.level) {
        std::fprintf(stderr, "acequia: --autoplay needs --level N\n");
        return 1;
    }
    if (!startScreen(o, rt)) return 2;

    // Trailing frames, run after any script or autoplay; 60 when --frames is not given.
    int after = o.frames.value_or(60);
    // The clock starts after the preparation, so ms_per_frame covers frames only, including those
    // of autoplay.
    auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    if (script) {
        // The script starts once the screen has had its first frame to build itself.
        rt.frame(o.frameTime);
        ++frames;
        // The runtime gets a pointer, and the loops below ask this same object for finished() and
        // error(), so `script` must stay in place until the last frame.
        rt.setScript(&*script);
    }
    if (o.autoplay) {
        content::AutoplayResult played = content::autoplay(rt, o.frameTime);
        // Autoplay runs its own frames; adding them keeps both the script cap and the average time
        // per frame right.
        frames += played.frames;
        std::fprintf(stderr, "acequia: level %d: %s\n", *o.level, played.message.c_str());
        if (!played.ok) {
            // The report is printed even after a failed solve, so the state of the board at that
            // point can be seen.
            if (o.report) std::printf("%s\n", content::gameReport(rt).c_str());
            return 2;
        }
    }
    // With a script the run lasts until it ends (bounded), then `after` more frames.
    const int scriptLimit = 100000;
    // `frames` already holds the opening frame and autoplay's, so the cap is on the total: with
    // one opening frame the script gets at most 99999 more. A script error or a request to quit
    // also ends the loop.
    while (script && !script->finished() && script->error().empty() && frames < scriptLimit && !rt.quitRequested()) {
        rt.frame(o.frameTime);
        ++frames;
    }
    if (script && !script->error().empty()) {
        std::fprintf(stderr, "acequia: %s: %s\n", o.script.c_str(), printable(script->error()).c_str());
        return 2;
    }
    // A script still running at the cap did not do what was asked: say so, report, exit 2.
    int status = 0;
    // A script that made the game quit counts as done, so it is left out here and the status stays
    // 0.
    if (script && !script->finished() && !rt.quitRequested()) {
        std::fprintf(stderr, "acequia: %s: cut short after %d frames, before the script ended\n", o.script.c_str(),
                     scriptLimit);
        status = 2;
    }
    // Runs after a script that was cut short too, so its report and screenshot are still made.
    // `frames` grows only with frames really run, even when a quit ends the loop early.
    for (int i = 0; i < after && !rt.quitRequested(); ++i, ++frames) rt.frame(o.frameTime);
    auto t1 = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();

    std::string shotNote;
    if (!o.screenshot.empty()) {
        std::string why;
        // Created only when a screenshot is wanted, so other headless runs need no GL. A missing
        // renderer is only mentioned and leaves the exit code alone, while a failed write ends the
        // run with 2.
        auto renderer = OffscreenRenderer::create(o.width, o.height, &why);
        if (!renderer) {
            std::fprintf(stderr, "acequia: no screenshot: %s\n", why.c_str());
        } else {
            renderer->render(rt);
            if (!renderer->writePng(o.screenshot, &why)) {
                std::fprintf(stderr, "acequia: cannot write the screenshot: %s\n", why.c_str());
                return 2;
            }
            // Set only after the file was written, so the summary below names no screenshot that
            // failed.
            shotNote = o.screenshot;
        }
    }

    if (o.report) {
        std::string r = content::gameReport(rt);
        // An empty report means that the game screen is not the one running.
        if (r.empty()) {
            std::fprintf(stderr, "acequia: --report needs the game screen (use --level N)\n");
            return 2;
        }
        std::printf("%s\n", r.c_str());
        if (o.water) std::printf("%s\n", content::waterReport(rt).c_str());
    } else {
        // With --frames 0 and no script no frame runs, and the average is given as 0 rather than
        // divided by zero. The quoted strings are temporaries that live until the end of the whole
        // printf call, which is what keeps their c_str() pointers valid.
        std::printf("{\"screen\":%s,\"frames\":%d,\"nodes\":%zu,\"behaviours\":%zu,\"ms_per_frame\":%.4f%s}\n",
                    platform::text::jsonQuoted(rt.currentScreen()).c_str(), frames, rt.nodeCount(), rt.behaviourCount(),
                    frames ? ms / frames : 0.0,
                    shotNote.empty() ? "" : (",\"screenshot\":" + platform::text::jsonQuoted(shotNote)).c_str());
    }
    return status;
}

// Random play: prints the summary as JSON; exit 6 when an invariant broke.
int runMonkey(const Options& o) {
    // run calls this only when --monkey was given, which makes reading *o.monkey below valid.
    // Unset --frames means 6000 here, not the 60 of other headless runs.
    content::MonkeyOptions m;
    m.seed = *o.monkey;
    m.frames = o.frames.value_or(6000);
    m.frameTime = o.frameTime;
    m.width = o.width;
    m.height = o.height;
    m.dataDir = o.dataDir;
    content::MonkeySummary s = content::runMonkey(m);
    std::printf("%s\n", s.json().c_str());
    for (const std::string& f : s.failures) std::fprintf(stderr, "acequia: random play broke an invariant: %s\n", f.c_str());
    return s.ok() ? 0 : 6;
}

// Opens the game in a window and returns the window loop's exit code. If that loop reports that it
// could not start, the run goes on headless from the same options.
int runWindowed(const Options& o) {
    content::resetGame();  // every game starts from the statics' start values
    state::GameController::is_dev_mode = o.developer;
    platform::Runtime rt;
    rt.input().setScreenSize({static_cast<float>(o.width), static_cast<float>(o.height)});
    setUpDirectories(o, rt, true);
    content::registerAll(rt);
    if (!setUpAds(o, rt, true)) return 2;
    if (!startScreen(o, rt)) return 2;
    WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    std::string why;
    int code = runWindow(rt, w, &why);
    // 3 is what runWindow returns when it cannot start, with the reason in `why`; any other code
    // is the result of a finished window session.
    if (code != 3) return code;

    // No display: say so, and play the first levels headless instead, with a screenshot of
    // each solved board.
    namespace fs = std::filesystem;
    std::fprintf(stderr, "acequia: no window can be opened (%s); playing the first levels headless instead.\n",
                 why.c_str());
    fs::path dir = fs::temp_directory_path() / "acequia-screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // With --level 5 the fallback plays levels 5, 6 and 7; without --level it plays 1, 2 and 3.
    int first = o.level.value_or(1);
    for (int level = first; level < first + kHeadlessLevels; ++level) {
        // A fresh copy for each level keeps the size, directories and ad options of the command
        // line and replaces only what makes the run headless, solved and reported. runHeadless
        // resets the statics and builds its own runtime, so no level starts from the statics of
        // the one before.
        Options h = o;
        h.headless = true;
        h.level = level;
        h.autoplay = true;
        h.report = true;
        h.frames = 60;
        h.screenshot = (dir / ("level" + std::to_string(level) + ".png")).string();
        // The first level that fails ends the series, and its code becomes the exit code of the
        // program.
        if (int played = runHeadless(h); played != 0) {
            std::fprintf(stderr, "acequia: level %d could not be played headless (exit %d); stopping.\n", level,
                         played);
            return played;
        }
    }
    std::fprintf(stderr, "acequia: screenshots are in %s\n", dir.string().c_str());
    return 0;
}

}  // namespace

// main prints this to stdout for --help and to stderr below a parse error. It is plain text, not
// derived from parseOptions, so an option added there needs its line here.
std::string usage() {
    return "usage: acequia [options]\n"
           "  (no options)            open the game in a desktop window\n"
           "  --level N               start the game screen on global level N\n"
           "  --solution              with --level: show the level's stored solution\n"
           "  --screen NAME           start on the named screen (see --list-screens); a designer\n"
           "                          screen with --level N saves its files as level N\n"
           "  --headless              run without a window, with a fixed frame time\n"
           "  --frames N              headless: frames to run (after the script), default 60\n"
           "  --script FILE           headless: scripted pointer input\n"
           "  --report                headless: print the game screen's report as JSON\n"
           "  --water                 headless: --report, then the board's water piece by piece\n"
           "  --autoplay              headless: solve the level from its stored solution\n"
           "  --monkey SEED           headless: random play for --frames frames (default 6000); exit 6\n"
           "                          when an invariant breaks\n"
           "  --screenshot FILE.png   headless: write the last frame as PNG\n"
           "  --size WxH              screen size, default 1280x720\n"
           "  --data-dir DIR          persistent data directory\n"
           "  --dev-dir DIR           development resource directory (level files tried first)\n"
           "  --ads OPTIONS           simulated ads: off, on, or key=value,... (fill, latency, seed, ...);\n"
           "                          headless runs have no ads unless this is given\n"
           "  --ads-settings FILE     ad settings (default: ads.settings in the data directory)\n"
           "  --list-screens          print the screen names and exit\n"
           "  --list-levels           print the packaged levels (those with a solution get \"*\") and exit\n"
           "  --developer             developer mode: every world and level open\n"
           "  --verbose               print diagnostic log lines\n";
}

// Works in two passes: the first reads the arguments one by one, the second checks which options
// go together, so their order on the command line does not matter. If an option is repeated, the
// last value wins. On failure nothing is returned and `error`, when given, holds the reason.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto fail = [&](std::string why) -> std::optional<Options> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // No option or value is anywhere near this long; a longer one is a mistake or an attack, and
    // is not echoed back whole.
    constexpr std::size_t kLongestArgument = 4096;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].size() > kLongestArgument)
            return fail("argument " + std::to_string(i + 1) + " is too long (" + std::to_string(args[i].size()) +
                        " characters; at most " + std::to_string(kLongestArgument) + ")");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It does not look at the text: "--screen --report" asks for a screen called "--report".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--list-screens") o.listScreens = true;
        else if (a == "--list-levels") o.listLevels = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--developer") o.developer = true;
        else if (a == "--solution") o.solution = true;
        else if (a == "--report") o.report = true;
        else if (a == "--water") o.water = o.report = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--screen") {
            if (!value(o.screen)) return fail("--screen needs a name");
        } else if (a == "--level") {
            int n;
            // The tests run left to right, so n is compared only after toInt has set it. Level 0
            // is accepted, negative numbers are not.
            if (!value(v) || !toInt(v, n) || n < 0) return fail("--level needs a level number");
            o.level = n;
        } else if (a == "--monkey") {
            unsigned long long seed = 0;
            // With no value given, the default result has no error code and would look like a
            // success; the test for an empty v below catches that. The seed is unsigned, so
            // from_chars refuses "-1", and the comparison with the end refuses trailing text.
            auto r = value(v) ? std::from_chars(v.data(), v.data() + v.size(), seed) : std::from_chars_result{};
            if (v.empty() || r.ec != std::errc{} || r.ptr != v.data() + v.size()) return fail("--monkey needs a seed number");
            o.monkey = seed;
        } else if (a == "--frames") {
            int n;
            if (!value(v) || !toInt(v, n) || n < 0) return fail("--frames needs a number of frames");
            o.frames = n;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs WxH");
            auto x = v.find('x');
            int w, h;
            // "1280x720" splits at the first x into 1280 and 720; in "100x100x2" the second part,
            // "100x2", is no number and fails. Both sides must be from 16 to 8192, and the order
            // of the tests means w and h are compared only once set.
            if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 16 || h < 16 ||
                w > 8192 || h > 8192)
                return fail("--size needs WxH, for example 1280x720");
            o.width = w;
            o.height = h;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a file name");
            if (!endsWithPng(o.screenshot)) return fail("--screenshot writes PNG: give a file name ending in .png");
        } else if (a == "--script") {
            if (!value(o.script)) return fail("--script needs a file name");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return fail("--data-dir needs a directory");
        } else if (a == "--dev-dir") {
            if (!value(o.devDir)) return fail("--dev-dir needs a directory");
        } else if (a == "--ads") {
            platform::SimulatedAdConfig check;
            std::string why;
            if (!value(o.ads) || o.ads.empty()) return fail("--ads needs options, for example --ads fill=0.9,seed=7");
            // `check` is thrown away: the options are applied to it only to find mistakes now,
            // before anything starts. The text itself is kept in o.ads for setUpAds.
            if (!platform::applySimulatedAdOptions(check, o.ads, &why)) return fail("--ads: " + why);
        } else if (a == "--ads-settings") {
            if (!value(o.adsSettings)) return fail("--ads-settings needs a file name");
        } else {
            return fail("unknown option " + a);
        }
    }
    // frames and monkey are tested for being present, not for their value, so "--frames 0" and
    // "--monkey 0" need --headless as well. --water is covered because it also sets report.
    if (!o.headless && (!o.script.empty() || o.report || o.autoplay || !o.screenshot.empty() || o.frames || o.monkey))
        return fail("--script, --report, --autoplay, --monkey, --screenshot and --frames need --headless");
    if (o.monkey && (o.level || !o.screen.empty() || !o.script.empty() || o.autoplay))
        return fail("--monkey plays the whole game: it takes no --level, --screen, --script or --autoplay");
    // startScreen hands a screen given with a level to startDesigner, so other screen names are
    // refused here.
    if (!o.screen.empty() && o.level && !content::isDesignerScreen(o.screen))
        return fail("--screen and --level go together only for a designer screen (Levely5 ...)");
    if (!o.screen.empty() && o.autoplay) return fail("--autoplay plays the game screen: use --level N without --screen");
    // startScreen passes the flag on only when it starts the game at a given level; without one it
    // would have no effect.
    if (o.solution && !o.level) return fail("--solution needs --level");
    return o;
}

int run(const Options& o) {
    // The option can only switch verbose logging on: when it is already on, leaving out --verbose
    // does not turn it off.
    platform::log::setVerbose(o.verbose || platform::log::verbose());
    if (o.listLevels) {
        // Packaged levels are the resources "gm" + N; "so" + N is the level's solution.
        std::vector<int> levels;
        for (const std::string& name : platform::resources::names()) {
            int n;
            // "gm12" adds 12, while a name with anything but a number after "gm" is passed over.
            if (name.size() > 2 && name.compare(0, 2, "gm") == 0 && toInt(name.substr(2), n)) levels.push_back(n);
        }
        // Sorted as numbers, so level 2 comes before level 10, which sorting by name would turn
        // round.
        std::sort(levels.begin(), levels.end());
        for (int n : levels)
            std::printf("%d%s\n", n, platform::resources::exists("so" + std::to_string(n)) ? " *" : "");
        return 0;
    }
    if (o.listScreens) {
        // Registering the content is enough to know the names; no screen is loaded.
        platform::Runtime rt;
        content::registerAll(rt);
        for (auto& n : rt.screenNames()) std::printf("%s\n", n.c_str());
        return 0;
    }
    // Tested before headless, since parseOptions lets --monkey through only together with
    // --headless and runHeadless would otherwise take the run.
    if (o.monkey) return runMonkey(o);
    return o.headless ? runHeadless(o) : runWindowed(o);
}

}  // namespace app
