/*
 * Works out what the screens say about the current level and keeps the stored progress that goes
 * with it. The title behaviours take the pack and global level from shared state, pass them
 * through titlesFor and write the results to their text nodes. LevelCompleted stores a world as
 * finished when its last level is passed, and congratulationRule later turns those flags into home
 * screen messages. The other behaviours work alone: the hint countdown calls back into the in-game
 * controller, while the rest show nodes, clone an environment, quit or keep a node centred.
 */
#include "flow/titles.h"

#include <cctype>
#include <cmath>

#include "flow/links.h"
#include "flow/play_helper.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"
#include "state/worlds.h"

namespace flow {

namespace {

void write(platform::Text* t, const std::string& s) {
    if (t) t->text = s;
}

std::string upper(std::string s) {
    // The cast matters because toupper is undefined for negative char values other than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The long title's prefix of a pack ("" for none).
std::string longPrefix(int pack) {
    switch (pack) {
        case 1: return "EASY 1";
        case 2: return "EASY 2";
        case 3: return "MASTER";
        case 4: return "GENIUS";
        case 5: return "NUEVOS";
        case 6:
        case 7: return "MIX";
        case 8: return "MANIAC";
        default: return {};
    }
}

// The packs of the three worlds: header, pack label and panel title.
std::string worldLabel(int pack) {
    switch (pack) {
        case 1: return "EASY";
        case 2: return "MEDIUM";
        case 4: return "HARD";
        default: return {};
    }
}

Titles currentTitles() {
    return titlesFor(state::ModeManager::parte, state::PlayMonitor::nivelActual);
}

}  // namespace

// With 50 levels per pack, global level 53 in pack 2 gives 53 - 50 = 3, and global level 100 gives
// 50, the pack's last.
int packLevel(int global, int pack) {
    return global - state::kLevelsPerPack * (pack - 1);
}

// Fields left empty tell the callers to leave their text alone. Pack 2 with global level 53 gives
// "EASY 2  LEVEL 3", header "LEVEL 3", label "MEDIUM" and panel "LEVEL-3"; pack 3 with level 120
// gives "MASTER  LEVEL 20", no header or label, and panel "LEVEL-0".
Titles titlesFor(int pack, int global) {
    Titles t;
    const std::string n = std::to_string(packLevel(global, pack));
    const std::string prefix = longPrefix(pack);
    if (!prefix.empty()) t.longTitle = prefix + "  LEVEL " + n;
    t.shortTitle = "LEVEL " + n;
    const std::string label = worldLabel(pack);
    if (!label.empty()) {
        t.header = "LEVEL " + n;
        t.packLabel = label;
        t.panelTitle = "LEVEL-" + n;
    } else {
        t.panelTitle = "LEVEL-0";
    }
    return t;
}

void Leveltexto::onFirstRun() {
    const Titles t = currentTitles();
    if (t.longTitle.empty()) return;  // packs 9 … 11: nothing of its own
    for (platform::Text* x : {textoFront, textoPerfil1, textoPerfil2, textoPerfil3, textoSombra}) write(x, t.longTitle);
    for (platform::Text* x : texto) write(x, t.shortTitle);
}

void Leveltexto1::onFirstRun() {
    const Titles t = currentTitles();
    for (platform::Text* x : texto) write(x, t.shortTitle);
}

void PlayHeader::onFirstRun() {
    const Titles t = currentTitles();
    if (t.header.empty()) return;
    write(shadow, t.header);
    write(face, t.header);
}

void labelParte::onFirstRun() {
    const Titles t = currentTitles();
    if (!t.packLabel.empty()) write(label1, t.packLabel);
}

void LevelComplete::onFirstRun() {
    platform::PreferenceStore& prefs = runtime().prefs();
    const std::string key = state::keys::levelMaxP(state::ModeManager::parte);
    // The value is the global level, not the level within the pack. Replaying 53 when 57 is stored
    // changes nothing.
    if (prefs.getInt(key, 0) < state::PlayMonitor::nivelActual) prefs.setInt(key, state::PlayMonitor::nivelActual);
}

void LevelCompleted::onFirstRun() {
    const int pack = state::ModeManager::parte;
    const bool world = pack == 1 || pack == 2 || pack == 4;
    // Packs outside the three worlds get 0, which can't equal the pack size, so they never show
    // the last-level panel or mark a world finished.
    const int n = world ? packLevel(state::PlayMonitor::nivelActual, pack) : 0;
    if (n == state::kLevelsPerPack) {
        show(panel1, false);
        show(panel2, true);
        runtime().prefs().setInt(state::keys::worldFinished(state::LevelButton::current_world), 1);
    }
    write(labelLevel1, "LEVEL-" + std::to_string(n));
    FlowLinks::call(FlowLinks::completeSound);
}

void LevelCompleted::onActivated() {
    switchAreas(false);
}

void LevelCompleted::onDeactivated() {
    switchAreas(true);
}

void LevelCompleted::switchAreas(bool on) {
    auto set = [on](platform::Node* n) {
        if (!n) return;
        // Only the volume is switched; the node itself stays as it is, and a node without a box is
        // skipped.
        if (auto* box = n->get<platform::BoxVolume>()) box->setEnabled(on);
    };
    set(area1);
    set(area2);
    for (platform::Node* n : moreAreas) set(n);
}

// Gives at most one message per call, so several finished worlds are announced over successive
// visits, lowest index first. The flags are read before this call stores its own, so the message
// for all worlds comes at the earliest one call after the last world's. Once that is stored, each
// later call returns empty.
std::string congratulationRule(platform::PreferenceStore& prefs) {
    if (prefs.getInt(state::keys::kAllDone, 0) == 1) return {};
    bool allDone = true;
    int firstToCongratulate = -1;
    for (int w = 0; w < state::kWorldCount; ++w) {
        const bool completed = prefs.getInt(state::keys::worldFinished(w), 0) == 1;
        const bool done = prefs.getInt(state::keys::worldDone(w), 0) == 1;
        allDone = allDone && done;
        if (completed && !done && firstToCongratulate < 0) firstToCongratulate = w;
    }
    if (allDone) {
        prefs.setInt(state::keys::kAllDone, 1);
        return upper("All levels are completed.More levels coming soon");
    }
    if (firstToCongratulate < 0) return {};
    // Marks the world as announced, so the next call passes over it and can reach the next
    // finished one.
    prefs.setInt(state::keys::worldDone(firstToCongratulate), 1);
    return upper("All levels in " + state::LevelButton::worlds[static_cast<std::size_t>(firstToCongratulate)] +
                 " mode are completed");
}

void Congratulation::onFirstRun() {
    // Requested on every first run, whether or not there is a message to show.
    FlowLinks::call(FlowLinks::showInterstitial);
    const std::string text = congratulationRule(runtime().prefs());
    if (text.empty()) return;
    show(congrats, true);
    write(msg, text);
}

// Each showing of the node starts a full countdown again and writes "10" at once, without waiting
// for a frame.
void Timer::onActivated() {
    timer = kSeconds;
    text_ = node().get<platform::Text>();
    showSeconds();
}

void Timer::onFrame() {
    // The rewarded video that unlocked the hint may still cover the game: the hint's ten seconds
    // start once the player sees the board.
    if (FlowLinks::adCovers()) return;
    timer -= runtime().clock().realDeltaTime;
    // Text is refreshed only while time remains, so the last number seen is 1 and the hint closes
    // in place of a 0.
    if (timer > 0) showSeconds();
    else if (ph) ph->CloseHint();
}

void Timer::showSeconds() {
    // Rounds up, so 9.4 still reads 10 and 0.2 reads 1; the clamp keeps a negative rest from
    // showing.
    if (text_) text_->text = std::to_string(static_cast<int>(std::ceil(std::max(timer, 0.0f))));
}

void CajaSolution::onFirstRun() {
    show(buttonOk, true);
    show(buttonCancel, true);
}

void Activate::onFirstRun() {
    platform::Camera* cam = runtime().mainCamera();
    // Without a camera or a child there is nothing to show, and front() on an empty list would be
    // undefined.
    if (!cam || cam->node().children().empty()) return;
    cam->node().children().front()->setActive(true);
}

void ApplicationManager::Quit() {
    runtime().requestQuit();
}

bool ApplicationManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"Quit", &ApplicationManager::Quit}});
}

