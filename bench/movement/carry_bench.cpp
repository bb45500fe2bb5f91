// Frame time of carrying a block over a wet 7x7 board three levels high, against the same board
// idle. The board is built like the game's pieces: a body per block on "bloque" or layer 0, a water
// controller with five inlet triggers and four shown outlet spheres ("esferas") per block, under a
// perspective camera looking down at the board.
#include <benchmark/benchmark.h>

#include <cmath>

#include "board/block_movement.h"
#include "board/piece_setup.h"
#include "content/pieces.h"
#include "content/registry.h"
#include "content/statics.h"
#include "support/board_layout.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "state/play_monitor.h"
#include "water/junction.h"

namespace {

using platform::BoxVolume;
using platform::Node;
using platform::SphereVolume;
using platform::Vec2;
using platform::Vec3;

// Every frame advances by this fixed step, so the simulated time does not depend on how fast the
// benchmark runs.
constexpr float kDt = 1.0f / 60.0f;

struct WetBoard {
    platform::Runtime rt;
    // The pointers here refer to objects inside rt and are valid only as long as it is.
    board::BlockMovment* bm = nullptr;
    platform::Camera* cam = nullptr;
    Node* picked = nullptr;
    int blocks = 0;

    WetBoard() {
        board::defineLayers();
        int bloque = board::layerOf("bloque"), objeto = board::layerOf("Objeto");
        rt.input().setScreenSize({1280, 720});
        auto& camNode = rt.createNode("Camera");
        camNode.setTag("MainCamera");
        cam = &camNode.add<platform::Camera>();
        camNode.setPosition({0, 170, -170});
        // The camera is as high as it is far back, so it looks down at 45 degrees on the centre of
        // the board.
        camNode.setRotation(platform::lookRotation(Vec3{0, 0, 0} - camNode.position()));
        for (int ix = 0; ix < 7; ++ix)
            for (int iz = 0; iz < 7; ++iz) {
                float x = -60.0f + 20.0f * static_cast<float>(ix),
                      z = -60.0f + 20.0f * static_cast<float>(iz);
                auto& cell = rt.createNode("Celda");
                cell.setPosition({x, -0.25f, z});
                cell.setTag("Map");
                cell.add<BoxVolume>().size = {20, 0.5f, 20};
                // Stacks are 1 to 3 blocks high, following (ix + iz) % 3, which comes to 97 blocks
                // on the 49 cells.
                int height = 1 + (ix + iz) % 3;
                for (int k = 0; k < height; ++k) {
                    bool movable = (ix + 2 * iz + k) % 2 == 0;
                    Node* root = block(x, z, k, movable ? bloque : 0, objeto);
                    // Cell (3, 1) has 1 + 4 % 3 = 2 blocks, so this is the block at k = 1, with
                    // nothing on top of it.
                    if (ix == 3 && iz == 1 && k == height - 1) picked = root;
                }
            }
        if (picked) picked->child("objeto")->setLayer(bloque);
        auto& n = rt.createNode("Juego");
        bm = &n.add<board::BlockMovment>();
        // The board size is set before flushFirstRuns lets the components start up. That call and
        // the first frame keep the start-up work out of the timed loops.
        bm->configureBoard(7);
        rt.flushFirstRuns();
        rt.frame(kDt);
    }

    Node* block(float x, float z, int level, int bodyLayer, int objeto) {
        ++blocks;
        auto& root = rt.createNode("Bloque");
        root.setPosition(scenes::cellAt(x, z, level));
        root.setLocalScale({10, 10, 10});
        auto& body = rt.createNode("objeto", &root);
        // The node's offset of -0.42 and the box centre of +0.42 cancel, so the box is centred on
        // the root. Scaled by 10 it measures 20 x 7.92 x 20.
        body.setLocalPosition({0, -0.42f, 0});
        body.setTag("Map");
        body.setLayer(bodyLayer);
        auto& box = body.add<BoxVolume>();
        box.center = {0, 0.42f, 0};
        box.size = {2, 0.792f, 2};
        auto& agua = rt.createNode("Agua", &root);
        // Undoes the root's scale of 10, so positions and sizes below this node are in world
        // units.
        agua.setLocalScale({0.1f, 0.1f, 0.1f});
        const Vec3 inlets[] = {{-8, 0, 0}, {0, 0, 8}, {8, 0, 0}, {0, 0, -8}, {0, 0, 0}};
        for (Vec3 p : inlets) {
            auto& in = rt.createNode("entrada", &agua);
            in.setLocalPosition(p);
            auto& v = in.add<BoxVolume>();
            v.size = {4, 4, 4};
            v.isTrigger = true;
        }
        auto& esferas = rt.createNode("esferas", &agua);
        // Each outlet reaches past the block's half width of 10 into the next cell. At 12 it lies
        // in the middle of the neighbour's inlet, which is at 20 - 8 = 12.
        const Vec3 outlets[] = {{-12, 0, 0}, {0, 0, 12}, {12, 0, 0}, {0, 0, -12}};
        for (Vec3 p : outlets) {
            auto& s = rt.createNode("esfera", &esferas);
            s.setLocalPosition(p);
            s.setLayer(objeto);
            auto& v = s.add<SphereVolume>();
            v.radius = 1;
            v.isTrigger = true;
        }
        return &root;
    }

