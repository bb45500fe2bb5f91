// Time to load a 7x7 board three levels high from its level file through the game screen's
// loader: decoding the record, cloning one template per entry and running every piece's set-up
// (water controller clones, materials, plants, tags and layers, the controllers' wiring).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/pieces.h"
#include "content/registry.h"
#include "content/statics.h"
#include "levels/loader.h"
#include "levels/nrbf.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "state/play_monitor.h"
#include "support/board_layout.h"

namespace {

constexpr int kLevel = 9001;

// 7 x 7 cells, three levels: fountains, goals and basins on the ground, fixed and channel blocks
// stacked on top, textured and grass-covered codes mixed in.
levels::Save tallBoard() {
    static const char* ground[] = {"Hierba1d",         "BloqueFijo",    "CuFuenteCol2",
                                   "PiedraCruz",       "CubaFuente3",   "BloquePilars",
                                   "LadrilloFuente4b", "PiedraFuente5", "LadrilloLateral1"};
    static const char* upper[] = {"BloqueRecta",      "BloqueCurva1",  "BloqueTeCentro", "PiedraCruzCentro",
                                  "BloqueRectaSexta", "CuFuenteGCol1", "PiedraCurva3"};
    static const char* codes[] = {"N", "Y", "4", "5", "A", "7", "9", "D"};
    levels::Save s;
    int k = 0;
    for (int level = 0; level < 3; ++level)
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j, ++k) {
                s.pieza.push_back(std::string(level == 0 ? ground[k % 9] : upper[k % 7]) + "(Clone)");
                s.fijo->push_back(codes[k % 8]);
                const platform::Vec3 at = scenes::gridCell(i, j, level);
                s.positionx.push_back(at.x);
                s.positiony.push_back(at.y);
                s.positionz.push_back(at.z);
            }
    return s;
}

const std::vector<std::uint8_t>& levelFile() {
    static const std::vector<std::uint8_t> bytes = levels::encodeSave(tallBoard());
    return bytes;
}

void BM_DecodeTallBoard(benchmark::State& state) {
    const auto& bytes = levelFile();
    for (auto _ : state) {
        auto r = levels::decodeSave(bytes);
        benchmark::DoNotOptimize(r);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeTallBoard)->Unit(benchmark::kMicrosecond);

// Decode, clone and set-up of the 147 pieces, as the loader does it when the game screen starts.
void BM_LoadTallBoard(benchmark::State& state) {
    platform::resources::add("gm" + std::to_string(kLevel), levelFile());
    content::resetGame();
    state::PlayMonitor::nivelActual = kLevel;
    std::size_t pieces = 0, nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<platform::Runtime>();
        content::registerWaterTemplates(*rt);
        content::registerPieceTemplates(*rt);
        auto& loader = rt->createNode("SaveLoadManager").add<levels::SaveLoadManager>();
        loader.templates = content::pieceTemplates(*rt);
        state.ResumeTiming();
        rt->flushFirstRuns();
        state.PauseTiming();
        pieces = loader.pieces().size();
        nodes = rt->nodeCount();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["nodes"] = static_cast<double>(nodes);
    platform::resources::remove("gm" + std::to_string(kLevel));
}
BENCHMARK(BM_LoadTallBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
