// Frame time of the GLES renderer offscreen (software rendering without a GPU): a board-sized
// scene of 150 bevelled boxes and 600 small spheres, lit, with a sky and a few widgets, at
// 1280x720. Each iteration draws one frame and waits for it to finish.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include "platform/camera.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"

using namespace platform;

namespace {

// Mesh detail: the default meshes (bevel in 3 steps, spheres of 12 x 24) or the coarser ones a
// small sphere needs on a phone screen (bevel in 2 steps, spheres of 8 x 12).
struct Detail {
    int bevelSteps, rings, segments;
};
constexpr Detail kFine{3, 12, 24}, kCoarse{2, 8, 12};

// Fills an empty runtime with camera, light, boxes, spheres and, if asked, widgets. It also
// changes the global render settings, which outlive the runtime, so the caller has to reset them
// afterwards.
void buildScene(Runtime& rt, int boxes, int spheres, bool widgets, Detail d) {
    Node& cam = rt.createNode("Main Camera");
    cam.setTag("MainCamera");
    cam.add<Camera>().fieldOfView = 50;
    cam.setPosition({0, 45, -40});
    // The view direction is target minus eye, here (0, -45, 40), so the camera looks at the
    // origin.
    cam.setRotation(lookRotation(Vec3{0, 0, 0} - Vec3{0, 45, -40}));
    Node& sun = rt.createNode("Sun");
    sun.setRotation(Quat::euler(50, -30, 0));
    sun.add<Light>();
    // Starts from defaults, so that nothing set by an earlier benchmark in the same process
    // carries over.
    renderSettings().reset();
    renderSettings().sky = Material::makeSky();

    // The boxes share one mesh and the spheres another; only node and material vary.
    auto boxMesh = meshes::bevelledBox({2.6f, 2.6f, 2.6f}, 0.35f, d.bevelSteps);
    auto ballMesh = meshes::sphere(0.35f, d.rings, d.segments);
    std::shared_ptr<Material> mats[4] = {std::make_shared<Material>(Color{0.75f, 0.7f, 0.62f, 1}),
                                         std::make_shared<Material>(Color{0.7f, 0.45f, 0.35f, 1}),
                                         std::make_shared<Material>(Color{0.45f, 0.65f, 0.35f, 1}),
                                         std::make_shared<Material>(Color{0.3f, 0.5f, 0.9f, 1})};
    const int cols = 15;
    for (int i = 0; i < boxes; ++i) {
        Node& b = rt.createNode("box");
        // Integer division centres the 15 columns: x runs from -21 to 21. Box 149 is column 14,
        // row 9, so it lands at x = 21, z = 12.
        b.setPosition({(i % cols - cols / 2) * 3.0f, 0, (i / cols - 5) * 3.0f});
        b.add<MeshRenderer>(boxMesh, mats[i % 3]);
    }
    for (int i = 0; i < spheres; ++i) {
        Node& s = rt.createNode("sphere");
        // Four spheres go to each box, one per corner. Sphere 7 is box 1, corner 3: x = -18 + 0.6,
        // z = -15 + 0.6. The height 1.65 is half the box (1.3) plus the radius (0.35).
        int box = i / 4, k = i % 4;
        s.setPosition({(box % cols - cols / 2) * 3.0f + (k % 2 ? 0.6f : -0.6f), 1.65f,
                       (box / cols - 5) * 3.0f + (k / 2 ? 0.6f : -0.6f)});
        s.add<MeshRenderer>(ballMesh, mats[3]);
    }
    if (widgets) {
        Node& root = rt.createNode("Canvas");
        root.add<Canvas>().referenceResolution = {1280, 720};
        for (int i = 0; i < 4; ++i) {
            Node& w = rt.createNode("button", &root);
            w.add<RectTransform>().place({0, 0}, {20.0f + 220 * i, 20}, {200, 80});
            w.add<Image>().color = {0.9f, 0.5f, 0.2f, 1};
            w.add<Button>();
        }
    }
}

void frameBench(benchmark::State& state, int w, int h, int boxes, int spheres, Detail detail) {
    std::string why;
    auto ctx = gl::OffscreenContext::create(w, h, &why);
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
        // The inner scope destroys the runtime and its scene while the renderer and the GL context
        // still exist.
        Runtime rt;
        rt.input().setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        buildScene(rt, boxes, spheres, true, detail);
        renderer->render(rt, w, h);  // first frame uploads the meshes
        glFinish();
        for (auto _ : state) {
            renderer->render(rt, w, h);
            // GL only queues commands, so without this wait the loop would time their submission
            // rather than the drawing.
            glFinish();
        }
        state.counters["draws"] = renderer->stats().meshDraws;
        std::size_t tris = 0;
        // A shared mesh counts once per node that uses it, whether or not the node was in view.
        for (auto* r : rt.findAll<MeshRenderer>()) tris += r->mesh->indices.size() / 3;
        state.counters["triangles"] = static_cast<double>(tris);
        // A rate counter is divided by the elapsed time: 120 iterations in 2 s show as 60.
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    // Released by hand while the context, a local of this function, is still alive.
    renderer.reset();
    // Drops the sky material that buildScene left in the global settings.
    renderSettings().reset();
}

}  // namespace

// Wall-clock time, because waiting for a GPU or for other rendering threads does not show up in
// this thread's CPU time.
BENCHMARK_CAPTURE(frameBench, boxes150_spheres600_1280x720, 1280, 720, 150, 600, kFine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(frameBench, boxes150_spheres600_coarse_1280x720, 1280, 720, 150, 600, kCoarse)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(frameBench, boxes150_spheres600_720x1280, 720, 1280, 150, 600, kFine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The baseline without boxes or spheres: the sky and the four buttons are still drawn.
BENCHMARK_CAPTURE(frameBench, empty_1280x720, 1280, 720, 0, 0, kFine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
