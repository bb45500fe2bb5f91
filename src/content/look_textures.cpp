// Procedural textures and the materials made from them (see look.h). Each picture is drawn once,
// the first time a material asks for it, from a fixed seed, so every run looks the same.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "content/look.h"

namespace content::look {

using platform::Color;
using platform::Material;
using platform::Picture;

namespace {

// Side length in texels. cellPicture reads ground pictures back through u * kSize, so the pictures
// drawn here have to share this one size.
constexpr int kSize = 128;

// ---- noise ----

float hash(int x, int y, int seed) {
    // The casts to unsigned make negative coordinates and overflow wrap in a defined way, so the
    // same inputs give the same value on each run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits because a float holds that many exactly. The result runs from 0 to 1 with both
    // ends included.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Eases t so that the slope is zero at 0 and 1, which hides the creases where two noise cells
// meet. For example 0.25 becomes 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise with period `cells` across the picture.
float noise(float u, float v, int cells, int seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    // Wraps lattice indices, negative ones too, so the right edge blends into the left and the
    // picture can repeat without a seam. With 4 cells, index 4 reads 0 and -1 reads 3.
    auto at = [&](int i, int j) { return hash((i % cells + cells) % cells, (j % cells + cells) % cells, seed); };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// Sums coarse, middle and fine noise. The weights add up to 1, so the result stays within 0 to 1,
// the range on which callers' thresholds such as mossyBlock's 0.5 are based. It uses seed, seed +
// 1 and seed + 2.
float fbm(float u, float v, int seed) {
    return 0.5f * noise(u, v, 4, seed) + 0.3f * noise(u, v, 9, seed + 1) + 0.2f * noise(u, v, 23, seed + 2);
}

// Distance to the nearest and second-nearest of jittered cell points (cells x cells).
std::pair<float, float> voronoi(float u, float v, int cells, int seed, int* cellId) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // Distances are in cell units, and 9 is larger than any that the 3 by 3 neighbourhood below
    // can give, so the first points tested always replace it.
    float d1 = 9, d2 = 9;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            // The wrapped indices feed only the hash, while the point is placed from the unwrapped
            // ones. With 5 cells, column -1 borrows the jitter of column 4 but lies left of the
            // picture, which keeps the pattern continuous across the border.
            const int wx = (gx % cells + cells) % cells, wy = (gy % cells + cells) % cells;
            const float px = static_cast<float>(gx) + 0.15f + 0.7f * hash(wx, wy, seed);
            const float py = static_cast<float>(gy) + 0.15f + 0.7f * hash(wx, wy, seed + 7);
            const float d = std::hypot(px - x, py - y);
            // The old nearest distance has to move to d2 before d1 is overwritten, or the
            // second-nearest would be lost.
            if (d < d1) {
                d2 = d1;
                d1 = d;
                // Built from wrapped indices, so a cell cut by the picture's border has one id on
                // both sides. Ids stay distinct while cells is at most 131. Callers that don't
                // need the id pass null.
                if (cellId) *cellId = wx * 131 + wy;
            } else if (d < d2) {
                d2 = d;
            }
        }
    return {d1, d2};
}

// Leaves alpha alone, so darkening or brightening never changes how transparent a texel is.
Color scale(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Clamps the weight so patterns can pass a plain ramp that overshoots. In mossyBlock, moss noise
// of 1 gives 1.5, which counts as 1.
Color mix(Color a, Color b, float t) {
    return platform::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

// ---- dress patterns: the colour at (u, v) ----

using Pattern = std::function<Color(float u, float v)>;

Color grass(float u, float v) {
    const Color base{0.36f, 0.6f, 0.2f, 1}, light{0.55f, 0.74f, 0.28f, 1}, dark{0.22f, 0.42f, 0.14f, 1};
    Color c = mix(dark, light, fbm(u, v, 11));
    // Short blades: thin bright and dark streaks.
    const float blade = hash(static_cast<int>(u * 64), static_cast<int>(v * 20), 12);
    if (blade > 0.86f) c = mix(c, light, 0.5f);
    else if (blade < 0.1f) c = mix(c, dark, 0.4f);
    // Pulls the result a quarter of the way back to the base green, which softens the contrast of
    // noise and blades.
    return mix(c, base, 0.25f);
}

Color stone(float u, float v) {
    int id = 0;
    auto [d1, d2] = voronoi(u, v, 5, 21, &id);
    // One tone per stone, from 0.85 to 1.10, because the hash takes the cell id and not the
    // position.
    const float tone = 0.85f + 0.25f * hash(id, 0, 22);
    Color c = scale(Color{0.62f, 0.62f, 0.6f, 1}, tone * (0.9f + 0.2f * fbm(u, v, 23)));
    // The two distances are equal on the border between stones, so their difference is 0 there and
    // grows inward. The joint fades from dark at 0 to the stone's own colour at 0.08; at 0.04 it
    // is an even mix.
    const float edge = d2 - d1;
    if (edge < 0.08f) c = mix(Color{0.3f, 0.3f, 0.31f, 1}, c, edge / 0.08f);
    return c;
}

Color earth(float u, float v) {
    Color c = mix(Color{0.38f, 0.25f, 0.14f, 1}, Color{0.6f, 0.43f, 0.26f, 1}, fbm(u, v, 31));
    auto [d1, d2] = voronoi(u, v, 9, 32, nullptr);
    if (d1 < 0.16f) c = mix(Color{0.7f, 0.62f, 0.5f, 1}, c, d1 / 0.16f);  // pebbles
    (void)d2;
    return c;
}

Color brick(float u, float v) {
    constexpr int rows = 6, perRow = 3;
    const int row = static_cast<int>(v * rows);
    // Odd rows shift by half a brick. The row count is even, so the shifted last row meets the
    // unshifted first one when the picture repeats.
    const float x = u * perRow + (row % 2 ? 0.5f : 0.0f);
    const int col = static_cast<int>(std::floor(x));
    const float fx = x - std::floor(x), fy = v * rows - static_cast<float>(row);
    const float tone = 0.85f + 0.3f * hash(col, row, 41);
    Color c = scale(Color{0.72f, 0.36f, 0.22f, 1}, tone * (0.88f + 0.24f * fbm(u, v, 42)));
    // A brick is twice as wide as tall (1/3 by 1/6 of the picture), so the vertical distance is
    // halved to give joints of equal thickness. The limit of 0.08 is met at fx = 0.04 or fy =
    // 0.08, and both come to about 0.013 of the picture.
    const float m = std::min({fx, 1 - fx, fy * 0.5f, (1 - fy) * 0.5f}) * 2.0f;
    if (m < 0.08f) c = Color{0.78f, 0.74f, 0.66f, 1};
    return c;
}

Color mossyBlock(float u, float v) {
    Color c = stone(u, v);
    const float moss = fbm(u, v, 51);
    // Moss starts at noise 0.5 and covers the stone fully from about 0.83, where the weight
    // reaches 1.
    if (moss > 0.5f) c = mix(c, Color{0.32f, 0.55f, 0.22f, 1}, (moss - 0.5f) * 3.0f);
    return c;
}

// Matches the exact spelling. Any other name gets mossyBlock, so an unknown dress still yields a
// picture and no error.
Pattern patternOf(const std::string& dress) {
    if (dress == "Hierba") return grass;
    if (dress == "Piedra") return stone;
    if (dress == "Tierra") return earth;
    if (dress == "Ladrillo") return brick;
    return mossyBlock;
}

// Variants: 1 fixed (darker, weathered), 2 moss speckles, 3 sun-bleached, 4 moss, 5 cracks,
// 6 warm.
Color variantOf(Color c, int variant, float u, float v) {
    switch (variant) {
        case 1: {
            const float grey = (c.r + c.g + c.b) / 3;
            return scale(mix(c, Color{grey, grey, grey, 1}, 0.25f), 0.72f + 0.1f * fbm(u, v, 61));
        }
        case 2: return hash(static_cast<int>(u * 40), static_cast<int>(v * 40), 62) > 0.8f
                           ? mix(c, Color{0.3f, 0.5f, 0.2f, 1}, 0.6f)
                           : scale(c, 0.92f);
        case 3: return mix(c, Color{0.95f, 0.92f, 0.82f, 1}, 0.22f);
        // No moss up to noise 0.35, then a gradual cover: noise 0.5 gives a weight of 0.24.
        case 4: return mix(c, Color{0.3f, 0.52f, 0.2f, 1}, std::max(0.0f, fbm(u, v, 64) - 0.35f) * 1.6f);
        case 5: {
            auto [d1, d2] = voronoi(u, v, 3, 65, nullptr);
            // Only a narrow strip along the borders of three large cells per side darkens, which
            // reads as cracks and not as separate stones.
            return d2 - d1 < 0.025f ? scale(c, 0.45f) : c;
        }
        case 6: return c * Color{1.1f, 0.95f, 0.8f, 1};
        default: return c;
    }
}

// Frames: a movable block's light raised rim, an anchored piece's iron band with rivets.
Color movableFrame(Color c, float u, float v) {
    const float e = std::min({u, v, 1 - u, 1 - v});
    if (e < 0.035f) return mix(c, Color{1, 0.97f, 0.86f, 1}, 0.75f);      // bright edge
    // The two tests compare the point with the picture's diagonals. They agree on the left and
    // right sides, which are lightened, and disagree at the top and bottom, which are darkened.
    if (e < 0.075f) return scale(c, (u < v) == (u < 1 - v) ? 1.18f : 0.85f);  // bevel light and shade
    return c;
}

Color anchoredFrame(Color c, float u, float v) {
    const float e = std::min({u, v, 1 - u, 1 - v});
    const Color iron{0.2f, 0.2f, 0.22f, 1};
    if (e < 0.09f) {
        // Rivets at the corners and the middles of the band.
        for (float ru : {0.045f, 0.5f, 0.955f})
            for (float rv : {0.045f, 0.5f, 0.955f}) {
                if (ru == 0.5f && rv == 0.5f) continue;
                const float d = std::hypot(u - ru, v - rv);
                // The rivet is bright at its centre and fades to iron at its radius. Rivets lie
                // about 0.45 apart, so a point is inside at most one and the first hit can return.
                if (d < 0.028f) return mix(Color{0.75f, 0.75f, 0.72f, 1}, iron, d / 0.028f);
            }
        return scale(iron, 0.9f + 0.2f * fbm(u, v, 71));
    }
    // Brightness climbs from 0.6 at the band's inner edge to 1.0 at 0.13, where it meets the
    // untouched face without a step.
    if (e < 0.13f) return scale(c, 0.6f + (e - 0.09f) * 10.0f);  // the band's shadow on the face
    return c;
}

enum class Frame { None, Movable, Anchored };

std::shared_ptr<Picture> draw(const std::function<Color(float, float)>& f) {
    auto p = std::make_shared<Picture>(kSize, kSize);
    auto px = p->editPixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples texel centres, so u and v stay strictly between 0 and 1. Patterns rely on
            // this: int(u * n) never reaches n.
            const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            Color c = f(u, v);
            c.a = std::clamp(c.a, 0.0f, 1.0f);
            px[static_cast<std::size_t>(y * kSize + x)] = platform::toRgba8(c);
        }
    p->mipmaps = true;
    return p;
}

std::shared_ptr<Picture> dressPicture(const std::string& dress, int variant, Frame frame) {
    static std::map<std::tuple<std::string, int, Frame>, std::shared_ptr<Picture>> cache;
    // The lookup inserts a null entry for a new key, and null means not drawn yet. Filling the
    // reference stores the picture in the cache, and later calls return it without running the
    // 16384 samples again.
    auto& pic = cache[{dress, variant, frame}];
    if (pic) return pic;
    const Pattern pattern = patternOf(dress);
    pic = draw([&](float u, float v) {
        Color c = variantOf(pattern(u, v), variant, u, v);
        if (frame == Frame::Movable) return movableFrame(c, u, v);
        if (frame == Frame::Anchored) return anchoredFrame(c, u, v);
        return c;
    });
    return pic;
}

// Variant 0 adds nothing, so the plain dress keeps its bare name; \"Piedra\" with variant 3
// becomes \"PiedraTextura3\".
std::string suffix(int variant) {
    if (variant == 1) return "Fijo";
    if (variant >= 2) return "Textura" + std::to_string(variant);
    return "";
}

std::shared_ptr<Material> texturedMaterial(const std::string& name, std::shared_ptr<Picture> pic) {
    auto m = std::make_shared<Material>(Color{1, 1, 1, 1}, name);
    m->mainTexture = std::move(pic);
    m->contactShade = 0.45f;
    return m;
}

// Materials drawn anchored, and each movable material's anchored twin.
std::set<const Material*>& anchoredSet() {
    static std::set<const Material*> s;
    return s;
}
std::map<const Material*, std::shared_ptr<Material>>& twins() {
    static std::map<const Material*, std::shared_ptr<Material>> t;
    return t;
}

// The anchored twin gets the same name as its movable original. Only the pointer, through
// anchoredSet, tells the two apart.
std::shared_ptr<Material> makeDress(const std::string& dressName, int variant, bool anchoredLook) {
    auto m = texturedMaterial(dressName + suffix(variant),
                              dressPicture(dressName, variant, anchoredLook ? Frame::Anchored : Frame::Movable));
    if (anchoredLook) anchoredSet().insert(m.get());
    return m;
}

// Variants 1 and 4 upward exist only with the iron band. The rest (0, 2 and 3) are movable and get
// a twin in dress.
bool onlyAnchored(int variant) {
    return variant == 1 || variant >= 4;
}

}  // namespace

std::shared_ptr<Material> dress(const std::string& dressName, int variant) {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Material>> cache;
    // Clamped before the lookup, so out-of-range variants share the entry of the nearest valid one
    // and add no duplicates.
    variant = std::clamp(variant, 0, kVariants - 1);
    auto& m = cache[{dressName, variant}];
    if (m) return m;
    m = makeDress(dressName, variant, onlyAnchored(variant));
    // The twin is made together with its original, since anchored() only looks twins up and never
    // makes one.
    if (!onlyAnchored(variant)) twins()[m.get()] = makeDress(dressName, variant, true);
    return m;
}

// Null comes back as null. Materials without a twin, including ones already anchored, come back
// unchanged, so calling this twice does no harm.
std::shared_ptr<Material> anchored(const std::shared_ptr<Material>& m) {
    if (!m) return m;
    auto it = twins().find(m.get());
    return it == twins().end() ? m : it->second;
}

bool isAnchored(const Material& m) {
    return anchoredSet().count(&m) > 0;
}

std::shared_ptr<Material> troughStone() {
    static auto m = [] {
        auto mat = texturedMaterial("Base", draw([](float u, float v) {
                                        return mix(Color{0.7f, 0.68f, 0.64f, 1}, Color{0.86f, 0.84f, 0.8f, 1},
                                                   fbm(u, v, 81));
                                    }));
        mat->contactShade = 0;
        return mat;
    }();
    return m;
}

namespace {
std::shared_ptr<Material> ground(const std::string& name, Color a, Color b, int seed, float repeat) {
    auto m = texturedMaterial(name, draw([=](float u, float v) {
                                  Color c = mix(a, b, fbm(u, v, seed));
                                  // About 7% of the cells in a 96 by 96 grid become slightly
                                  // brighter grains.
                                  if (hash(static_cast<int>(u * 96), static_cast<int>(v * 96), seed + 3) > 0.93f)
                                      c = scale(c, 1.12f);
                                  return c;
                              }));
    m->mainTextureScale = {repeat, repeat};
    m->contactShade = 0;
    m->castsShadow = false;  // grounds lie under everything: they only receive shadows
    return m;
}
}  // namespace

// The first call draws all three floors, whichever kind is asked for. Kinds count from 1: 0 gives
// the first and 7 the third. Callers share the materials, so a change to one shows wherever it is
// used.
std::shared_ptr<Material> floorMaterial(int kind) {
    static const std::array<std::shared_ptr<Material>, 3> m = {
        ground("Suelo1", {0.3f, 0.46f, 0.2f, 1}, {0.44f, 0.6f, 0.26f, 1}, 91, 4),
        ground("Suelo2", {0.62f, 0.52f, 0.36f, 1}, {0.76f, 0.66f, 0.48f, 1}, 92, 4),
        ground("Suelo3", {0.46f, 0.47f, 0.5f, 1}, {0.6f, 0.61f, 0.63f, 1}, 93, 4)};
    return m[static_cast<std::size_t>(std::clamp(kind, 1, 3) - 1)];
}

std::shared_ptr<Picture> cellPicture(int kind) {
    static std::array<std::shared_ptr<Picture>, 3> cache;
    auto& pic = cache[static_cast<std::size_t>(std::clamp(kind, 1, 3) - 1)];
    if (pic) return pic;
    const std::shared_ptr<Picture> ground = floorMaterial(kind)->mainTexture;
    pic = draw([&](float u, float v) {
        // Both pictures have the same size, so sample x + 0.5 truncates back to texel x and the
        // ground is copied texel for texel.
        Color c = ground->getPixel(static_cast<int>(u * kSize), static_cast<int>(v * kSize));
        const float e = std::min({u, v, 1 - u, 1 - v});
        // Covers two texels on each side, as 1.5 / 128 is still below 0.012. The next band then
        // rises from 0.93 to exactly 1.0 at 0.04 and joins the plain ground smoothly.
        if (e < 0.012f) return scale(c, 0.72f);  // the cell's outline
        if (e < 0.04f) return scale(c, 0.9f + 2.5f * e);
        return c;
    });
    return pic;
}

std::shared_ptr<Material> backdropMaterial(int kind) {
    static const std::array<std::shared_ptr<Material>, 3> m = {
        ground("Fondo1", {0.34f, 0.5f, 0.24f, 1}, {0.48f, 0.62f, 0.3f, 1}, 94, 1),
        ground("Fondo2", {0.7f, 0.6f, 0.42f, 1}, {0.82f, 0.72f, 0.52f, 1}, 95, 1),
        ground("Fondo3", {0.26f, 0.4f, 0.26f, 1}, {0.38f, 0.52f, 0.32f, 1}, 96, 1)};
    for (const auto& g : m) g->receivesShadow = false;
    // Kinds count from 0 here, unlike floorMaterial, so kind 0 is \"Fondo1\".
    return m[static_cast<std::size_t>(std::clamp(kind, 0, 2))];
}

// ---- water ----

Color waterColour(int colour) {
    // Blue, green, violet, red: each apart from every dress (the green leans to teal, away from
    // grass; the red to crimson, away from brick).
    static const std::array<Color, 5> c = {Color{0.92f, 0.96f, 1.0f, 1}, Color{0.15f, 0.5f, 1.0f, 1},
                                           Color{0.05f, 0.85f, 0.7f, 1}, Color{0.68f, 0.32f, 1.0f, 1},
                                           Color{1.0f, 0.18f, 0.32f, 1}};
    // Any number outside 1 to 4 falls back to the pale, nearly white entry 0.
    return c[static_cast<std::size_t>(colour >= 1 && colour <= 4 ? colour : 0)];
}

Color markColour(int colour) {
    return scale(waterColour(colour), colour >= 1 && colour <= 4 ? 0.9f : 1.0f);
}

namespace {
// Bands across u with white crests and a little foam, so a scrolled offset reads as flow.
std::shared_ptr<Picture> ripples() {
    static auto pic = [] {
        auto p = draw([](float u, float v) {
            // Two full waves across u, bent sideways by one full wave along v. Whole cycles in
            // both directions let the picture repeat while it scrolls.
            const float wave = 0.5f + 0.5f * std::sin((u + 0.08f * std::sin(v * 6.2832f)) * 6.2832f * 2);
            float l = 0.78f + 0.22f * wave;
            const float crest = std::max(0.0f, wave - 0.86f) * 7.0f;
            const float speck = noise(u, v, 16, 101) > 0.78f ? 0.25f : 0.0f;
            // Crest and foam together are capped at 1, since w blends towards white below. A speck
            // in a trough gives 0.78 + 0.22 * 0.25 = 0.835 brightness and 0.925 alpha.
            const float w = std::min(1.0f, crest + speck);
            return Color{l + (1 - l) * w, l + (1 - l) * w, l + (1 - l) * w, 0.9f + 0.1f * w};
        });
        return p;
    }();
    return pic;
}

// Vertical streaks for falling water (scrolled in v).
std::shared_ptr<Picture> streaks() {
    static auto pic = draw([](float u, float v) {
        // Squeezing v to a quarter makes each noise cell four times as tall as wide, which turns
        // blobs into streaks.
        const float s = noise(u, v * 0.25f, 12, 111);
        const float l = 0.75f + 0.25f * s;
        const float white = s > 0.7f ? (s - 0.7f) * 2.5f : 0.0f;
        return Color{l + (1 - l) * white, l + (1 - l) * white, l + (1 - l) * white, 0.75f + 0.25f * s};
    });
    return pic;
}

std::shared_ptr<Picture> foamPicture() {
    static auto pic = draw([](float u, float v) {
        const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
        const float bubbles = noise(u, v, 14, 121);
        // Solid up to about 0.55 of the radius, then fading to nothing at the rim. The corners lie
        // beyond 1 and clamp to 0, so the square outline never shows.
        const float a = std::clamp((1 - d) * 2.2f, 0.0f, 1.0f) * (0.55f + 0.45f * bubbles);
        return Color{1, 1, 1, a};
    });
    return pic;
}
}  // namespace

// Makes a new material on each call, so a caller can change one stretch of water without touching
// others; only the ripple picture is shared.
std::shared_ptr<Material> flowingWater(int colour, float alpha) {
    Color c = waterColour(colour);
    c.a = alpha;
    auto m = std::make_shared<Material>(c, "Agua" + std::to_string(colour));
    m->mainTexture = ripples();
    m->transparent = alpha < 1.0f;
    m->depthWrite = true;
    m->specular = 0.8f;
    m->castsShadow = false;
    return m;
}

std::shared_ptr<Material> fallingWater(int colour) {
    static std::array<std::shared_ptr<Material>, 5> cache;
    // Cached per colour, unlike flowingWater, so falls of one colour share a material. Numbers
    // outside 1 to 4 use slot 0, as in waterColour.
    auto& m = cache[static_cast<std::size_t>(colour >= 1 && colour <= 4 ? colour : 0)];
    if (m) return m;
    Color c = waterColour(colour);
    c.a = 0.7f;
    m = std::make_shared<Material>(c, "AguaCayendo" + std::to_string(colour));
    m->mainTexture = streaks();
    m->transparent = true;
    m->depthWrite = true;
    m->specular = 0.6f;
    m->castsShadow = false;
    // Moves along v only, the direction in which the streaks are stretched.
    m->flow = {0, 1.6f};
    return m;
}

std::shared_ptr<Material> foam() {
    static auto m = [] {
        auto mat = std::make_shared<Material>(Color{1, 1, 1, 0.9f}, "Espuma");
        mat->mainTexture = foamPicture();
        mat->transparent = true;
        mat->castsShadow = false;
        return mat;
    }();
    return m;
}

}  // namespace content::look
