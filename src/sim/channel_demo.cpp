/*
 * Runs a lattice fluid channel on a node, paints it and lets dropped particles drift in it. First
 * the display picture is set up, and its size becomes the lattice size; after that a frame drops
 * particles, steps the lattice, draws and uploads. Particles keep pointers to the lattice's
 * velocity vectors, so they follow the current flow and need the lattice to outlive them.
 */
#include "sim/channel_demo.h"

#include "platform/camera.h"

namespace sim {

void LatticeBoltzmann::onFirstRun() {
    // On failure the lattice stays null, and the methods that need it return early.
    if (!display_.setUp(node())) return;
    const int w = display_.width(), h = display_.height();
    node().setPosition({w * 0.5f, 0, h * 0.5f});
    node().setLocalScale({static_cast<float>(w), static_cast<float>(h), 1});
    // The lambda holds its own shared pointer to the picture. Without a picture no cell is solid.
    auto pic = obstacles;
    lattice_ = std::make_unique<LatticeChannel>(w, h, [pic](int x, int y) { return pic && greyAt(*pic, x, y) > 0.5f; });
    frameCamera();
}

void LatticeBoltzmann::frameCamera() {
    platform::Camera* cam = runtime().mainCamera();
    if (!cam || !lattice_) return;
    const auto& in = runtime().input();
    const float w = static_cast<float>(lx()), h = static_cast<float>(ly());
    // A lattice 256 wide on a 1920 by 1080 screen gives 128 * 1080 / 1920 = 72.
    cam->orthographicSize = w * 0.5f * in.screenHeight() / in.screenWidth();
    cam->node().setPosition({w * 0.5f, 10, h * 0.5f});
}

platform::Node* LatticeBoltzmann::drop(platform::Vec3 hit) {
    if (!lattice_ || !part) return nullptr;
    GridCell c = toCell(hit, 1.0f);
    // Truncation turns -0.4 into 0 just like 0.4, so asking for more than 0 also refuses hits
    // slightly outside the grid.
    if (!(c.column > 0 && c.row > 0 && c.column < lx() && c.row < ly())) return nullptr;
    // Under the demo's holder (unscaled), so the drops hide and pause with the demo.
    platform::Node* n =
        runtime().instantiate(part, {hit.x, hit.y + 1, hit.z}, platform::Quat::euler(90, 0, 0), node().parent());
    if (!n) return nullptr;
    if (auto* p = n->get<Particle>()) p->Init(lattice_->ux, lattice_->uy, lx(), ly());
    return n;
}

void LatticeBoltzmann::onFrame() {
    if (!lattice_) return;
    // Tests for a held button, so holding it drops one particle per frame.
    if (runtime().input().button(0))
        if (auto hit = pointerHit(runtime())) drop(*hit);
    lattice_->step();
    draw();
    display_.upload();
}

void LatticeBoltzmann::draw() {
    auto px = display_.pixels();
    const LatticeChannel& l = *lattice_;
    const std::size_t n = static_cast<std::size_t>(l.lx()) * l.ly();
    if (px.size() < n) return;
    for (std::size_t i = 0; i < n; ++i) {
        if (showDens) px[i] = pixel(0, 0.5f * l.density[i], l.density[i]);
        // Written second, so velocity wins when both flags are set. Still fluid gives 0.5, and
        // components of -0.1 and 0.1 give 0 and 1.
        if (showVel) px[i] = pixel(5.0f * l.ux[i] + 0.5f, 5.0f * l.uy[i] + 0.5f, 1);
    }
}

void Particle::Init(const std::vector<float>& velFieldX, const std::vector<float>& velFieldY, int w, int h) {
    vFieldX = &velFieldX;
    vFieldY = &velFieldY;
    width = w;
    height = h;
    platform::Runtime& rt = runtime();
    platform::Node* self = &node();
    // `lifeTime` is read here, so it has to be set before Init is called.
    invokeLater(lifeTime, [&rt, self] { rt.remove(*self); });
}

float Particle::bilin(const std::vector<float>& field, float xPos, float yPos) const {
    // Samples sit at cell centres: position 3.25 becomes 2.75, which mixes cells 2 and 3 with
    // weights 0.25 and 0.75.
    const float xp = xPos - 0.5f, yp = yPos - 0.5f;
    const int i = static_cast<int>(xp), j = static_cast<int>(yp);
    const float fx = xp - static_cast<float>(i), fy = yp - static_cast<float>(j);
    auto f = [&](int a, int b) { return field[static_cast<std::size_t>(a + b * width)]; };
    return (1 - fy) * ((1 - fx) * f(i, j) + fx * f(i + 1, j)) + fy * ((1 - fx) * f(i, j + 1) + fx * f(i + 1, j + 1));
}

void Particle::onFrame() {
    if (!vFieldX || !vFieldY) return;
    const platform::Vec3 p = node().position();
    const float x = p.x, y = p.z;
    // This margin keeps the unclamped sampling inside the field. At width 100, x = 98 reads
    // columns 97 and 98.
    if (x < 2 || y < 2 || x > width - 2 || y > height - 2) {
        runtime().remove(node());
        return;
    }
    velX += bilin(*vFieldX, x, y);
    velY += bilin(*vFieldY, x, y);
    node().translate(node().transformDirection({speed * velX, speed * velY, 0}));
    // The decay comes after the move. In a steady flow u with inertia 0.8, the velocity used
    // settles at u / (1 - 0.8) = 5u.
    velX *= inertia;
    velY *= inertia;
}

}  // namespace sim
