/*
 * Draws small pictures on the CPU, pixel by pixel, from fixed formulas, so the same size gives the
 * same picture each time. Each drawing function gets a filled picture from make, which sets how it
 * is sampled, and then overwrites pixels where its shape lies. Most positions are fractions of the
 * size, so the shapes scale with the grid, while a few thicknesses are plain pixel counts. The
 * functions share no state and can be called in any order.
 */
#include "content/fluids_pictures.h"

#include <algorithm>
#include <cmath>

namespace content::fluids {

using platform::Color;
using platform::Picture;

namespace {
// Clamp keeps bilinear sampling at one edge from blending in pixels of the opposite edge.
std::shared_ptr<Picture> make(int w, int h, Color fill) {
    auto p = std::make_shared<Picture>(w, h, fill);
    p->wrap = Picture::Wrap::Clamp;
    p->filter = Picture::Filter::Bilinear;
    return p;
}
Color greyColor(float g) { return {g, g, g, 1}; }
// Eases from 0 at e0 to 1 at e1 and stays flat beyond both. The two must differ, as their
// difference divides: smooth(0.3, 0.42, 0.36) has t = 0.5 and gives 0.5.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

std::shared_ptr<Picture> display(int w, int h) { return make(w, h, {0.1f, 0.1f, 0.15f, 1}); }

std::shared_ptr<Picture> fluidBorder(int n) {
    auto p = make(n, n, {1, 1, 1, 1});
    const float s = static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = x / s, fy = y / s;
            // The frame is three pixels thick whatever n is.
            bool wall = x < 3 || y < 3 || x >= n - 3 || y >= n - 3;
            const float dx = fx - 0.62f, dy = fy - 0.5f;
            wall = wall || dx * dx + dy * dy < 0.09f * 0.09f;                // a pillar
            wall = wall || (fx > 0.3f && fx < 0.33f && fy > 0.62f && fy < 0.9f);  // baffles
            wall = wall || (fx > 0.3f && fx < 0.33f && fy > 0.1f && fy < 0.38f);
            if (wall) p->setPixel(x, y, {0, 0, 0, 1});
        }
    return p;
}

std::shared_ptr<Picture> fluidFlow(int n) {
    auto p = make(n, n, greyColor(0.5f));
    const float s = static_cast<float>(n);
    for (int y = 2; y < n - 2; ++y)
        for (int x = 2; x < n - 2; ++x) {
            // Inside the band the potential falls by a full grey step every few cells, so the
            // drive pushes to the right; outside it is flat.
            const float band = smooth(0.3f, 0.42f, y / s) * (1 - smooth(0.58f, 0.7f, y / s));
            // Runs from 0.75 at the left edge to 0.25 at the right; the band then pulls it back to
            // 0.5 above and below.
            const float ramp = 0.5f + 0.25f * (1 - 2 * x / s);
            p->setPixel(x, y, greyColor(0.5f + band * (ramp - 0.5f)));
        }
    return p;
}

std::shared_ptr<Picture> channelObstacles(int lx, int ly) {
    auto p = make(lx, ly, {0, 0, 0, 1});
    // The extra 2 shifts the disc off the axis: a 256 x 64 channel puts it at (51.2, 34), radius
    // 7.68.
    const float cx = lx * 0.2f, cy = ly * 0.5f + 2, r = ly * 0.12f;
    for (int y = 0; y < ly; ++y)
        for (int x = 0; x < lx; ++x) {
            const float dx = x - cx, dy = y - cy;
            bool solid = dx * dx + dy * dy <= r * r;
            solid = solid || (x >= lx * 0.55f && x < lx * 0.55f + 3 && y > ly * 0.2f && y < ly * 0.45f);
            if (solid) p->setPixel(x, y, {1, 1, 1, 1});
        }
    return p;
}

std::shared_ptr<Picture> terrainRelief(int n) {
    auto p = make(n, n, {0, 0, 0, 1});
    const float s = static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float fx = x / s, fy = y / s;
            // Higher towards the top right, rolling hills on top, a basin at the bottom left.
            float g = 0.25f + 0.35f * (fx + fy) * 0.5f + 0.12f * std::sin(fx * 11.0f) * std::cos(fy * 9.0f);
            const float bx = fx - 0.15f, by = fy - 0.15f;
            // Zero within 0.06 of the basin's centre, full height from 0.2 outwards.
            g *= smooth(0.06f, 0.2f, std::sqrt(bx * bx + by * by));
            p->setPixel(x, y, greyColor(std::clamp(g, 0.0f, 1.0f)));
        }
    return p;
}

std::shared_ptr<Picture> riverbed(int w, int h) {
    auto p = make(w, h, greyColor(0.6f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / w;
            // The last factor fades the meander out over the right 30 percent, so the bed meets
            // that edge at half height.
            const float centre = h * (0.5f + 0.22f * std::sin(fx * 9.0f) * smooth(0.0f, 0.3f, 1 - fx));
            const float d = std::fabs(y - centre) / (h * 0.16f);
            // The bed falls from 0.22 grey at the spring to below the drain level at the left end.
            const float bed = 0.03f + 0.19f * fx;
            // Banks rise steadily away from the bed, so the film on them runs down into it.
            const float bank = 0.45f + 0.3f * smooth(1.0f, 3.0f, d);
            // Pure bed up to d = 0.6, pure bank from d = 1, blended between.
            p->setPixel(x, y, greyColor(bed + (bank - bed) * smooth(0.6f, 1.0f, d)));
        }
    return p;
}

std::shared_ptr<Picture> pickerColours(int w, int h) {
    auto p = make(w, h, {1, 1, 1, 1});
    const Color palette[6] = {{0.95f, 0.3f, 0.25f, 1}, {0.98f, 0.75f, 0.2f, 1}, {0.3f, 0.8f, 0.4f, 1},
                              {0.2f, 0.6f, 0.95f, 1},  {0.6f, 0.35f, 0.9f, 1},  {0.95f, 0.95f, 0.95f, 1}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->setPixel(x, y, palette[(x + 2 * y) % 6]);
    // Replaces the bilinear filter set by make, so the blocks keep hard edges.
    p->filter = Picture::Filter::Point;
    return p;
}

}  // namespace content::fluids
