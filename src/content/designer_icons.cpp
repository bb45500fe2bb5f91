/*
 * Draws small top views of board pieces in software and words their captions, working from the
 * template name alone. pieceIcon looks in a cache and, on a miss, has drawPiece paint onto a
 * transparent picture through Canvas, whose shapes are distance functions turned into pixel
 * coverage. Later shapes cover earlier ones, so the body comes first and the details last. Names
 * are sorted by substring tests, and since many names contain one another, the order of those
 * tests decides the result.
 */
#include "content/designer_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace content {

using platform::Color;
using platform::Picture;

namespace {

bool has(std::string_view s, std::string_view p) {
    return s.find(p) != std::string_view::npos;
}

Color mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Simple coverage drawing in unit coordinates (0..1, y up).
struct Canvas {
    Picture& pic;
    int px;
    // Source-over blending with colours that are not premultiplied, hence the division by the
    // resulting alpha. The early return also keeps that division from meeting zero, which would
    // happen when nothing is laid on a transparent pixel.
    void blend(int x, int y, Color c, float cover) {
        float a = c.a * std::clamp(cover, 0.0f, 1.0f);
        if (a <= 0) return;
        Color d = pic.getPixel(x, y);
        float outA = a + d.a * (1 - a);
        auto ch = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
        pic.setPixel(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA});
    }
    // dist gives a signed distance in unit coordinates, negative inside the shape. Multiplied by
    // px it is in pixels, so a pixel centre on the outline gets cover 0.5 and the edge fades over
    // one pixel. The whole picture is visited for each shape, however small.
    template <class Dist>
    void fill(Dist dist, Color c) {
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x) {
                float u = (x + 0.5f) / px, v = (y + 0.5f) / px;
                blend(x, y, c, 0.5f - dist(u, v) * px);
            }
    }
    void rect(float x0, float y0, float x1, float y1, Color c, float r = 0) {
        fill(
            [=](float u, float v) {
                // The half extents shrink by the corner radius, which the last line takes off the
                // distance again. For x from 0.08 to 0.92 with r = 0.10, hx is 0.32; a point at u
                // = 0.92, v = 0.5 has dx = 0.10 and ends at 0, exactly on the edge.
                float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
                float dx = std::max(std::fabs(u - cx) - hx, 0.0f), dy = std::max(std::fabs(v - cy) - hy, 0.0f);
                float outside = std::hypot(dx, dy);
                float inside = std::min(std::max(std::fabs(u - cx) - hx, std::fabs(v - cy) - hy), 0.0f);
                return outside + inside - r;
            },
            c);
    }
    void disc(float cx, float cy, float r, Color c) {
        fill([=](float u, float v) { return std::hypot(u - cx, v - cy) - r; }, c);
    }
    // The width is centred on the radius: r = 0.2 with w = 0.05 covers radii 0.175 to 0.225.
    void ring(float cx, float cy, float r, float w, Color c) {
        fill([=](float u, float v) { return std::fabs(std::hypot(u - cx, v - cy) - r) - w / 2; }, c);
    }
};

// Unit direction of side N in the picture: 1 left, 2 up, 3 right, 4 down (the board seen from above,
// +z towards the top).
std::array<float, 2> sideDir(int side) {
    switch (side) {
        case 1: return {-1, 0};
        case 2: return {0, 1};
        case 3: return {1, 0};
        default: return {0, -1};
    }
}

// Draws a band from the centre out to the picture's border. For side 1 the outer end is x = 0, so
// min and max put the corners in ascending order; rect would get negative half extents from
// swapped ones.
void run(Canvas& c, int side, float width, Color col) {
    auto d = sideDir(side);
    const float h = width / 2;
    if (d[0] != 0) {
        const float x1 = 0.5f + d[0] * 0.5f;
        c.rect(std::min(0.5f, x1), 0.5f - h, std::max(0.5f, x1), 0.5f + h, col);
    } else {
        const float y1 = 0.5f + d[1] * 0.5f;
        c.rect(0.5f - h, std::min(0.5f, y1), 0.5f + h, std::max(0.5f, y1), col);
    }
}

// The first match wins, so the order matters. BloqueCurva must come before the short word Cu,
// which it contains, or grass curves would turn stone grey; likewise BloqueTierraFijo has to meet
// Tierra before any Bloque word.
Color dressOf(std::string_view n) {
    if (has(n, "Ladrillo")) return {0.70f, 0.34f, 0.24f, 1};
    if (has(n, "Tierra")) return {0.60f, 0.44f, 0.28f, 1};
    if (has(n, "Hierba") || has(n, "BloqueFijo")) return {0.38f, 0.66f, 0.30f, 1};
    if (has(n, "Relevo")) return {0.52f, 0.55f, 0.62f, 1};
    if (has(n, "BloqueCurva")) return {0.47f, 0.60f, 0.36f, 1};
    if (has(n, "Piedra") || has(n, "Cu") || has(n, "BloqueH") || has(n, "Pilars")) return {0.62f, 0.63f, 0.62f, 1};
    return {0.47f, 0.60f, 0.36f, 1};  // grass-topped blocks
}