void EnvLoader::onFirstRun() {
    if (!environments.empty()) {
        // The turn advances before it is used, so from the start value 0 a list of three gives
        // entries 1, 2, 0. The remainder also keeps the index in range when the next screen's list
        // is shorter. A name with no template still uses up its turn.
        i = (i + 1) % static_cast<int>(environments.size());
        if (platform::TemplateRef t = runtime().findTemplate(environments[static_cast<std::size_t>(i)])) {
            // The template's own placement: its recipe places its root.
            runtime().instantiate(t);
        } else {
            platform::log::write("There is no environment template " + environments[static_cast<std::size_t>(i)] + ".");
        }
    }
    runtime().remove(node());
}

void GrupoLev0_1::place() {
    platform::Camera* cam = runtime().mainCamera();
    if (!cam || !esferaControl) return;
    const platform::Vec2 size = runtime().input().screenSize();
    // Half the screen size is the centre pixel; recomputing it each frame follows camera moves and
    // size changes.
    const platform::Ray ray = cam->screenPointToRay(size * 0.5f, size);
    esferaControl->setPosition(ray.origin);  // the ray starts on the near plane
}

float Helper::GetMouseAxis(platform::Runtime& rt, int axis) {
    if (axis == 0) return rt.input().axis("Mouse X");
    if (axis == 1) return rt.input().axis("Mouse Y");
    return 0;
}

}  // namespace flow
