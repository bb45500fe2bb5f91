// The "Game" screen: the level loader with the piece catalogue, the level monitor and the
// completion monitor, the floor of the board, the camera pivot with the play controls (dragging,
// swipe rotation), the level's random look (backdrop, effects, sky tint) and the headless report.
//
// The board's size is not stored in a level: once the loader has built the board, the floor is
// laid out for the size the pieces imply (docs/geometry.md) and the camera pivot `EsferaCamera`
// is put at the board's centre.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "board/piece_setup.h"
#include "board/play_controls.h"
#include "content/ads_content.h"
#include "content/board_framing.h"
#include "content/colour_blind.h"
#include "content/board_hash.h"
#include "content/game_look.h"
#include "content/content.h"
#include "content/game_flow.h"
#include "content/menu_screens.h"
#include "content/pieces.h"
#include "content/registry.h"
#include "content/relay_templates.h"
#include "levels/loader.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui_build.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "state/worlds.h"
#include "water/visuals.h"

namespace content {

namespace {

using platform::Node;
using platform::Vec3;

constexpr float kFloorY = -0.25f;
constexpr float kCameraDistance = 150.0f;
constexpr float kCameraHeight = 130.0f;

// Counts the frames the game screen has run.
class GameFrames : public platform::Behaviour {
public:
    static inline GameFrames* me = nullptr;
    int frames = 0;
    void onCreated() override { me = this; }
    void onFrame() override { ++frames; }
    void onRemoved() override {
        if (me == this) me = nullptr;
    }
};

// Keeps the whole board in view: places the camera along its line of sight to the pivot so that
// the board (with a few stack levels) fits the screen's free area for its current shape,
// landscape or portrait (content/board_framing.h).
class BoardFraming : public platform::Behaviour {
public:
    int boardSize = 5;
    void onLateFrame() override {
        auto* cam = node().get<platform::Camera>();
        platform::Vec2 size = runtime().input().screenSize();
        if (!cam || size.x <= 0 || size.y <= 0) return;
        // An ad banner across the top takes that part of the screen: the board is framed in what
        // is left below it (content/board_framing.h).
        const float banner = std::clamp(adBannerHeight(runtime()) / size.y, 0.0f, 0.5f);
        const Vec3 along = Vec3{0, kCameraHeight, -kCameraDistance}.normalized();
        const Framing f = frameGameBoard(boardSize, cam->fieldOfView, size.x / size.y, along, banner);
        if (!baseRotation_) baseRotation_ = node().localRotation();
        node().setLocalRotation(*baseRotation_ * platform::Quat::axisAngle({1, 0, 0}, -f.pitch));
        node().setLocalPosition(f.position(along));
    }

private:
    std::optional<platform::Quat> baseRotation_;
};

// Lays out the floor cells and places the camera pivot for the board the loader built.
class GameBoard : public platform::Behaviour {
public:
    static inline GameBoard* me = nullptr;
    int boardSize = 5;
    void onCreated() override { me = this; }
    void onRemoved() override {
        if (me == this) me = nullptr;
    }
    void onFirstRun() override {
        if (auto* loader = levels::SaveLoadManager::instance) boardSize = board::boardSizeFor(loader->save);
        buildFloor();
        Node& pivot = placePivot();
        // Dragging, the rotation areas and the swipe rotation of the pivot, for this board's size.
        const board::PlayControls controls = board::addPlayControls(runtime(), nullptr, &pivot, boardSize);
        wireRotationAreas(runtime(), controls.areas);
    }

private:
    void buildFloor() {
        platform::Runtime& rt = runtime();
        Node& suelo = rt.createNode("Suelo");
        suelo.setActive(false);  // configured before its behaviour is created
        auto grass = boardFloor(1, boardSize, "Suelo");
        auto& config = suelo.add<board::ConfigSuelo>();
        config.material1 = boardFloor(1, boardSize, "Suelo1");
        config.material2 = boardFloor(2, boardSize, "Suelo2");
        config.material3 = boardFloor(3, boardSize, "Suelo3");
        const float low = board::lowestCell(boardSize);
        const float span = 20.0f * static_cast<float>(boardSize);
        const float centre = low + 10.0f * static_cast<float>(boardSize - 1);
        suelo.setPosition({centre, kFloorY, centre});
        suelo.add<platform::MeshRenderer>(platform::meshes::box({span, 0.5f, span}), grass);
        for (int i = 0; i < boardSize; ++i) {
            for (int j = 0; j < boardSize; ++j) {
                const float x = low + 20.0f * static_cast<float>(i);
                const float z = low + 20.0f * static_cast<float>(j);
                Node& cell = rt.createNode("Celda_" + std::to_string(static_cast<int>(x)) + "_" +
                                               std::to_string(static_cast<int>(z)),
                                           &suelo);
                cell.setPosition({x, kFloorY, z});
                cell.setTag("Map");
                auto& box = cell.add<platform::BoxVolume>();
                box.size = {20, 0.5f, 20};
            }
        }
        suelo.setActive(true);
    }

