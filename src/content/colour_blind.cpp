/*
 * Keeps two looks for each shared water and mark material and switches between them by writing
 * colour and texture into the material itself, so whatever draws with it changes at once. The
 * table of looks is built on first use and records the game's colours as they stand then, so that
 * first use has to come before anything else recolours the materials. The symbols are computed
 * from shape formulas, which serve both the marks' pictures and the water's textures.
 * ColourBlindMarks then lays a symbol on each coloured piece, reading the colour back from the
 * piece's material names.
 */
#include "content/colour_blind.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/look.h"
#include "content/pieces.h"
#include "content/water_content.h"
#include "levels/save.h"
#include "platform/node.h"

namespace content {

using platform::Color;
using platform::Material;
using platform::Picture;

namespace {

// Chosen with the Machado 2009 simulation: the smallest CIE76 difference between two of them is
// about 70 with normal vision, 54 with protanopia and 51 with deuteranopia (docs/decisions).
constexpr std::array<Color, 4> kPalette = {Color{0.15f, 0.15f, 0.95f, 1}, Color{0.98f, 0.95f, 0.1f, 1},
                                           Color{0.75f, 0.35f, 0.72f, 1}, Color{0.82f, 0.32f, 0.18f, 1}};
constexpr int kMarkSize = 64;
constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};

// Where a mark lies on its piece: near a corner of the top, clear of the spouts, jets and pools
// in the middle (world units from the piece's origin; a block is 20 wide and its top 3 above).
constexpr platform::Vec3 kMarkOffset{-5.8f, 3.9f, 5.8f};
constexpr float kMarkWidth = 8.0f;

// Signed distance-like value: <= 0 inside the unit shape.
float shapeDistance(WaterSymbol s, float x, float y) {
    switch (s) {
        case WaterSymbol::Triangle: {
            // Apex up, base at y = -0.7, apex at y = 0.85.
            const float edge = (std::fabs(x) * 1.55f + (y - 0.85f)) / std::sqrt(1.55f * 1.55f + 1);
            // The larger of two distances is the overlap of their areas: under the slanted sides
            // and above the base. At y = -0.7 the sides stand at x = ±(0.85 + 0.7) / 1.55 = ±1.
            return std::max(edge, -0.7f - y);
        }
        case WaterSymbol::Square: return std::max(std::fabs(x), std::fabs(y)) - 0.68f;
        case WaterSymbol::Cross: {
            // Distance to the nearer diagonal less 0.2, so the two bars form an X; the next line
            // cuts their ends off at the square of half-width 0.8.
            const float bar = std::min(std::fabs(x - y), std::fabs(x + y)) / std::sqrt(2.0f) - 0.2f;
            return std::max(bar, std::max(std::fabs(x), std::fabs(y)) - 0.8f);
        }
        default: return std::sqrt(x * x + y * y) - 0.8f;
    }
}

// The picture's pixel centre in [-1, 1]².
float unit(int i, int n) {
    // The half steps to the pixel's middle, which keeps the picture symmetric: of 64 pixels the
    // first gives -0.984 and the last 0.984.
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * 2 - 1;
}

std::shared_ptr<Picture> makeSymbolPicture(int colour) {
    auto p = std::make_shared<Picture>(kMarkSize, kMarkSize, Color{0, 0, 0, 0});
    const WaterSymbol s = symbolOf(colour);
    for (int y = 0; y < kMarkSize; ++y)
        for (int x = 0; x < kMarkSize; ++x) {
            // Widening the range to about ±1.23 leaves room for the outline: the circle's reaches
            // 0.8 + 0.22 = 1.02, which a range of ±1 would cut.
            const float u = unit(x, kMarkSize) * 1.25f, v = unit(y, kMarkSize) * 1.25f;
            const float fill = symbolCoverage(s, u, v), outline = symbolCoverage(s, u, v, 0.22f);
            const float g = fill;  // white inside, ink in the outline band
            // The colour follows the plain symbol and the alpha follows the grown one, so the band
            // between them is opaque ink and the ground beyond it is clear.
            p->setPixel(x, y, {kInk.r + (1 - kInk.r) * g, kInk.g + (1 - kInk.g) * g, kInk.b + (1 - kInk.b) * g, outline});
        }
    p->mipmaps = true;
    return p;
}

// The water's texture with the colour's symbol darkened into the middle of each repeat, so the
// symbol flows with the texture offset. A material without a texture counts as plain white.
std::shared_ptr<Picture> waterWithSymbol(const std::shared_ptr<Picture>& base, int colour) {
    constexpr int n = 64;
    auto p = std::make_shared<Picture>(n, n, Color{1, 1, 1, 1});
    const WaterSymbol s = symbolOf(colour);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Color c{1, 1, 1, 1};
            // Nearest pixel of the base, whatever its size: with a width of 256, x = 10 reads
            // column 40. Multiplying before dividing keeps the fraction, and x < n keeps the
            // result inside the base.
            if (base) c = base->getPixel(x * base->width() / n, y * base->height() / n);
            // The symbol fills about half of the repeat.
            const float u = unit(x, n) * 2.0f, v = unit(y, n) * 2.0f;
            // Subtracting the symbol from its grown copy leaves only the ring around it. A channel
            // of 0.5 becomes 0.2 inside the symbol and 0.85 in the ring, so the edge shows on dark
            // water as well.
            const float ink = symbolCoverage(s, u, v), halo = symbolCoverage(s, u, v, 0.25f) - ink;
            const float k = 1 - 0.6f * ink;
            const float lift = 0.35f * halo;
            p->setPixel(x, y, {std::min(1.0f, c.r * k + lift), std::min(1.0f, c.g * k + lift),
                               std::min(1.0f, c.b * k + lift), c.a});
        }
    if (base) {
        p->filter = base->filter;
        p->wrap = base->wrap;
    }
    p->mipmaps = true;
    return p;
}

