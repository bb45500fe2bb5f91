/*
 * Runs three water demos on height grids stored row by row. Each behaviour sizes its arrays from
 * its display picture on the first run; if that fails, the arrays stay empty and later frames
 * return at once. A frame applies the pointer, steps the water in place, then draws and uploads
 * the picture. Two of the demos share one downhill pass over ground plus liquid. The river also
 * carries state between frames: velocities come from the freshly spread surface, particles move by
 * them, and the pushes those particles leave feed the next frame's velocities.
 */
#include "sim/height_fields.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace sim {

namespace {
// The pointer's cell on a grid one unit wide, when the primary or secondary button is held and
// the hit lies on the grid (0 <= column < W, 0 <= row < H).
bool pointerCell(platform::Runtime& rt, int W, int H, GridCell& out) {
    auto hit = pointerHit(rt);
    if (!hit) return false;
    // The cell is written even when it lies off the grid, so callers may use it only after a true
    // result.
    out = toCell(*hit, static_cast<float>(W));
    return out.column >= 0 && out.column < W && out.row >= 0 && out.row < H;
}
bool inside(int i, int j, int W, int H) { return i >= 0 && i < W && j >= 0 && j < H; }
}  // namespace

// Works in place, so water given to the right or to the next row can move on within the same
// sweep, while water given to the left or to the row before waits for the next one. Border cells
// take water but never give or drain.
void spreadDownhill(const std::vector<float>& ground, std::vector<float>& liquid, int W, int H, float flow,
                    float heightScale, int iterations) {
    const float drain = 0.05f * heightScale;
    const float* g = ground.data();
    float* w = liquid.data();
    const int off[4] = {-1, 1, -W, W};
    const float share[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int it = 0; it < iterations; ++it)
        for (int y = 1; y <= H - 2; ++y)
            for (int x = 1; x <= W - 2; ++x) {
                const int k = x + W * y;
                // The running remainder; w[k] is stale until the loop ends, so each drop must be
                // measured from this value.
                float a = w[k];
                const float gk = g[k];
                for (int s = 0; s < 4; ++s) {
                    if (!(a > 0)) break;
                    const int n = k + off[s];
                    const float d = (gk + a) - (g[n] + w[n]);
                    if (d > 0) {
                        // The cap keeps a cell from giving more than it holds. With flow 1.5,
                        // level ground and dry neighbours, a cell holding 1 gives 0.375, then
                        // 0.46875, then its last 0.15625 (the formula asks for about 0.176), and
                        // the fourth neighbour gets nothing.
                        const float t = std::min(d * flow * share[s], a);
                        w[n] += t;
                        a -= t;
                    }
                }
                w[k] = gk < drain ? 0.0f : a;
            }
}

// --- LiquidRipples ---

void LiquidRipples::onFirstRun() {
    if (!display_.setUp(node())) return;
    setUpGrid(display_.width(), display_.height());
}

void LiquidRipples::setUpGrid(int w, int h) {
    width = w;
    height = h;
    // At rest on the level every term in fluid() is zero, so the surface stays flat until a kick.
    particles.assign(static_cast<std::size_t>(w) * h, WaterParticle{level, 0});
}

void LiquidRipples::kick(int i, int j) {
    // A kick on a border cell never shows, because fluid() does not read border speeds.
    if (inside(i, j, width, height)) at(i, j).speed += 0.3f;
}

void LiquidRipples::onFrame() {
    if (particles.empty() || !display_.ready()) return;
    GridCell c;
    if (runtime().input().button(0) && pointerCell(runtime(), width, height, c)) kick(c.column, c.row);
    fluid();
    draw();
    display_.upload();
}

void LiquidRipples::fluid() {
    const int W = width;
    WaterParticle* p = particles.data();
    for (int y = 1; y <= height - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            WaterParticle& c = p[x + W * y];
            const float h = c.height;
            // Left and upper neighbours already hold this frame's heights. A resting cell at 0.5
            // kicked by 0.3 rises to 0.8 and keeps speed 0.24; its right neighbour then rises by
            // 0.07 * 0.3 = 0.021 in the same pass, its left one only in the next frame.
            const float s = c.speed + viscosity * (((((p[x - 1 + W * y].height - h) + (p[x + 1 + W * y].height - h)) +
                                                     (p[x + W * (y - 1)].height - h)) +
                                                    (p[x + W * (y + 1)].height - h)) +
                                                   (level - h));
            c.height = h + s;
            c.speed = 0.8f * s;
        }
}

void LiquidRipples::draw() {
    auto px = display_.pixels();
    for (std::size_t k = 0; k < particles.size() && k < px.size(); ++k) {
        const float h = particles[k].height;
        px[k] = pixel(h, h, h);
    }
}

// --- WaterOnTerrain ---

void WaterOnTerrain::onFirstRun() {
    if (!display_.setUp(node())) return;
    setUpGrid(display_.width(), display_.height());
}