    Node& placePivot() {
        platform::Runtime& rt = runtime();
        const float centre = board::lowestCell(boardSize) + 10.0f * static_cast<float>(boardSize - 1);
        Node& pivot = rt.createNode("EsferaCamera");
        pivot.setPosition({centre, 0, centre});
        Node& cam = rt.createNode("Main Camera", &pivot);
        cam.setTag("MainCamera");
        cam.setLocalPosition(Vec3{0, kCameraHeight, -kCameraDistance});
        cam.setRotation(platform::lookRotation(Vec3{0, -kCameraHeight, kCameraDistance}.normalized()));
        auto& c = cam.add<platform::Camera>();
        c.fieldOfView = 40.0f;
        cam.add<BoardFraming>().boardSize = boardSize;
        dressSun(rt.createNode("Sol"));
        focusShadows({centre, 0, centre}, boardSize);
        return pivot;
    }
};

// The rotation-help overlay: a band near the bottom of the screen that neither takes presses nor
// hides the board. The level monitor shows or hides it; the first turn of the board hides it.
Node& buildRotationHelp(platform::Runtime& rt) {
    auto& canvas = platform::widgets::canvas(rt, "CanvasAyuda");
    auto& band = platform::widgets::panel(canvas.node(), "helpRotate", {0, 0, 0, 0.45f});
    band.node().get<platform::RectTransform>()->place({0.5f, 0}, {0, 16}, {600, 80});
    platform::widgets::label(band.node(), "Swipe to turn the board", 34);
    return band.node();
}

void buildGame(platform::Runtime& rt) {
    board::defineLayers();
    // The loader first: its first run builds the board before anything else on the screen starts.
    auto& loader = rt.createNode("SaveLoadManager").add<levels::SaveLoadManager>();
    loader.templates = pieceTemplates(rt);
    for (auto t : relayTemplates(rt)) loader.templates.push_back(t);

    Node& rotationHelp = buildRotationHelp(rt);
    rt.createNode("PlayMonitor").add<state::PlayMonitor>().helpRotate = &rotationHelp;
    // The controller with its panels, the hint, the tutorial, the environment, the dialog host.
    addGameFlow(rt, loader, &rotationHelp);
    rt.createNode("Tablero").add<GameBoard>();
    rt.createNode("GameFrames").add<GameFrames>();
    buildGameLook(rt);
    addColourBlindLook(rt);  // the stored colour-blind setting's palette and symbol marks
    addGameMenus(rt);
    addAdManager(rt);  // the run's ad manager, when this is the first screen to hold it
}

// Level k within its world for a global level number (the levels of the three worlds; any other
// number counts from its pack the same way).
int levelInWorld(int global) {
    if (global <= 0) return 0;
    return (global - 1) % state::kLevelsPerPack + 1;
}

std::string jsonBool(bool b) {
    return b ? "true" : "false";
}

}  // namespace

void resetGameScreen() {
    GameFrames::me = nullptr;
    GameBoard::me = nullptr;
}

void registerGameScreen(platform::Runtime& rt) {
    rt.registerScreen("Game", buildGame);
}

bool startGame(platform::Runtime& rt, int level, bool solution, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (level < 0) return fail("the level number must not be negative");
    if (!rt.hasScreen("Game")) return fail("there is no game screen");
    // A desktop development run is one with a development directory.
    levels::LoaderSettings::developmentRun = platform::files::developmentDirectory().valid();
    const levels::Directories dirs = levels::loaderDirectories();
    const levels::FileLocation packaged = levels::packagedLevel(level);
    const levels::FileLocation dev = levels::developmentLevel(level);
    const bool devFile = levels::LoaderSettings::developmentRun && dirs.development.exists(dev.name);
    if (!devFile && !platform::resources::exists(packaged.name))
        return fail("there is no level " + std::to_string(level) + " (no level file \"" + packaged.name + "\")" +
                    (level == 0 ? "; levels are numbered from 1" : ""));

    state::PlayMonitor::nivelActual = level;
    state::SelectLevel::var_solucion = solution ? 1 : 0;
    state::SelectLevel::var_design = 0;
    state::LevelButton::current_level = levelInWorld(level);
    const int pack = level > 0 ? (level - 1) / state::kLevelsPerPack + 1 : 1;
    if (state::validPack(pack)) state::ModeManager::parte = pack;
    // A level of a pack no world plays records no world progress (-1: no world).
    state::LevelButton::current_world = state::worldOfPack(pack);
    if (!rt.loadScreenNow("Game")) return fail("the game screen could not be built");
    // Start the screen's behaviours now, so the board stands when this returns.
    rt.flushFirstRuns();
    if (auto* loader = levels::SaveLoadManager::instance; loader && !loader->loadError.empty())
        return fail(loader->loadError);
    return true;
}

std::string gameReport(platform::Runtime& rt) {
    if (rt.currentScreen() != "Game") return {};
    auto* loader = levels::SaveLoadManager::instance;
    int pieces = 0;
    if (loader) pieces = static_cast<int>(loader->pieces().size());
    auto* helper = state::PlayHelper::me;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"pieces\":%d,\"goals\":%d,\"goal_pieces\":%d,\"markers\":%d,\"solved\":%s,"
                  "\"frames\":%d,\"board\":%d,\"solution\":%d,\"hash\":\"%s\"}",
                  state::PlayMonitor::nivelActual, pieces, helper ? helper->max_tree : 0,
                  state::countGoalPieces(rt), state::countMarkers(rt),
                  jsonBool(helper && helper->solved()).c_str(), GameFrames::me ? GameFrames::me->frames : 0,
                  GameBoard::me ? GameBoard::me->boardSize : 0, loader ? loader->solution : 0,
                  boardHashText(rt).c_str());
    std::string report = buf;
    report.insert(report.size() - 1, flowReportFields(rt));
    return report;
}

}  // namespace content
