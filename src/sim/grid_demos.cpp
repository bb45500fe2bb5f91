/*
 * Runs two grid fluid demos, a check of bilinear sampling and the switch between demos. Both fluid
 * demos stir from the mouse first, then step, draw and upload; one leaves the arithmetic to
 * StableFluids, the other keeps its own velocity grids and tracer particles. When the display
 * cannot be set up in onFirstRun, the grids stay empty and later frames return early.
 */
#include "sim/grid_demos.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/runtime.h"

namespace sim {

using platform::Color;
using platform::Rgba8;

namespace {
// A missing picture reads as 0 everywhere, so the border and flow pictures are optional.
float pictureGrey(const std::shared_ptr<platform::Picture>& p, int x, int y) {
    return p ? greyAt(*p, x, y) : 0.0f;
}
}  // namespace

// --- FluidSim ---

void FluidSim::onFirstRun() {
    if (!display_.setUp(node())) return;
    grid_ = std::make_unique<StableFluids>(display_.width(), display_.height());
    // The settings are copied once, ahead of setUp; onFrame does not pass on later changes.
    grid_->dt = dt;
    grid_->iterations = iterations;
    grid_->visc = visc;
    grid_->volatilize = volatilize;
    grid_->setUp([this](int x, int y) { return pictureGrey(border, x, y); },
                 [this](int x, int y) { return pictureGrey(flow, x, y); });
}

void FluidSim::stir(int i, int j, bool primary, bool secondary, float mouseX, float mouseY) {
    if (!grid_ || !(primary || secondary)) return;
    // With both buttons down the stir counts as primary, since the grid is told just that flag.
    grid_->stir(i, j, primary, mouseX, mouseY);
}

void FluidSim::onFrame() {
    if (!grid_) return;
    // Cleared before stirring, so that what the mouse adds this frame is still there when the grid
    // steps.
    grid_->resetSources();
    auto& in = runtime().input();
    bool primary = in.button(0), secondary = in.button(1);
    if (primary || secondary)
        if (auto hit = pointerHit(runtime())) {
            // Width scales both axes because cells are square on a node one unit wide: at width
            // 256, a hit at x = 0.5 is column 128.
            GridCell c = toCell(*hit, static_cast<float>(grid_->width()));
            stir(c.column, c.row, primary, secondary, in.axis("Mouse X"), in.axis("Mouse Y"));
        }
    grid_->step();
    draw();
    display_.upload();
}

void FluidSim::draw() {
    if (!grid_) return;
    const StableFluids& g = *grid_;
    auto px = display_.pixels();
    const int W = g.width(), H = g.height();
    for (int row = 0; row < H; ++row)
        for (int col = 0; col < W; ++col) {
            // The grid has a ring of border cells around the picture, so pixel (0, 0) shows cell
            // (1, 1).
            const int k = g.index(col + 1, row + 1);
            // With no flow, density or border the pixel is (0.5, 0.5, 1). Density 0.2 makes D = 1,
            // which lifts green to 1.
            const float D = 5.0f * g.dens[k];
            px[static_cast<std::size_t>(col + W * row)] =
                pixel(20.0f * g.u[k] + g.bndX[k] + 0.5f, 0.5f * D + 20.0f * g.v[k] + g.bndY[k] + 0.5f, D + 1.0f);
        }
}

// --- VelocityField ---

void VelocityField::onFirstRun() {
    if (!display_.setUp(node())) return;
    setUpGrid(display_.width(), display_.height());
}

void VelocityField::setUpGrid(int w, int h) {
    // Four is the smallest size for which the range 1 to size - 3 in place() is not empty.
    width = std::max(w, 4);
    height = std::max(h, 4);
    std::size_t n = static_cast<std::size_t>(width) * height;
    for (auto* g : {&u, &v, &u_prev, &v_prev}) g->assign(n, 0.0f);
    // Seeding again on each set-up makes the tracers start in the same places for the same seed
    // and size.
    rng_.seed(seed);
    particles.assign(numParticles, Tracer{});
    for (Tracer& t : particles) place(t);
}

void VelocityField::place(Tracer& t) {
    // At width 100 this draws 1 to 97, inside the limits of 1 and 98 that moveParticles checks.
    std::uniform_int_distribution<int> xs(1, width - 3), ys(1, height - 3);
    t.x = static_cast<float>(xs(rng_));
    t.y = static_cast<float>(ys(rng_));
}

void VelocityField::stir(int i, int j, float mouseX, float mouseY) {
    if (i < 1 || i > width - 1 || j < 1 || j > height - 1) return;
    at(u, i, j) += mouseX;
    at(v, i, j) += mouseY;
}

void VelocityField::onFrame() {
    if (u.empty() || !display_.ready()) return;
    auto& in = runtime().input();
    if (in.button(0))
        if (auto hit = pointerHit(runtime())) {
            GridCell c = toCell(*hit, static_cast<float>(width));
            stir(c.column, c.row, in.axis("Mouse X"), in.axis("Mouse Y"));
        }
    velStep(runtime().deltaTime());
    moveParticles();
    draw();
    display_.upload();
}

void VelocityField::velStep(float frameTime) {
    // Multiplying by the cell count is dividing by the squared cell size used in project(). With
    // frame time 0.02, viscosity 0.001 and a 100 by 50 grid, a is 0.1 and c is 1.4.
    const float a = frameTime * visc * static_cast<float>(width) * static_cast<float>(height);
    // The divisor 1 + 4a matches the four neighbours weighted by a, so a uniform field stays as it
    // is.
    const float c = 1.0f + 4.0f * a;
    diffuse(1, u, u, a, c);
    diffuse(2, v, v, a, c);
    // Projection comes last, so the frame is drawn from velocities with their divergence reduced.
    // `u_prev` and `v_prev` are just scratch space here, for pressure and divergence.
    project(u, v, u_prev, v_prev);
}

// Gauss-Seidel sweeps: the grid is updated in place, so the left and lower neighbours read are
// already the new ones, and the order of the loops affects the result. project() uses the same
// sweeps with a = 1 and c = 4 to solve for pressure.
void VelocityField::diffuse(int b, std::vector<float>& g, const std::vector<float>& g0, float a, float c) {
    const int W = width;
    for (int it = 0; it < iterations; ++it) {
        for (int y = 1; y <= height - 2; ++y)
            for (int x = 1; x <= W - 2; ++x) {
                const int k = x + W * y;
                g[k] = (g0[k] + a * (((g[k - 1] + g[k + 1]) + g[k - W]) + g[k + W])) / c;
            }
        // The border is renewed after each sweep because the next one reads it.
        setBounds(b, g);
    }
}

// `b` names the component: 1 changes sign at the left and right walls, 2 at the bottom and top, 0
// is copied. A horizontal velocity of 0.3 beside the left wall puts -0.3 in the border, so the
// mean at the wall is 0 and nothing flows through.
void VelocityField::setBounds(int b, std::vector<float>& g) {
    const float sx = b == 1 ? -1.0f : 1.0f, sy = b == 2 ? -1.0f : 1.0f;
    const int W = width, H = height;
    for (int y = 1; y <= H - 2; ++y) {
        at(g, 0, y) = sx * at(g, 1, y);
        at(g, W - 1, y) = sx * at(g, W - 2, y);
    }
    for (int x = 1; x <= W - 2; ++x) {
        at(g, x, 0) = sy * at(g, x, 1);
        at(g, x, H - 1) = sy * at(g, x, H - 2);
    }
    // Corners average two edge cells, so the edges have to be filled first.
    at(g, 0, 0) = 0.5f * (at(g, 1, 0) + at(g, 0, 1));
    at(g, W - 1, 0) = 0.5f * (at(g, W - 2, 0) + at(g, W - 1, 1));
    at(g, 0, H - 1) = 0.5f * (at(g, 1, H - 1) + at(g, 0, H - 2));
    at(g, W - 1, H - 1) = 0.5f * (at(g, W - 2, H - 1) + at(g, W - 1, H - 2));
}

// Finds a pressure whose gradient accounts for the divergence and subtracts that gradient. `p` and
// `div` are overwritten and must be separate from the velocity grids.
void VelocityField::project(std::vector<float>& uu, std::vector<float>& vv, std::vector<float>& p,
                            std::vector<float>& div) {
    const int W = width;
    // The side of a cell when the grid has unit area: 0.01 for 100 by 100. It scales `div` and
    // divides the gradient, so apart from rounding it cancels out.
    const float h = 1.0f / std::sqrt(static_cast<float>(width) * static_cast<float>(height));
    for (int y = 1; y <= height - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            const int k = x + W * y;
            div[k] = -0.5f * h * (((uu[k + 1] - uu[k - 1]) + vv[k + W]) - vv[k - W]);
            // The solve starts from zero pressure each time, not from the last frame's result.
            p[k] = 0;
        }
    setBounds(0, div);
    setBounds(0, p);
    diffuse(0, p, div, 1.0f, 4.0f);
    for (int y = 1; y <= height - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            const int k = x + W * y;
            uu[k] -= 0.5f * (p[k + 1] - p[k - 1]) / h;
            vv[k] -= 0.5f * (p[k + W] - p[k - W]) / h;
        }
    // Subtracting the gradient changed the cells beside the walls, so the velocity borders are set
    // again.
    setBounds(1, uu);
    setBounds(2, vv);
}

float VelocityField::bilin(const std::vector<float>& field, float x, float y) const {
    const float xp = x - 0.5f, yp = y - 0.5f;
    // The clamp keeps i + 1 within the grid, but the weight is taken from the clamped index. At x
    // = 1, i is 1 and fx is -0.5, so the value is extrapolated as 1.5 times cell 1 minus 0.5 times
    // cell 2.
    const int i = std::clamp(static_cast<int>(xp), 1, width - 2);
    const int j = std::clamp(static_cast<int>(yp), 1, height - 2);
    const float fx = xp - static_cast<float>(i), fy = yp - static_cast<float>(j);
    auto f = [&](int a, int b) { return field[static_cast<std::size_t>(a + width * b)]; };
    return (1 - fy) * ((1 - fx) * f(i, j) + fx * f(i + 1, j)) + fy * ((1 - fx) * f(i, j + 1) + fx * f(i + 1, j + 1));
}

void VelocityField::moveParticles() {
    const float maxX = static_cast<float>(width - 2), maxY = static_cast<float>(height - 2);
    for (Tracer& t : particles) {
        t.x += particleSpeed * bilin(u, t.x, t.y);
        t.y += particleSpeed * bilin(v, t.x, t.y);
        // A tracer that leaves the inner area is placed anew at random, so their number stays
        // constant.
        if (t.x < 1 || t.y < 1 || t.x > maxX || t.y > maxY) place(t);
    }
}

void VelocityField::draw() {
    auto px = display_.pixels();
    if (px.size() < u.size()) return;
    for (std::size_t k = 0; k < u.size(); ++k) px[k] = pixel(20.0f * u[k] + 0.5f, 20.0f * v[k] + 0.5f, 1.0f);
    // Tracers are painted after the field, which would otherwise cover them.
    for (const Tracer& t : particles) {
        int x = static_cast<int>(t.x), y = static_cast<int>(t.y);
        if (x >= 0 && x < width && y >= 0 && y < height) px[static_cast<std::size_t>(x + width * y)] = {255, 255, 255, 255};
    }
}

// --- TestBilin ---

void TestBilin::onFirstRun() {
    if (!display_.setUp(node())) return;
    width = display_.width();
    height = display_.height();
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    node().setPosition({W * 0.5f, 0, H * 0.5f});
    node().setLocalScale({W, H, 1});
    frameCamera();
    // sample() reads this copy of the colours, not the display picture.
    colors.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colors[static_cast<std::size_t>(x + width * y)] = display_.picture()->getPixel(x, y);
}

void TestBilin::frameCamera() {
    platform::Camera* cam = runtime().mainCamera();
    if (!cam || width == 0) return;
    const auto& in = runtime().input();
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    cam->orthographicSize = W * 0.5f * in.screenHeight() / in.screenWidth();
    cam->node().setPosition({W * 0.5f, 10, H * 0.5f});
}

Color TestBilin::sample(float x, float z) const {
    const float xp = x - 0.5f, zp = z - 0.5f;
    const int i = static_cast<int>(xp), j = static_cast<int>(zp);
    const float fx = xp - static_cast<float>(i), fy = zp - static_cast<float>(j);
    auto c = [&](int a, int b) { return colors[static_cast<std::size_t>(a + width * b)]; };
    Color c00 = c(i, j), c10 = c(i + 1, j), c01 = c(i, j + 1), c11 = c(i + 1, j + 1);
    // The member pointer picks the channel, so all four go through the same blend.
    auto mix = [&](float Color::*ch) {
        return (1 - fy) * ((1 - fx) * c00.*ch + fx * c10.*ch) + fy * ((1 - fx) * c01.*ch + fx * c11.*ch);
    };
    return {mix(&Color::r), mix(&Color::g), mix(&Color::b), mix(&Color::a)};
}

void TestBilin::onFrame() {
    if (!picker || colors.empty()) return;
    const platform::Vec3 p = picker->position();
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // These limits keep sample() inside the picture without clamping: at width 64, x = 63 reads
    // columns 62 and 63. The position set here passes the test in the next frame.
    if (p.x < 1 || p.z < 1 || p.x > W - 1 || p.z > H - 1) {
        picker->setPosition({1, 1, 1});
        return;
    }
    const auto& in = runtime().input();
    const float dt = runtime().deltaTime();
    picker->translate(picker->transformDirection({dt * in.axis("Horizontal"), dt * in.axis("Vertical"), 0}));
    // `p` was taken before the move, so the colour belongs to where the picker stood at the start
    // of the frame.
    if (auto* r = picker->get<platform::MeshRenderer>()) r->material().color = sample(p.x, p.z);
}

// --- GUIManager ---

void GUIManager::LoadObj(int iObj) {
    // The default view for demos one unit wide: 1920 by 1080 gives 540 / 1920 = 0.28125. It is set
    // first so that a framed demo can replace it below.
    if (platform::Camera* cam = runtime().mainCamera()) {
        const auto& in = runtime().input();
        cam->orthographicSize = in.screenHeight() * 0.5f / in.screenWidth();
        cam->node().setPosition({0.5f, 10, 0.125f});
    }
    for (std::size_t i = 0; i < fluidObjs.size(); ++i)
        if (fluidObjs[i]) fluidObjs[i]->setActive(static_cast<int>(i) == iObj);
    // An index out of range, such as -1, has already hidden all the demos by now and leaves none
    // shown.
    if (iObj < 0 || iObj >= static_cast<int>(fluidObjs.size()) || !fluidObjs[iObj]) return;
    // A demo stretched to its grid size framed the camera when it first ran; shown again after
    // another demo, it needs that framing again.
    for (auto* b : fluidObjs[iObj]->getAllInChildren<platform::Behaviour>())
        if (auto* f = dynamic_cast<FramedDemo*>(b); f && b->started()) f->frameCamera();
}

void GUIManager::Reset() { runtime().loadScreen(runtime().currentScreen()); }

bool GUIManager::callOperation(std::string_view name, const platform::OpArg& arg) {
    // Callers select an operation by these strings, so a new one needs its own pair here.
    return platform::dispatch(this, name, arg, {{"LoadObj", &GUIManager::LoadObj}, {"Reset", &GUIManager::Reset}});
}

}  // namespace sim