void WaterOnTerrain::setUpGrid(int w, int h) {
    width = w;
    height = h;
    ground.assign(static_cast<std::size_t>(w) * h, 0.0f);
    liquid.assign(ground.size(), 0.0f);
    // The scale is baked into the ground here but read again for draining and drawing, so changing
    // it later needs a new setUpGrid() to keep them in step.
    if (relief)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ground[static_cast<std::size_t>(x + w * y)] = greyAt(*relief, x, y) * heightScale;
}

void WaterOnTerrain::pour(int i, int j) {
    if (inside(i, j, width, height)) liquid[static_cast<std::size_t>(i + width * j)] += 10.0f;
}

void WaterOnTerrain::onFrame() {
    if (ground.empty() || !display_.ready()) return;
    GridCell c;
    if (runtime().input().button(0) && pointerCell(runtime(), width, height, c)) pour(c.column, c.row);
    fluid();
    draw();
    display_.upload();
}

void WaterOnTerrain::draw() {
    auto px = display_.pixels();
    for (std::size_t k = 0; k < ground.size() && k < px.size(); ++k) {
        // Dividing recovers the relief's grey, so heightScale must not be zero. Grey 0.2 under 0.4
        // of water gives 0.2, 0.4, 0.6.
        const float a = ground[k] / heightScale, w = liquid[k];
        px[k] = pixel(a, 0.5f * w + a, w + a);
    }
}

// --- FluidFlow ---

void FluidFlow::onFirstRun() {
    if (!display_.setUp(node())) return;
    setUpGrid(display_.width(), display_.height());
}

void FluidFlow::setUpGrid(int w, int h) {
    // These minimums keep respawns off the border: at 24 x 8, columns run from 24 - 20 - 3 = 1 to
    // 6 and rows from 4 - 3 = 1 to 6.
    width = std::max(w, 24);
    height = std::max(h, 8);
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (auto* g : {&riverbed, &users, &ground, &liquid, &velX, &velY, &partGradX, &partGradY}) g->assign(n, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float bed = relief ? greyAt(*relief, x, y) * heightScale : 0.0f;
            riverbed[at(x, y)] = ground[at(x, y)] = bed;
            // The water starts as a wedge, 0.0005 thinner with each column to the right.
            liquid[at(x, y)] = static_cast<float>(width - x) * 0.0005f;
        }
    particles.assign(numParticles, FlowParticle{});
    partInd = 0;
    rng_.seed(seed);
}

void FluidFlow::ParticleReset(int i) {
    std::uniform_int_distribution<int> r(-3, 2);
    FlowParticle& p = particles[static_cast<std::size_t>(i)];
    // The column offset is drawn first; swapping the draws would change the sequence a seed gives.
    const int r1 = r(rng_), r2 = r(rng_);
    p.posX = static_cast<float>(width - 20 + r1);
    p.posY = static_cast<float>(height / 2 + r2);
    p.velX = p.velY = 0;
}

void FluidFlow::Source() {
    liquid[at(width - 10, height / 2)] += source;
    // The index cycles through the particles, so each one is respawned in turn.
    ParticleReset(partInd % numParticles);
    ++partInd;
}

void FluidFlow::UserMap(int x, int y) {
    // Clearing first leaves one mound at a time; a radius of zero or less just removes it.
    std::fill(users.begin(), users.end(), 0.0f);
    const int R = userRadius;
    if (R <= 0) return;
    for (int row = y - R; row <= y + R - 1; ++row)
        for (int col = x - R; col <= x + R - 1; ++col) {
            if (!inside(col, row, width, height)) continue;
            const float dr = static_cast<float>(row - y), dc = static_cast<float>(col - x);
            const float dist = std::sqrt(dr * dr + dc * dc);
            // The cap flattens the cone's top: with radius 5 and strength 5 the height is 1 out to
            // distance 4, then falls to 0 at 5.
            if (dist <= static_cast<float>(R))
                users[at(col, row)] += std::min((1.0f - dist / static_cast<float>(R)) * userStrength, 0.2f * userStrength);
        }
}

void FluidFlow::pointer(int i, int j, bool primary, bool secondary) {
    if (!inside(i, j, width, height)) return;
    if (primary) {
        liquid[at(i, j)] += 10.0f;
        // The particle respawns in its usual area, not at the pointer.
        ParticleReset(partInd % numParticles);
        ++partInd;
    }
    if (secondary) {
        UserMap(i, j);
        // Rebuilding from the unchanged riverbed lets a held button move the mound without piling
        // it up.
        for (std::size_t k = 0; k < ground.size(); ++k) ground[k] = riverbed[k] + users[k];
    }
}