// Open sides of a channel shape word.
std::array<bool, 4> openings(std::string_view n) {
    // Entries stand for sides 1 to 4. CuFuente is compared whole because CuFuenteG and CuFuenteH
    // contain it: H is a corner with sides 1 and 2 open, while G falls through to the straight run
    // at the end.
    if (has(n, "Cruz") || n == "CuFuente" || has(n, "RelevoBloque")) return {true, true, true, true};
    if (has(n, "Te")) return {true, true, true, false};
    if (has(n, "Curva1") || has(n, "CuFuenteH")) return {true, true, false, false};
    if (has(n, "Curva3")) return {false, true, true, false};
    return {true, false, true, false};
}

// Yields 0 when the word is missing, ends the name or is followed by something other than 1 to 4,
// so callers can use 0 as "no match".
int digitAfter(std::string_view n, std::string_view word) {
    auto p = n.find(word);
    if (p == std::string_view::npos || p + word.size() >= n.size()) return 0;
    char d = n[p + word.size()];
    return d >= '1' && d <= '4' ? d - '0' : 0;
}

void drawPiece(Canvas& c, std::string_view n, int colour) {
    const Color dress = dressOf(n);
    const Color edge = mixed(dress, {0, 0, 0, 1}, 0.35f);
    const Color channel{0.90f, 0.92f, 0.95f, 1};
    c.rect(0.04f, 0.04f, 0.96f, 0.96f, edge, 0.12f);
    c.rect(0.08f, 0.08f, 0.92f, 0.92f, dress, 0.10f);

    // Fountains: "<dress><colour><pour>".
    int fountainColour = 0;
    for (std::string_view w : {"Hierba", "Tierra", "LadrilloFuente", "Bloque"})
        if (!fountainColour) fountainColour = digitAfter(n, w);
    const bool fountain = fountainColour && n.size() >= 2 && n.back() >= 'a' && n.back() <= 'd';
    if (fountain) {
        const char pour = n.back();
        // The letter widens the pour: a opens side 3 alone, b sides 1 and 3, c adds side 2 and d
        // opens all four.
        const bool sides[4] = {pour != 'a', pour == 'c' || pour == 'd', true, pour == 'd'};
        Color w = waterColour(fountainColour);
        for (int s = 1; s <= 4; ++s)
            if (sides[s - 1]) run(c, s, 0.16f, w);
        c.disc(0.5f, 0.5f, 0.2f, mixed(w, {1, 1, 1, 1}, 0.25f));
        c.ring(0.5f, 0.5f, 0.2f, 0.05f, {1, 1, 1, 0.9f});
        return;
    }
    if (has(n, "LadrilloLateral")) {
        // A brick wall standing on the cell, with its digit's turn shown by a lighter face.
        for (int row = 0; row < 3; ++row)
            for (int b = 0; b < 3; ++b) {
                float off = row % 2 ? 0.1f : 0.0f;
                float x0 = 0.12f + b * 0.26f + off, y0 = 0.38f + row * 0.09f;
                // Odd rows are shifted by 0.1, so their last brick starts at 0.74 and would reach
                // 0.96; the cut at 0.88 keeps the wall's right end straight.
                c.rect(x0, y0, std::min(x0 + 0.22f, 0.88f), y0 + 0.07f, mixed(dress, {1, 1, 1, 1}, 0.25f), 0.01f);
            }
        return;
    }
    if (has(n, "Pilars")) {
        for (float x : {0.22f, 0.78f})
            for (float y : {0.22f, 0.78f}) c.disc(x, y, 0.09f, edge);
        return;
    }
    if (has(n, "Fijo")) {
        c.rect(0.22f, 0.22f, 0.78f, 0.78f, mixed(dress, {0, 0, 0, 1}, 0.18f), 0.06f);
        return;
    }
    // Basins that carry their colour in the template name.
    int basin = 0;
    // These basins take their water from the digit in the name and ignore the colour argument,
    // unlike the goal pieces further down.
    for (std::string_view w : {"CubaFuente", "CubFuenteGB", "CubFuenteB"})
        if (!basin) basin = digitAfter(n, w);
    if (basin) {
        Color w = waterColour(basin);
        if (has(n, "CubFuenteGB")) run(c, 1, 0.16f, channel), run(c, 3, 0.16f, channel);
        c.disc(0.5f, 0.5f, 0.3f, mixed(w, {1, 1, 1, 1}, 0.15f));
        c.ring(0.5f, 0.5f, 0.3f, 0.06f, {1, 1, 1, 0.95f});
        if (has(n, "CubaFuente")) c.disc(0.5f, 0.5f, 0.08f, {1, 1, 1, 0.95f});
        return;
    }
    // Channels, goal pieces and relays.
    auto open = openings(n);
    for (int s = 1; s <= 4; ++s)
        if (open[s - 1]) run(c, s, 0.22f, channel);
    c.disc(0.5f, 0.5f, 0.11f, channel);
    if (has(n, "Centro")) c.disc(0.5f, 0.5f, 0.09f, {0.3f, 0.55f, 0.9f, 1});
    if (has(n, "Sexta")) c.disc(0.5f, 0.5f, 0.07f, {0.15f, 0.15f, 0.18f, 1});
    // Goal pieces are tinted by the caller's colour; with 0 the disc is waterColour's neutral
    // grey.
    if (has(n, "CuF") || has(n, "CubFuenteF")) {
        Color w = waterColour(colour);
        c.disc(0.5f, 0.5f, 0.17f, w);
        c.ring(0.5f, 0.5f, 0.17f, 0.05f, {1, 1, 1, 1});
        if (has(n, "CubFuenteF")) c.rect(0.42f, 0.3f, 0.58f, 0.7f, {1, 1, 1, 0.8f});
    }
    if (has(n, "RelevoGrifo")) c.disc(0.5f, 0.5f, 0.15f, {0.85f, 0.65f, 0.25f, 1});
    if (has(n, "RelevoRecta")) c.rect(0.8f, 0.36f, 0.92f, 0.64f, {0.3f, 0.55f, 0.95f, 1});
}

}  // namespace

