// The water network on a fully wet 7x7 board three levels high: a fountain on top of the centre
// pours onto a stepped pyramid of cross channels with centre inlets (rings one, two and three
// cells out at levels 2, 1 and 0, standing on fixed blocks), so every piece is wet and every
// cascade node is shown. Measures one frame of the wet board (physics step with its overlap
// reports, cascade probes and every per-frame step), and the wave of take-downs that follows
// lifting a block next to the source.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/pieces.h"
#include "content/registry.h"
#include "content/statics.h"
#include "support/board_layout.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/level_state.h"
#include "water/cascade.h"
#include "water/junction.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLevel = 9402;

platform::Vec3 cell(int i, int j, int level) {
    return scenes::cellAt(20.0f * float(i), 20.0f * float(j), level);
}

enum class Layout { Pyramid, Grid };

struct WetBoard {
    platform::Runtime rt;

    explicit WetBoard(Layout layout) {
        content::resetGame();
        state::PlayMonitor::nivelActual = kLevel;
        content::registerWaterTemplates(rt);
        content::registerPieceTemplates(rt);
        levels::Save s;
        auto add = [&](const char* name, int i, int j, int level) {
            platform::Vec3 p = cell(i, j, level);
            s.pieza.push_back(name);
            s.positionx.push_back(p.x);
            s.positiony.push_back(p.y);
            s.positionz.push_back(p.z);
            s.fijo->push_back("N");
        };
        for (int i = -3; i <= 3; ++i)
            for (int j = -3; j <= 3; ++j) {
                if (layout == Layout::Grid) {
                    add(i == -3 && j == -3 ? "Hierba1a" : "BloqueCruz", i, j, 0);
                    continue;
                }
                int ring = std::max(std::abs(i), std::abs(j));
                int level = 3 - ring;
                for (int k = 0; k < level; ++k) add("BloqueFijo", i, j, k);
                add(ring == 0 ? "Hierba1d" : "BloqueCruzCentro", i, j, level);
            }
        platform::resources::add("gm" + std::to_string(kLevel), levels::encodeSave(s));
        auto& loader = rt.createNode("SaveLoadManager").add<levels::SaveLoadManager>();
        loader.templates = content::pieceTemplates(rt);
        rt.flushFirstRuns();
        platform::resources::remove("gm" + std::to_string(kLevel));
        run(40.0f);
    }

    void run(float seconds) {
        for (int f = 0; f < int(seconds / kFrame); ++f) rt.frame(kFrame);
    }
    int wetPieces() const {
        int n = 0;
        for (auto* j : rt.findAll<water::AguasControl>()) n += j->hayOrigen != 0;
        return n;
    }
    int shownCascades() const { return int(rt.findAll<water::CascadaTest>().size()); }
    platform::Node* pieceAt(int i, int j, int level) {
        for (auto* n : rt.findAllWithTag("Pieza"))
            if (platform::distance(n->position(), cell(i, j, level)) < 0.5f) return n;
        return nullptr;
    }
    static void setSpheres(platform::Node& root, bool on) {
        for (auto* c : root.children())
            if (auto* g = c->child("esferas")) g->setActive(on);
    }
};

void BM_WetBoardFrame(benchmark::State& state) {
    WetBoard board(Layout::Pyramid);
    for (auto _ : state) board.rt.frame(kFrame);
    state.counters["wet_pieces"] = board.wetPieces();
    state.counters["shown_cascades"] = board.shownCascades();
    state.counters["nodes"] = double(board.rt.nodeCount());
}
BENCHMARK(BM_WetBoardFrame)->Unit(benchmark::kMicrosecond);

// One iteration: the block beside the fountain is picked up (sphere groups hidden, lifted) and
// the frames until its downstream pieces are dry are timed; it is then set back and the board
// refills untimed.
void BM_LiftSourceWave(benchmark::State& state) {
    WetBoard board(Layout::Pyramid);
    platform::Node* block = board.pieceAt(1, 0, 2);
    const platform::Vec3 home = block->position();
    int before = board.wetPieces();
    int drained = 0;
    for (auto _ : state) {
        WetBoard::setSpheres(*block, false);
        block->setPosition(home + platform::Vec3{0, 12, 0});
        for (int f = 0; f < 12; ++f) board.rt.frame(kFrame);
        state.PauseTiming();
        drained = before - board.wetPieces();
        block->setPosition(home);
        WetBoard::setSpheres(*block, true);
        board.run(20.0f);
        state.ResumeTiming();
    }
    state.counters["pieces_drained"] = drained;
    state.counters["frames_timed"] = 12;
}
BENCHMARK(BM_LiftSourceWave)->Unit(benchmark::kMicrosecond)->Iterations(5);

// A level grid of 48 cross channels fed by one fountain in a corner through a single block:
// lifting that block drains the whole board. Timed: every frame from the lift until no piece
// is wet (at most 60 s of game time).
void BM_LiftSourceWaveWholeBoard(benchmark::State& state) {
    WetBoard board(Layout::Grid);
    platform::Node* block = board.pieceAt(-2, -3, 0);
    const platform::Vec3 home = block->position();
    int before = board.wetPieces();
    int frames = 0;
    for (auto _ : state) {
        WetBoard::setSpheres(*block, false);
        block->setPosition(home + platform::Vec3{0, 12, 0});
        for (frames = 0; frames < 3600 && board.wetPieces() > 0; ++frames) board.rt.frame(kFrame);
        state.PauseTiming();
        block->setPosition(home);
        WetBoard::setSpheres(*block, true);
        board.run(40.0f);
        state.ResumeTiming();
    }
    state.counters["wet_before"] = before;
    state.counters["frames_to_dry"] = frames;
}
BENCHMARK(BM_LiftSourceWaveWholeBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