void FluidFlow::velocityField() {
    const int W = width;
    const float* g = ground.data();
    const float* w = liquid.data();
    auto S = [&](int k) { return g[k] + w[k]; };
    auto Z = [&](int k) { return g[k] + influenceLiquid * w[k]; };
    auto pos = [](float d) { return d > 0 ? d : 0.0f; };
    for (int y = 1; y <= height - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            const int k = x + W * y;
            float fx = 0, fy = 0;
            if (w[k] > 0 && influenceDiff != 0) {
                const float here = g[k] + w[k];
                // Only drops away from this cell count: at surface 3, with 1 on the right and 2.5
                // on the left, fx is 2 - 0.5 = 1.5.
                fx = pos(here - S(k + 1)) - pos(here - S(k - 1));
                fy = pos(here - S(k + W)) - pos(here - S(k - W));
            }
            velX[k] = influenceDiff * fx + influenceRelief * (Z(k - 1) - Z(k)) + influenceSpread * partGradX[k];
            velY[k] = influenceRelief * (Z(k - W) - Z(k)) + influenceDiff * fy + influenceSpread * partGradY[k];
            // Each push is used once, then cleared so moveParticles() can gather the next frame's.
            partGradX[k] = 0;
            partGradY[k] = 0;
        }
}

void FluidFlow::moveParticles() {
    const int C = width - 2, D = height - 2;
    const float Cf = static_cast<float>(C), Df = static_cast<float>(D);
    auto X = [&](int x, int y) -> float& { return partGradX[at(x, y)]; };
    auto Y = [&](int x, int y) -> float& { return partGradY[at(x, y)]; };
    for (int i = 0; i < numParticles; ++i) {
        FlowParticle& p = particles[static_cast<std::size_t>(i)];
        // Clamping to the interior keeps all the neighbour accesses below within the grid.
        const int gx = std::clamp(static_cast<int>(p.posX), 1, C);
        const int gy = std::clamp(static_cast<int>(p.posY), 1, D);
        // Tested before the move, so a particle that leaves now is respawned in the next frame.
        const bool outside = p.posX < 1 || p.posY < 1 || p.posX > Cf || p.posY > Df;
        const std::size_t g = at(gx, gy);
        // With 0.9 carried over, a steady field velocity of 0.1 builds up to 0.1 / (1 - 0.9) = 1
        // cell per frame.
        const float m = velX[g] + p.velX, n = velY[g] + p.velY;
        p.posX += m;
        p.posY += n;
        p.velX = 0.9f * m;
        p.velY = 0.9f * n;
        if (outside) ParticleReset(i);
        if (turbulence != 0) {
            const int sx = p.velX <= 0 ? -1 : 1, sy = p.velY <= 0 ? -1 : 1;
            float& here = liquid[g];
            float& side = liquid[at(gx + sx, gy)];
            float& updown = liquid[at(gx, gy + sy)];
            // Taking the minimum keeps wet cells from going negative, and the total is unchanged:
            // 0.4, 0.1 and 0.3 with turbulence 0.2 become 0.6, 0 and 0.2.
            const float t = std::min({here, side, updown, turbulence});
            here += 2 * t;
            side -= t;
            updown -= t;
        }
        if (influenceSpread != 0) {
            X(gx, gy) -= velX[g];
            Y(gx, gy) -= velY[g];
            // From cleared gradients, these steps point the surrounding cells away from the
            // particle, by 0.2 beside it and 0.1 per axis on the diagonals. The plain assignments
            // replace earlier particles' values, so order matters.
            Y(gx, gy - 1) -= 0.2f;
            X(gx - 1, gy) = Y(gx, gy - 1);
            Y(gx, gy + 1) += 0.2f;
            X(gx + 1, gy) = Y(gx, gy + 1);
            Y(gx + 1, gy - 1) -= 0.1f;
            X(gx - 1, gy + 1) = Y(gx - 1, gy - 1) = X(gx - 1, gy - 1) = Y(gx + 1, gy - 1);
            X(gx + 1, gy - 1) += 0.1f;
            Y(gx - 1, gy + 1) = Y(gx + 1, gy + 1) = X(gx + 1, gy + 1) = X(gx + 1, gy - 1);
        }
    }
}

void FluidFlow::onFrame() {
    if (ground.empty() || !display_.ready()) return;
    Source();
    auto& in = runtime().input();
    bool primary = in.button(0), secondary = in.button(1);
    GridCell c;
    if ((primary || secondary) && pointerCell(runtime(), width, height, c)) pointer(c.column, c.row, primary, secondary);
    // Spreading must precede the velocities, and those the particles, so that each step reads this
    // frame's results.
    fluid();
    velocityField();
    moveParticles();
    draw();
    display_.upload();
}

void FluidFlow::draw() {
    auto px = display_.pixels();
    // The indexing below relies on this check, as the grid may be larger than a small picture.
    if (px.size() < ground.size()) return;
    for (std::size_t k = 0; k < ground.size(); ++k) {
        if (showNormalmap) {
            px[k] = pixel(velX[k] + 0.5f, velY[k] + 0.5f, 1);
        } else {
            const float a = ground[k] / heightScale, w = liquid[k];
            px[k] = pixel(a, 0.5f * w + a, w + a);
        }
    }
    for (const FlowParticle& p : particles) {
        const int x = static_cast<int>(p.posX), y = static_cast<int>(p.posY);
        // Particles can be off the grid until their respawn.
        if (inside(x, y, width, height)) px[at(x, y)] = {255, 255, 255, 255};
    }
}

}  // namespace sim
