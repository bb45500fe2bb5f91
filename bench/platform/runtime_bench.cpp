// Runtime overhead: one frame of a large scene, and cloning templates of board-piece size.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/behaviour.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

// Does almost nothing per frame, so the benchmarks mostly time the runtime that calls it. They
// look at three costs: frames over a large standing scene, cloning one template, and cloning a
// whole board with its first frame. Setup and teardown stay out of the figures, either before the
// timed loop or between PauseTiming and ResumeTiming.
class Ticker : public Behaviour {
public:
    int ticks = 0;
    void onFrame() override { ++ticks; }
};

// 10 000 nodes in trees of 10, every other node with a behaviour (5 000 behaviours).
void BM_FrameLargeScene(benchmark::State& state) {
    Runtime rt;
    for (int t = 0; t < 1000; ++t) {
        Node& root = rt.createNode("root");
        root.add<Ticker>();
        // Each new node becomes the parent of the next, so a tree is a chain ten deep and the
        // offsets of 1 add up: the last node lies 9 from its root.
        Node* parent = &root;
        for (int i = 1; i < 10; ++i) {
            Node& n = rt.createNode("n", parent);
            n.setLocalPosition({1, 0, 0});
            // Holds for i = 2, 4, 6 and 8, which with the root makes 5 behaviours per tree.
            if (i % 2 == 0) n.add<Ticker>();
            parent = &n;
        }
    }
    // One untimed frame first, so that the work of a scene's first frame stays out of the loop.
    rt.frame(1.0f / 60);
    for (auto _ : state) rt.frame(1.0f / 60);
    state.counters["nodes"] = static_cast<double>(rt.nodeCount());
    state.counters["behaviours"] = static_cast<double>(rt.behaviourCount());
}
BENCHMARK(BM_FrameLargeScene)->Unit(benchmark::kMicrosecond);

// A piece-sized template: 40 nodes, 6 behaviours, placed and scaled like a board piece.
void definePiece(Runtime& rt) {
    // Adds up to 42 nodes: root, body and water, six inlets with 6 nodes each (inlet, group, four
    // spheres) and three extras. The root and the inlets carry 7 behaviours.
    rt.defineTemplate("Piece40", [](Node& root) {
        Runtime& r = root.runtime();
        root.add<Ticker>();
        Node& body = r.createNode("objeto", &root);
        body.setLocalScale({10, 10, 10});
        Node& water = r.createNode("Agua", &root);
        for (int side = 0; side < 6; ++side) {
            Node& inlet = r.createNode("inlet" + std::to_string(side), &water);
            inlet.add<Ticker>();
            inlet.setLocalPosition({static_cast<float>(side), 0, 0});
            Node& spheres = r.createNode("esferas", &inlet);
            for (int k = 0; k < 4; ++k) r.createNode("esfera" + std::to_string(k + 1), &spheres).setLocalPosition({12, 0, 0});
        }
        for (int k = 0; k < 3; ++k) r.createNode("extra", &root);
    });
}

void BM_Clone40NodeTemplate(benchmark::State& state) {
    Runtime rt;
    definePiece(rt);
    // Looked up once, so the search by name is not part of the cloning time.
    TemplateRef t = rt.findTemplate("Piece40");
    Node* boardPtr = &rt.createNode("board");
    int i = 0;
    for (auto _ : state) {
        Node* n = rt.instantiate(t, {static_cast<float>(i % 7) * 20, 3.95f, static_cast<float>(i / 7 % 7) * 20},
                                 Quat::euler(0, 90, 0), boardPtr);
        benchmark::DoNotOptimize(n);
        // A fresh board after 150 clones keeps the scene from growing with the iteration count.
        // The pointer must be renewed before the next clone, which uses it as parent.
        if (++i % 150 == 0) {
            state.PauseTiming();
            rt.remove(*boardPtr);
            rt.frame(1.0f / 60);
            boardPtr = &rt.createNode("board");
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Clone40NodeTemplate)->Unit(benchmark::kMicrosecond);

// A whole board: 150 pieces of 40 nodes cloned, then their first frame.
void BM_CloneBoardOf150Pieces(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Runtime>();
        definePiece(*rt);
        TemplateRef t = rt->findTemplate("Piece40");
        state.ResumeTiming();
        Node& board = rt->createNode("board");
        // Fills layers of 7 x 7: i = 100 gives x = 40, z = 0 and layer 2, so y = 19.95. The last
        // three pieces start a fourth layer.
        for (int i = 0; i < 150; ++i)
            rt->instantiate(t, {static_cast<float>(i % 7) * 20, 3.95f + static_cast<float>(i / 49) * 8,
                                static_cast<float>(i / 7 % 7) * 20},
                            {}, &board);
        rt->frame(1.0f / 60);
        state.PauseTiming();
        rt.reset();  // teardown is not part of the figure
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneBoardOf150Pieces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
