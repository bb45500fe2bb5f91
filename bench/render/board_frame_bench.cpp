// Frame cost of the game board as the player sees it: a wet 7x7 board three levels high (seven
// rows, each a fountain feeding six channel blocks on top of two fixed blocks), built by the real
// loader from a development level file, with water running, drawn at 1280x720 offscreen (software
// rendering without a GPU). Reports draw calls, triangles and the frame time.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "content/content.h"
#include "levels/nrbf.h"
#include "levels/save.h"
#include "platform/files.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/render.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

constexpr int kLevel = 9002;

// Seven rows along x: a fountain pouring +x at x = -60, then six straight channels, every piece
// standing on two fixed blocks.
levels::Save wetBoard() {
    levels::Save s;
    s.level = kLevel;
    const float levelsY[3] = {3.95f, 11.87f, 19.79f};
    for (int row = 0; row < 7; ++row) {
        const float z = -60.0f + 20.0f * static_cast<float>(row);
        for (int col = 0; col < 7; ++col) {
            const float x = -60.0f + 20.0f * static_cast<float>(col);
            for (int k = 0; k < 2; ++k) {
                s.pieza.push_back("BloqueFijo(Clone)");
                s.fijo->push_back("Y");
                s.positionx.push_back(x), s.positiony.push_back(levelsY[k]), s.positionz.push_back(z);
            }
            s.pieza.push_back(col == 0 ? "Hierba" + std::to_string(row % 4 + 1) + "a(Clone)"
                                       : std::string("BloqueRecta(Clone)"));
            s.fijo->push_back("N");
            s.positionx.push_back(x), s.positiony.push_back(levelsY[2]), s.positionz.push_back(z);
        }
    }
    return s;
}

bool startWetBoard(Runtime& rt, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "acequia-board-bench";
    fs::create_directories(dir);
    files::developmentDirectory() = files::Directory(dir);
    if (!files::developmentDirectory().write("gm" + std::to_string(kLevel) + ".bytes",
                                                 levels::encodeSave(wetBoard()))) {
        *why = "cannot write the bench level";
        return false;
    }
    content::registerAll(rt);
    if (!content::startGame(rt, kLevel, false, why)) return false;
    for (int i = 0; i < 600; ++i) rt.frame(1.0f / 60.0f);  // let the water reach every channel
    return true;
}

void boardFrame(benchmark::State& state, int w, int h, int samples, int shadowMap) {
    std::string why;
    auto ctx = gl::OffscreenContext::create(w, h, &why, samples);
    if (!ctx) {
        state.SkipWithError(("no offscreen GL: " + why).c_str());
        return;
    }
    auto renderer = gl::Renderer::create(&why);
    if (!renderer) {
        state.SkipWithError(why.c_str());
        return;
    }
    {
        Runtime rt;
        rt.input().setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        if (!startWetBoard(rt, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        renderSettings().shadows = shadowMap > 0;
        renderSettings().shadowMapSize = shadowMap;
        renderer->render(rt, w, h);
        if (const char* shot = std::getenv("ACEQUIA_BENCH_SHOT")) {
            std::string e;
            gl::writePng(shot, w, h, ctx->readPixels(), &e);
        }
        glFinish();
        for (auto _ : state) {
            rt.frame(1.0f / 60.0f);
            renderer->render(rt, w, h);
            glFinish();
        }
        const gl::FrameStats& st = renderer->stats();
        state.counters["draws"] = st.meshDraws;
        state.counters["objects"] = st.objects;
        state.counters["shadow_draws"] = st.shadowDraws;
        state.counters["samples"] = ctx->samples();
        std::size_t tris = 0;
        for (auto* r : rt.findAll<MeshRenderer>())
            if (r->mesh && r->node().isLive()) tris += r->mesh->indices.size() / 3;
        state.counters["triangles"] = static_cast<double>(tris);
    }
    renderer.reset();
    renderSettings().reset();
}

}  // namespace

// The game's settings (four samples, a 1024 shadow map), then each cost on its own.
BENCHMARK_CAPTURE(boardFrame, wet7x7_three_high_1280x720, 1280, 720, 4, 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(boardFrame, wet7x7_no_msaa_1280x720, 1280, 720, 1, 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(boardFrame, wet7x7_no_shadows_1280x720, 1280, 720, 4, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(boardFrame, wet7x7_plain_1280x720, 1280, 720, 1, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