// One shared material's two looks.
struct Look {
    // Holding the material here keeps it alive as long as the table. Either texture may be null,
    // for a material that has none.
    std::shared_ptr<Material> material;
    Color colour;
    std::shared_ptr<Picture> texture;
    Color blindColour;
    std::shared_ptr<Picture> blindTexture;
};

std::vector<Look>& looks() {
    // Runs once. Later switches overwrite the materials but not these saved values, which are the
    // only way back to the game's look.
    static std::vector<Look> all = [] {
        std::vector<Look> v;
        for (int c = 1; c <= 4; ++c) {
            const Color pal = kPalette[static_cast<std::size_t>(c - 1)];
            for (const auto& m : {waterMaterial(c), refusalMaterial(c)}) {
                if (!m) continue;
                // The alpha comes from the material, not the palette, so the water stays as
                // transparent as it was.
                v.push_back({m, m->color, m->mainTexture, {pal.r, pal.g, pal.b, m->color.a},
                             waterWithSymbol(m->mainTexture, c)});
            }
            if (auto m = look::fallingWater(c))
                v.push_back({m, m->color, m->mainTexture, {pal.r, pal.g, pal.b, m->color.a}, m->mainTexture});
            if (auto m = colourMarkMaterial(c))
                v.push_back({m, m->color, m->mainTexture, {pal.r, pal.g, pal.b, m->color.a}, m->mainTexture});
            // The pool floor keeps its depth: the same share of the palette colour as of the game's.
            if (auto m = colourPoolMaterial(c)) {
                const Color mark = colourMarkMaterial(c) ? colourMarkMaterial(c)->color : m->color;
                // If the mark's channels add up to 1.5 and the pool's to 0.6, k is 0.4 and a
                // palette channel of 0.95 becomes 0.38. A black mark would divide by zero, so it
                // takes the fixed share; without a mark material the pool is compared with itself
                // and k is 1.
                const float k = mark.r + mark.g + mark.b > 0 ? (m->color.r + m->color.g + m->color.b) / (mark.r + mark.g + mark.b) : 0.45f;
                v.push_back({m, m->color, m->mainTexture, {pal.r * k, pal.g * k, pal.b * k, m->color.a}, m->mainTexture});
            }
        }
        return v;
    }();
    return all;
}

bool& shownFlag() {
    static bool shown = false;
    return shown;
}

}  // namespace

bool colourBlindOn(const platform::PreferenceStore& prefs) {
    return prefs.getInt(kColourBlindKey, 0) != 0;
}

void setColourBlind(platform::PreferenceStore& prefs, bool on) {
    prefs.setInt(kColourBlindKey, on ? 1 : 0);
}

const std::array<Color, 4>& colourBlindPalette() {
    return kPalette;
}

std::array<Color, 4> gameWaterColours() {
    std::array<Color, 4> out{};
    for (const Look& l : looks())
        for (int c = 1; c <= 4; ++c)
            if (l.material == waterMaterial(c)) out[static_cast<std::size_t>(c - 1)] = {l.colour.r, l.colour.g, l.colour.b, 1};
    return out;
}

WaterSymbol symbolOf(int colour) {
    // The cast relies on WaterSymbol's values running from 1 to 4 in the order of the water
    // colours.
    return colour >= 1 && colour <= 4 ? static_cast<WaterSymbol>(colour) : WaterSymbol::Circle;
}