Color waterColour(int colour) {
    switch (colour) {
        case 1: return {0.20f, 0.45f, 0.95f, 1};
        case 2: return {0.20f, 0.78f, 0.32f, 1};
        case 3: return {0.62f, 0.32f, 0.90f, 1};
        case 4: return {0.92f, 0.22f, 0.22f, 1};
        default: return {0.72f, 0.74f, 0.78f, 1};
    }
}

// The key joins all three inputs, for example "CuFuente#2#96", so a piece is painted once per
// colour and size. Entries stay for the life of the program and callers share the sprite, so
// changing a returned one changes it for all its users.
std::shared_ptr<platform::Sprite> pieceIcon(std::string_view name, int colour, int px) {
    static std::map<std::string, std::shared_ptr<platform::Sprite>> cache;
    std::string key = std::string(name) + "#" + std::to_string(colour) + "#" + std::to_string(px);
    auto& slot = cache[key];
    if (!slot) {
        auto pic = std::make_shared<Picture>(px, px, Color{1, 1, 1, 0});
        pic->wrap = Picture::Wrap::Clamp;
        Canvas c{*pic, px};
        drawPiece(c, name, colour);
        slot = std::make_shared<platform::Sprite>(pic);
    }
    return slot;
}

std::string pieceCaption(std::string_view n) {
    struct Word {
        std::string_view part, caption;
    };
    // Searched from the front, so longer words stand before the ones they contain:
    // BloqueRectaCentro must give "Straight+" before Recta can claim it.
    static constexpr Word kShapes[] = {{"RectaCentro", "Straight+"}, {"RectaSexta", "Str. drain"},
                                       {"Curva1", "Curve L"},        {"Curva3", "Curve R"},
                                       {"TeCentro", "T+"},           {"CruzCentro", "Cross+"},
                                       {"Cruz", "Cross"},            {"Recta", "Straight"},
                                       {"Te", "T"}};
    // Relays are settled first because RelevoRecta would otherwise match Recta in the table and be
    // called "Straight".
    if (has(n, "Relevo")) {
        if (has(n, "Recta")) return "Relay str.";
        if (has(n, "Bloque")) return "Relay block";
        return "Tap";
    }
    if (has(n, "LadrilloLateral")) return "Wall " + std::string(n.substr(n.size() - 1));
    if (n == "PiedraFuente5") return "Stone src";
    if (n == "PiedraFuente5Recta") return "Stone src str";
    if (n == "PiedraFuente7") return "Stone src 7";
    if (n == "BloqueFijo") return "Grass block";
    if (n == "BloqueTierraFijo") return "Earth block";
    if (n == "BloqueHFijo") return "Stone block";
    if (n == "BloquePilars") return "Pillars";
    if (has(n, "CubaFuente")) return "Jet basin";
    if (has(n, "CubFuenteGB")) return "Low basin";
    if (has(n, "CubFuenteB")) return "Plain basin";
    if (n == "CuFuenteG") return "Goal str.";
    if (n == "CuFuenteH") return "Goal corner";
    if (n == "CuFuente") return "Goal cross";
    if (n == "CubFuenteF") return "Filter";
    if (n.size() >= 2 && n.back() >= 'a' && n.back() <= 'd' && n[n.size() - 2] >= '1' && n[n.size() - 2] <= '4')
        return "Source " + std::string(n.substr(n.size() - 2));
    for (const Word& w : kShapes)
        if (has(n, w.part)) return std::string(w.caption);
    return std::string(n);
}

}  // namespace content