    // Drops the depth and keeps the screen position in the form the pointer input takes.
    Vec2 screenOf(Vec3 world) {
        Vec3 s = cam->worldToScreenPoint(world, rt.input().screenSize());
        return {s.x, s.y};
    }
};

// One frame while the carried block follows a pointer circling over the board.
void BM_CarryFrame(benchmark::State& state) {
    WetBoard b;
    // Aims 4 above the block's centre, just about at its top face (7.92 / 2 = 3.96). Pointer and
    // button are both set before the frame that handles the press.
    b.rt.input().feedPointer(b.screenOf(b.picked->position() + Vec3{0, 4, 0}));
    b.rt.input().feedButton(0, true);
    b.rt.frame(kDt);
    // Without this check a failed pick would be measured as a carry although nothing was moving.
    if (!board::BlockMovment::MoviendoBloque) {
        state.SkipWithError("the block was not picked");
        return;
    }
    float a = 0;
    for (auto _ : state) {
        // A lap takes about 126 frames (2 pi / 0.05). The button is never released, so the block
        // stays carried throughout.
        a += 0.05f;
        Vec3 over{40.0f * std::cos(a), 0, 40.0f * std::sin(a)};
        b.rt.input().feedPointer(b.screenOf(over));
        b.rt.frame(kDt);
    }
    state.counters["blocks"] = static_cast<double>(b.blocks);
    // Ten volumes per block (one body, five inlets, four outlets) plus one for each of the 49
    // cells: 97 * 10 + 49 = 1,019.
    state.counters["volumes"] = static_cast<double>(b.blocks * 10 + 49);
}
BENCHMARK(BM_CarryFrame)->Unit(benchmark::kMicrosecond);

// The same board with nothing carried.
void BM_IdleFrame(benchmark::State& state) {
    WetBoard b;
    // No input is fed, so the difference from BM_CarryFrame is the cost of carrying.
    for (auto _ : state) b.rt.frame(kDt);
    state.counters["blocks"] = static_cast<double>(b.blocks);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// The same kind of board built by the level loader from the game's catalogue, with its water
// running: crosses on the ground fed by four fountains, a 5x5 layer and a 3x3 layer above, each
// fed by a fountain in its middle.
struct RealWetBoard {
    platform::Runtime rt;
    board::BlockMovment* bm = nullptr;
    platform::Camera* cam = nullptr;
    std::size_t pieces = 0;

    RealWetBoard() {
        board::defineLayers();
        // This state lives outside rt and outlasts any one board, so it is set anew each time one
        // is built.
        content::resetGame();
        platform::files::developmentDirectory() = platform::files::Directory();
        state::LevelButton::current_level = 1;
        // Has to match the number in the "gm149" resource name used below.
        state::PlayMonitor::nivelActual = 149;
        content::registerWaterTemplates(rt);
        content::registerPieceTemplates(rt);
        levels::Save s;
        // Adds one entry to each of the save's parallel lists, which have to stay the same length
        // because an index stands for one piece.
        auto put = [&](const char* name, int ix, int iz, int level) {
            s.pieza.push_back(name);
            const platform::Vec3 at = scenes::gridCell(ix, iz, level);
            s.positionx.push_back(at.x);
            s.positiony.push_back(at.y);
            s.positionz.push_back(at.z);
            s.fijo->push_back("N");
        };
        for (int ix = 0; ix < 7; ++ix)
            for (int iz = 0; iz < 7; ++iz) {
                // The fountains sit at (1, 1), (1, 5), (5, 1) and (5, 5). The three layers hold 49
                // + 25 + 9 = 83 entries.
                bool fountain = (ix == 1 || ix == 5) && (iz == 1 || iz == 5);
                put(fountain ? "Hierba1d" : "BloqueCruz", ix, iz, 0);
                if (ix >= 1 && ix <= 5 && iz >= 1 && iz <= 5)
                    put(ix == 3 && iz == 3 ? "Hierba2d" : "BloqueCruz", ix, iz, 1);
                if (ix >= 2 && ix <= 4 && iz >= 2 && iz <= 4)
                    put(ix == 3 && iz == 3 ? "Hierba3d" : "BloqueCruz", ix, iz, 2);
            }
        // The level and the loader's templates both have to be in place before flushFirstRuns,
        // when the loader starts.
        platform::resources::add("gm149", levels::encodeSave(s));
        rt.input().setScreenSize({1280, 720});
        auto& camNode = rt.createNode("Camera");
        camNode.setTag("MainCamera");
        cam = &camNode.add<platform::Camera>();
        camNode.setPosition({0, 170, -170});
        camNode.setRotation(platform::lookRotation(Vec3{0, 0, 0} - camNode.position()));
        for (int ix = 0; ix < 7; ++ix)
            for (int iz = 0; iz < 7; ++iz) {
                auto& cell = rt.createNode("Celda");
                cell.setPosition({-60.0f + 20.0f * static_cast<float>(ix), -0.25f,
                                  -60.0f + 20.0f * static_cast<float>(iz)});
                cell.setTag("Map");
                cell.add<BoxVolume>().size = {20, 0.5f, 20};
            }
        rt.createNode("SaveLoadManager").add<levels::SaveLoadManager>().templates =
            content::pieceTemplates(rt);
        auto& n = rt.createNode("Juego");
        bm = &n.add<board::BlockMovment>();
        bm->configureBoard(7);
        rt.flushFirstRuns();
        // 600 frames of 1/60 second are 10 seconds of game time, all spent before any timing
        // begins.
        for (int i = 0; i < 600; ++i) rt.frame(kDt);  // let the water spread
        pieces = rt.findAllWithTag("Pieza").size();
    }
    // Pieces whose junction holds water.
    int wet() const {
        int n = 0;
        // Any value of hayOrigen other than zero counts as wet.
        for (auto* j : rt.findAll<water::AguasControl>())
            if (j->hayOrigen != 0) ++n;
        return n;
    }
    // The resource is registered outside rt and would otherwise stay behind after the board is
    // gone.
    ~RealWetBoard() { platform::resources::remove("gm149"); }
};

void BM_CarryFrameRealBoard(benchmark::State& state) {
    RealWetBoard b;
    // The corner block of the top layer, at cell (2, 2) two levels up.
    Vec3 top = board::BlockMovment::cellTop(-20, -20, 3);
    // Cell (2, 2) is at -60 + 2 * 20 = -20 on both axes. The result can be empty, and it must not
    // be dereferenced then.
    auto press = b.bm->pressPointFor(top);
    if (!press) {
        state.SkipWithError("the block is off the screen");
        return;
    }
    b.rt.input().feedPointer(*press);
    b.rt.input().feedButton(0, true);
    b.rt.frame(kDt);
    if (!board::BlockMovment::MoviendoBloque) {
        state.SkipWithError("the block was not picked");
        return;
    }
    float a = 0;
    for (auto _ : state) {
        a += 0.05f;
        auto p = b.bm->aimPointFor({40.0f * std::cos(a), 0, 40.0f * std::sin(a)});
        // If there is no aim point the pointer stays where it was, and the frame still runs and is
        // timed.
        if (p) b.rt.input().feedPointer(*p);
        b.rt.frame(kDt);
    }
    state.counters["pieces"] = static_cast<double>(b.pieces);
    // Counted after the loop, so it shows how many junctions hold water once the carrying has
    // disturbed the board.
    state.counters["wet"] = static_cast<double>(b.wet());
}
BENCHMARK(BM_CarryFrameRealBoard)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameRealBoard(benchmark::State& state) {
    RealWetBoard b;
    // Runs on an identically built board, so it is the baseline for BM_CarryFrameRealBoard.
    for (auto _ : state) b.rt.frame(kDt);
    state.counters["pieces"] = static_cast<double>(b.pieces);
    state.counters["wet"] = static_cast<double>(b.wet());
}
BENCHMARK(BM_IdleFrameRealBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