float symbolCoverage(WaterSymbol s, float x, float y, float grow) {
    // About one and a half pixels of a 64-pixel mark of soft edge.
    constexpr float soft = 0.05f;
    const float d = shapeDistance(s, x, y) - grow;
    // The edge itself gets 0.5; coverage reaches 1 at 0.025 inside and 0 at 0.025 outside.
    return std::clamp(0.5f - d / soft, 0.0f, 1.0f);
}

std::shared_ptr<Picture> symbolPicture(int colour) {
    static const std::array<std::shared_ptr<Picture>, 4> pics = {makeSymbolPicture(1), makeSymbolPicture(2),
                                                                 makeSymbolPicture(3), makeSymbolPicture(4)};
    // Going through symbolOf keeps the index within 0 … 3: a colour out of range takes the circle
    // at index 0.
    return pics[static_cast<std::size_t>(static_cast<int>(symbolOf(colour)) - 1)];
}

std::shared_ptr<Material> markMaterial(int colour) {
    static const std::array<std::shared_ptr<Material>, 4> mats = [] {
        std::array<std::shared_ptr<Material>, 4> m;
        for (int c = 1; c <= 4; ++c) {
            // White, so that the picture's own shades show untinted.
            auto mat = std::make_shared<Material>(Color{1, 1, 1, 1}, "MarcaColor" + std::to_string(c));
            mat->mainTexture = symbolPicture(c);
            mat->transparent = true;
            mat->lit = false;
            mat->castsShadow = false;
            m[static_cast<std::size_t>(c - 1)] = mat;
        }
        return m;
    }();
    return mats[static_cast<std::size_t>(static_cast<int>(symbolOf(colour)) - 1)];
}

// Sets absolute values from the table, so calling it twice with the same argument changes nothing
// further.
void applyColourBlindLook(bool on) {
    for (const Look& l : looks()) {
        l.material->color = on ? l.blindColour : l.colour;
        l.material->mainTexture = on ? l.blindTexture : l.texture;
    }
    shownFlag() = on;
}

bool colourBlindLookShown() {
    return shownFlag();
}

void resetColourBlindLook() {
    if (shownFlag()) applyColourBlindLook(false);
}

int pieceColour(const platform::Node& piece) {
    for (const platform::MeshRenderer* r : piece.getAllInChildren<platform::MeshRenderer>())
        for (const auto& m : r->sharedMaterials()) {
            // Takes exactly "Disco" and one character: "Disco3" gives 3, while "Disco12" fails on
            // length. "Disco7" gets past this test but not the range check, and the search goes on
            // to the next material.
            if (!m || m->name.size() != 6 || m->name.compare(0, 5, "Disco") != 0) continue;
            const int c = m->name[5] - '0';
            if (c >= 1 && c <= 4) return c;
        }
    return 0;
}

// Grows the pool up to index i and hands back the same node for that index from then on. The
// material given here is only a start; onLateFrame sets the real one.
platform::Node& ColourBlindMarks::mark(std::size_t i) {
    while (marks_.size() <= i) {
        platform::Node& n = runtime().createNode("MarcaColor", &node());
        n.add<platform::MeshRenderer>(platform::meshes::shared::plane(kMarkWidth, kMarkWidth), markMaterial(1));
        marks_.push_back(&n);
    }
    return *marks_[i];
}

void ColourBlindMarks::onLateFrame() {
    std::size_t used = 0;
    for (const platform::Node* piece : runtime().findAllWithTag(levels::kPieceTag)) {
        if (piece->removalPending() || !piece->isLive()) continue;
        const int c = pieceColour(*piece);
        if (!c) continue;
        // A mark belongs to a place in this frame's list, not to a piece, so its material and
        // position are both set again each frame. Pieces without a colour use up no mark.
        platform::Node& m = mark(used++);
        m.get<platform::MeshRenderer>()->setSharedMaterial(markMaterial(c));
        m.setPosition(piece->position() + kMarkOffset);
        m.setActive(true);
    }
    // Spare marks are hidden and kept for reuse: when five coloured pieces become three, marks 3
    // and 4 go dark.
    for (std::size_t i = used; i < marks_.size(); ++i) marks_[i]->setActive(false);
    shown_ = static_cast<int>(used);
}

void addColourBlindLook(platform::Runtime& rt) {
    const bool on = colourBlindOn(rt.prefs());
    // Applied when the setting is off too, because the shared materials may still carry the other
    // look from an earlier screen.
    applyColourBlindLook(on);
    if (on) rt.createNode("ColourBlindMarks").add<ColourBlindMarks>();
}

}  // namespace content
