// The game's shared look: procedurally drawn rounded shapes and icons (signed distance fields
// rasterised with one pixel of smoothing), cached for the run, and the widget builders over them.
#include "content/ui_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "menus/sound_settings.h"
#include "platform/render.h"

namespace content::style {

namespace {

using platform::Node;
using platform::Picture;
using platform::Sprite;

// --- signed distance shapes in a unit square (x right, y up) ---
using Shape = std::function<float(Vec2)>;

float len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Shape circle(Vec2 c, float r) {
    return [=](Vec2 p) { return len({p.x - c.x, p.y - c.y}) - r; };
}
Shape ring(Vec2 c, float r, float halfWidth) {
    return [=](Vec2 p) { return std::abs(len({p.x - c.x, p.y - c.y}) - r) - halfWidth; };
}
// `half` is the outer half size with the rounding included: the core is shrunk by `radius` and
// grown back by it, so rounding a box never makes it larger. The radius must not exceed the
// smaller half side; drawRounded() clamps it for that reason.
Shape box(Vec2 c, Vec2 half, float radius = 0) {
    return [=](Vec2 p) {
        float qx = std::abs(p.x - c.x) - half.x + radius, qy = std::abs(p.y - c.y) - half.y + radius;
        float outside = len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
        // One of the first two terms is always zero: `outside` is the distance from the shrunk
        // core for points beyond it, and the min() term is the negative depth for points within
        // it.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}
// A line with round ends: the point is projected on the segment, and clamping h to 0..1 makes the
// nearer end count beyond the ends. The two ends must differ, because their squared distance is
// the divisor.
Shape segment(Vec2 a, Vec2 b, float halfWidth) {
    return [=](Vec2 p) {
        Vec2 pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
        float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
        return len({pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
    };
}
// Exact distance to a simple polygon (negative inside).
Shape polygon(std::vector<Vec2> v) {
    // `d` holds the smallest squared distance to an edge, so one square root at the end is enough.
    // `s` starts positive (outside) and flips at each edge that a level ray from the point
    // crosses; an odd number of flips means inside. The corners may run in either direction, but
    // two neighbours must not coincide, since the edge's squared length is a divisor.
    return [v = std::move(v)](Vec2 p) {
        float d = 1e9f, s = 1;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            Vec2 e{v[j].x - v[i].x, v[j].y - v[i].y}, w{p.x - v[i].x, p.y - v[i].y};
            float h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
            Vec2 b{w.x - e.x * h, w.y - e.y * h};
            d = std::min(d, b.x * b.x + b.y * b.y);
            // One comparison includes equality and the other doesn't, so a corner shared by two
            // edges isn't counted twice, and a level edge never flips the sign.
            bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
// Half-plane keeping the points where dot(p, n) > k.
Shape keep(Vec2 n, float k) {
    // The value is a true distance only while n has length 1; a longer n would sharpen the
    // smoothed edge that drawShape() makes from it.
    return [=](Vec2 p) { return k - (p.x * n.x + p.y * n.y); };
}
// The union of the parts: the nearest one decides. An empty list stays at the large start value
// and so draws nothing.
Shape join(std::vector<Shape> parts) {
    return [parts = std::move(parts)](Vec2 p) {
        float d = 1e9f;
        for (auto& s : parts) d = std::min(d, s(p));
        return d;
    };
}
// Negating b's distance swaps its inside and outside, so what remains is inside a and outside b.
Shape cut(Shape a, Shape b) {
    return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}
Shape both(Shape a, Shape b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}
// Turns the sample point backwards about c instead of turning the shape, so positive degrees turn
// the shape anticlockwise with y up.
Shape rotated(Shape s, Vec2 c, float degrees) {
    float r = degrees * platform::kPi / 180, cs = std::cos(r), sn = std::sin(r);
    return [=](Vec2 p) {
        float x = p.x - c.x, y = p.y - c.y;
        return s({c.x + cs * x + sn * y, c.y - sn * x + cs * y});
    };
}

// Ten corners 36 degrees apart, alternating between the two radii. The first is an outer one at 90
// degrees, so a tip points straight up.
Shape star(Vec2 c, float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = platform::kPi / 2 + i * platform::kPi / 5, r = i % 2 ? inner : outer;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(std::move(pts));
}

// The two forms mirror each other about x = 0.5: the tip is at 0.64 or 0.36 and the open ends are
// at 0.38 or 0.62.
Shape chevron(bool right) {
    float a = right ? 0.38f : 0.62f, b = right ? 0.64f : 0.36f;
    return join({segment({a, 0.2f}, {b, 0.5f}, 0.07f), segment({b, 0.5f}, {a, 0.8f}, 0.07f)});
}

// Builds each icon from the shapes above, in the unit square with y up. Parts outside 0..1 are
// clipped, because drawShape() samples only that square. The switch has no default, so a compiler
// that checks enum switches can point out an Icon without a case.
Shape iconShape(Icon icon) {
    switch (icon) {
        case Icon::Play:
            // Subtracting 0.03 grows the triangle by that much on all sides, which also rounds its
            // corners.
            return [t = polygon({{0.34f, 0.22f}, {0.34f, 0.78f}, {0.80f, 0.5f}})](Vec2 p) { return t(p) - 0.03f; };
        case Icon::Back:
            return join({segment({0.26f, 0.5f}, {0.76f, 0.5f}, 0.07f), segment({0.26f, 0.5f}, {0.48f, 0.72f}, 0.07f),
                         segment({0.26f, 0.5f}, {0.48f, 0.28f}, 0.07f)});
        case Icon::Next:
            return join({segment({0.24f, 0.5f}, {0.74f, 0.5f}, 0.07f), segment({0.74f, 0.5f}, {0.52f, 0.72f}, 0.07f),
                         segment({0.74f, 0.5f}, {0.52f, 0.28f}, 0.07f)});
        case Icon::Left: return chevron(false);
        case Icon::Right: return chevron(true);
        case Icon::Home:
            // The doorway starts at y 0.12, just below the walls' foot at 0.14, so the cut opens
            // through the bottom edge instead of leaving a sill.
            return cut(join({polygon({{0.12f, 0.50f}, {0.5f, 0.86f}, {0.88f, 0.50f}}),
                             box({0.5f, 0.34f}, {0.27f, 0.2f}, 0.03f)}),
                       box({0.5f, 0.22f}, {0.07f, 0.1f}, 0.02f));
        case Icon::Settings: {
            std::vector<Shape> parts{circle({0.5f, 0.5f}, 0.27f)};
            // A single tooth above the hub, turned in steps of 45 degrees. It starts inside the
            // disc's radius of 0.27, so no gap shows between disc and teeth.
            for (int i = 0; i < 8; ++i) parts.push_back(rotated(box({0.5f, 0.77f}, {0.07f, 0.1f}, 0.02f), {0.5f, 0.5f}, i * 45.0f));
            return cut(join(std::move(parts)), circle({0.5f, 0.5f}, 0.11f));
        }
        case Icon::Lock:
            // The shackle is the part of the ring above y = 0.55, which is also the top of the
            // body (0.34 + 0.21), so the two meet. The keyhole is cut last, from the joined shape.
            return cut(join({box({0.5f, 0.34f}, {0.27f, 0.21f}, 0.05f),
                             both(ring({0.5f, 0.58f}, 0.17f, 0.055f), keep({0, 1}, 0.55f))}),
                       join({circle({0.5f, 0.38f}, 0.055f), box({0.5f, 0.29f}, {0.025f, 0.07f})}));
        case Icon::Star: return star({0.5f, 0.47f}, 0.44f, 0.19f);
        case Icon::Music:
            return join({circle({0.31f, 0.26f}, 0.11f), circle({0.71f, 0.33f}, 0.11f),
                         segment({0.40f, 0.27f}, {0.40f, 0.78f}, 0.04f), segment({0.80f, 0.34f}, {0.80f, 0.85f}, 0.04f),
                         polygon({{0.37f, 0.84f}, {0.83f, 0.92f}, {0.83f, 0.78f}, {0.37f, 0.70f}})});
        case Icon::Sound:
            return join({box({0.24f, 0.5f}, {0.09f, 0.12f}, 0.02f),
                         polygon({{0.22f, 0.38f}, {0.22f, 0.62f}, {0.50f, 0.82f}, {0.50f, 0.18f}}),
                         both(ring({0.50f, 0.5f}, 0.16f, 0.045f), keep({1, 0}, 0.58f)),
                         both(ring({0.50f, 0.5f}, 0.31f, 0.045f), keep({1, 0}, 0.62f))});
        case Icon::Close:
            return join({segment({0.28f, 0.28f}, {0.72f, 0.72f}, 0.075f), segment({0.28f, 0.72f}, {0.72f, 0.28f}, 0.075f)});
        case Icon::Share:
            return join({circle({0.70f, 0.76f}, 0.11f), circle({0.30f, 0.5f}, 0.11f), circle({0.70f, 0.24f}, 0.11f),
                         segment({0.30f, 0.5f}, {0.70f, 0.76f}, 0.04f), segment({0.30f, 0.5f}, {0.70f, 0.24f}, 0.04f)});
        case Icon::Rate:
            return join({circle({0.35f, 0.60f}, 0.18f), circle({0.65f, 0.60f}, 0.18f),
                         polygon({{0.18f, 0.55f}, {0.82f, 0.55f}, {0.5f, 0.16f}})});
        case Icon::Restart:
            // The triangle cuts the ring open between 0 and 45 degrees, and the arrowhead sits by
            // the upper end of that gap, pointing up.
            return join({cut(ring({0.5f, 0.5f}, 0.27f, 0.065f), polygon({{0.5f, 0.5f}, {0.95f, 0.95f}, {0.95f, 0.5f}})),
                         polygon({{0.62f, 0.62f}, {0.92f, 0.62f}, {0.77f, 0.86f}})});
        case Icon::Pause:
            return join({box({0.36f, 0.5f}, {0.08f, 0.26f}, 0.03f), box({0.64f, 0.5f}, {0.08f, 0.26f}, 0.03f)});
        case Icon::Hint:
            return join({circle({0.5f, 0.6f}, 0.24f), box({0.5f, 0.3f}, {0.12f, 0.09f}, 0.03f),
                         box({0.5f, 0.15f}, {0.08f, 0.04f}, 0.03f)});
        case Icon::Check:
            return join({segment({0.24f, 0.52f}, {0.43f, 0.31f}, 0.075f), segment({0.43f, 0.31f}, {0.78f, 0.72f}, 0.075f)});
        case Icon::Strike: return segment({0.14f, 0.14f}, {0.86f, 0.86f}, 0.06f);
        case Icon::Menu:
            return join({box({0.32f, 0.68f}, {0.14f, 0.14f}, 0.04f), box({0.68f, 0.68f}, {0.14f, 0.14f}, 0.04f),
                         box({0.32f, 0.32f}, {0.14f, 0.14f}, 0.04f), box({0.68f, 0.32f}, {0.14f, 0.14f}, 0.04f)});
        case Icon::Drop:
            return join({circle({0.5f, 0.38f}, 0.26f), polygon({{0.27f, 0.47f}, {0.5f, 0.9f}, {0.73f, 0.47f}})});
        case Icon::Exit:
            return join({cut(ring({0.5f, 0.46f}, 0.27f, 0.06f), polygon({{0.5f, 0.5f}, {0.3f, 0.95f}, {0.7f, 0.95f}})),
                         segment({0.5f, 0.5f}, {0.5f, 0.84f}, 0.06f)});
    }
    // Reached only by a value that is not one of the enumerators; a plain disc stands in for the
    // icon.
    return circle({0.5f, 0.5f}, 0.3f);
}

// Alpha is mixed like the colour channels, and t is not clamped, so callers keep it within 0..1.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Alpha is left alone, so darkening a translucent colour doesn't change how much shows through.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Blends `c` with coverage `cover` over the pixel (straight alpha).
void blend(Picture& pic, int x, int y, Color c, float cover) {
    float a = c.a * std::clamp(cover, 0.0f, 1.0f);
    if (a <= 0) return;
    Color d = pic.getPixel(x, y);
    float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    // Colours are stored without alpha multiplied in, so the weighted sum is divided by the
    // resulting alpha. Half coverage over a fully transparent pixel gives alpha 0.5 and the source
    // colour unchanged; the empty picture's white doesn't leak in.
    auto ch = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    pic.setPixel(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA});
}

// Draws a shape given in unit coordinates of the square `px` pixels wide at (ox, oy).
void drawShape(Picture& pic, const Shape& s, int ox, int oy, int px, Color c) {
    // Row 0 is the bottom of the shape. Each pixel is sampled at its centre, and multiplying by px
    // turns the unit distance into pixels. Coverage is 0.5 - d: half on the outline, full from
    // half a pixel inside, none from half a pixel outside.
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            float d = s({(x + 0.5f) / px, (y + 0.5f) / px}) * px;
            blend(pic, ox + x, oy + y, c, 0.5f - d);
        }
}

// Rounded rectangle coverage in pixels: (w, h) from (ox, oy), corner radius r.
void drawRounded(Picture& pic, float ox, float oy, float w, float h, float r, const std::function<Color(float)>& colorAt) {
    // The radius is held to half the shorter side, so asking for too much gives a pill shape
    // instead of a broken outline.
    Shape s = box({ox + w / 2, oy + h / 2}, {w / 2, h / 2}, std::min(r, std::min(w, h) / 2));
    int x0 = static_cast<int>(std::floor(ox)), y0 = static_cast<int>(std::floor(oy));
    int x1 = static_cast<int>(std::ceil(ox + w)), y1 = static_cast<int>(std::ceil(oy + h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float d = s({x + 0.5f, y + 0.5f});
            // colorAt receives the height within the shape, near 0 at the bottom row and near 1 at
            // the top, whatever oy is.
            blend(pic, x, y, colorAt((y + 0.5f - oy) / h), 0.5f - d);
        }
}

// The comma keeps neighbouring numbers from running together. std::to_string writes six decimals,
// so values that agree to that precision share a key and therefore a picture.
std::string keyOf(std::initializer_list<float> values) {
    std::string k;
    for (float v : values) k += std::to_string(v) + ",";
    return k;
}

// Runs make() only for a key not seen before, so the key must cover everything the picture depends
// on. The map is static per instantiation: each lambda type passed in has its own, and keys need
// to be unique only among the calls from that one place. The map's shared pointers keep the
// sprites alive after their widgets are gone.
template <class Make>
std::shared_ptr<Sprite> cached(const std::string& key, Make make) {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    auto& slot = cache[key];
    if (!slot) slot = std::make_shared<Sprite>(make());
    return slot;
}

// Starts fully transparent, and each side is at least one pixel even when a size rounds down to 0.
std::shared_ptr<Picture> newPicture(int w, int h) {
    auto p = std::make_shared<Picture>(std::max(w, 1), std::max(h, 1), Color{1, 1, 1, 0});
    p->wrap = Picture::Wrap::Clamp;
    return p;
}

// The face of a raised shape: a light top and a slightly deeper bottom.
std::function<Color(float)> faceGradient(Color face) {
    // t runs from 0 at the bottom (7 percent darker) to 1 at the top (12 percent towards white).
    // The white takes the face's alpha, so the gradient doesn't alter transparency.
    return [face](float t) { return mix(shade(face, 0.93f), mix(face, {1, 1, 1, face.a}, 0.12f), t); };
}

// Draws a rounded, optionally raised shape filling the picture.
void drawRaised(Picture& pic, float radius, Color face, float raise) {
    float w = static_cast<float>(pic.width()), h = static_cast<float>(pic.height());
    // The lip goes first and the face covers all but its lowest part. With a height of 118 and a
    // raise of 10, the lip spans 0 to 108 and the face 10 to 118, so together they fill the
    // picture. `raise` has to stay below the height.
    if (raise > 0) drawRounded(pic, 0, 0, w, h - raise, radius, [&](float) { return shade(face, 0.68f); });
    drawRounded(pic, 0, raise, w, h - raise, radius, faceGradient(face));
}

platform::RectTransform& placed(Node& n, Vec2 anchor, Vec2 position, Vec2 size) {
    auto& rt = n.add<platform::RectTransform>();
    rt.place(anchor, position, size);
    return rt;
}

// Pictures are drawn at most this many pixels on a side (scaled down above it).
constexpr float kMaxPictureSide = 512;

}  // namespace

Vec2 referenceArea(platform::Runtime& rt) {
    Vec2 screen = rt.input().screenSize();
    // Without a usable screen size the portrait reference is returned, which also avoids dividing
    // by a zero scale below.
    if (screen.x <= 0 || screen.y <= 0) return {720, 1280};
    // The scale of style::canvas(): an even blend of the width and height ratios.
    float k = std::sqrt(screen.x / 720 * (screen.y / 1280));
    // The result always has the area of 720 x 1280 and the screen's shape: 1440 x 2560 gives k = 2
    // and 720 x 1280, while 1280 x 720 gives k = 1 and stays as it is.
    return {screen.x / k, screen.y / k};
}

Color toneColor(Tone tone) {
    switch (tone) {
        case Tone::Primary: return palette::kWater;
        case Tone::Accent: return palette::kSun;
        case Tone::Confirm: return palette::kLeaf;
        case Tone::Danger: return palette::kClay;
        case Tone::Neutral: return palette::kCard;
        case Tone::Locked: return palette::kStone;
    }
    return palette::kWater;
}

// Size and tint are not in the key because the image node supplies both; one white 128 pixel
// picture serves all uses of an icon.
std::shared_ptr<Sprite> iconSprite(Icon icon) {
    return cached("icon" + std::to_string(static_cast<int>(icon)), [icon] {
        constexpr int kPx = 128;
        auto pic = newPicture(kPx, kPx);
        pic->mipmaps = true;
        drawShape(*pic, iconShape(icon), 0, 0, kPx, palette::kWhite);
        return Sprite(pic);
    });
}

std::shared_ptr<Sprite> roundedSprite(Vec2 size, float radius, Color face, float raise) {
    return cached(keyOf({size.x, size.y, radius, face.r, face.g, face.b, face.a, raise}), [=] {
        // Radius and raise shrink by the same factor as the sides, so the look survives when the
        // picture is stretched back to its widget. A 700 x 1000 card gets k = 0.512, a 358 x 512
        // picture and a raise of 5.12 pixels instead of 10.
        float k = std::min(1.0f, kMaxPictureSide / std::max(size.x, size.y));
        auto pic = newPicture(static_cast<int>(std::lround(size.x * k)), static_cast<int>(std::lround(size.y * k)));
        drawRaised(*pic, radius * k, face, raise * k);
        return Sprite(pic);
    });
}

TileSprites levelTileSprites(float size) {
    auto tile = [size](const char* name, Color face, Icon mark, Color markColor, float markSize, Vec2 markAt) {
        // The key holds only the name and size, not the colours or the mark, so each look needs a
        // name of its own.
        return cached(std::string("tile") + name + std::to_string(size), [=] {
            int px = static_cast<int>(std::lround(std::min(size, kMaxPictureSide)));
            float k = px / size;
            auto pic = newPicture(px, px);
            drawRaised(*pic, kCornerRadius * 0.8f * k, face, kRaise * 0.8f * k);
            int m = static_cast<int>(std::lround(markSize * px));
            // markAt is the mark's centre as a fraction of the tile, measured from the bottom
            // left, while drawShape() wants a corner. On a 200 pixel tile the star is 64 pixels
            // wide, so its left edge is at 100 - 32 = 68.
            drawShape(*pic, iconShape(mark), static_cast<int>(markAt.x * px - m / 2.0f),
                      static_cast<int>(markAt.y * px - m / 2.0f), m, markColor);
            return Sprite(pic);
        });
    };
    TileSprites t;
    t.locked = tile("locked", shade(palette::kStone, 0.95f), Icon::Lock, {1, 1, 1, 0.55f}, 0.30f, {0.78f, 0.26f});
    // The mark's alpha is 0, so blend() returns before touching a pixel and the tile stays plain;
    // the icon, size and place given here have no effect.
    t.open = tile("open", palette::kWater, Icon::Play, {1, 1, 1, 0.0f}, 0.1f, {0.5f, 0.2f});
    t.completed = tile("done", palette::kLeaf, Icon::Star, palette::kSun, 0.32f, {0.5f, 0.22f});
    return t;
}

platform::Canvas& canvas(platform::Runtime& rt, std::string name, int sortOrder) {
    auto& c = rt.createNode(std::move(name)).add<platform::Canvas>();
    // referenceArea() computes this reference and even match by hand. Change either here and it
    // must change there too, or isPortrait() and layouts based on it will disagree with the
    // canvas.
    c.referenceResolution = {720, 1280};
    c.matchWidthOrHeight = 0.5f;
    c.sortOrder = sortOrder;
    return c;
}

platform::Image& backdrop(Node& parent) {
    // Painted on the first call and shared by all later backdrops.
    static std::shared_ptr<Sprite> sky = [] {
        constexpr int kW = 64, kH = 256;
        auto pic = newPicture(kW, kH);
        for (int y = 0; y < kH; ++y) {
            float t = y / (kH - 1.0f);
            for (int x = 0; x < kW; ++x) {
                // A soft band of ripples low on the screen, like water seen from above.
                float wave = 0.5f + 0.5f * std::sin(x * 0.2f + 12 * std::sin(t * 7.0f));
                // A bell curve centred 18 percent up the screen, down to about 37 percent of its
                // peak at 6 and 30 percent. It adds at most 0.05 to red, and more to green and
                // blue, which keeps the ripples bluish.
                float band = std::exp(-std::pow((t - 0.18f) / 0.12f, 2.0f)) * 0.05f * wave;
                Color c = mix(palette::kSkyBottom, palette::kSkyTop, std::pow(t, 0.8f));
                pic->setPixel(x, y, {c.r + band, c.g + band * 1.4f, c.b + band * 1.6f, 1});
            }
        }
        return std::make_shared<Sprite>(pic);
    }();
    Node& n = parent.runtime().createNode("Backdrop", &parent);
    n.add<platform::RectTransform>().stretch();
    auto& img = n.add<platform::Image>();
    img.sprite = sky;
    // The backdrop spans its whole parent, so it must not catch presses meant for widgets.
    img.raycastTarget = false;
    return img;
}

platform::Image& dimmer(Node& parent, std::string name) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<platform::RectTransform>().stretch();
    auto& img = n.add<platform::Image>();
    img.color = palette::kDim;
    img.raycastTarget = true;
    img.blocksPointer = true;
    n.add<ModalPanel>();
    return img;
}

platform::Image& card(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Color face) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    placed(n, anchor, position, size);
    auto& img = n.add<platform::Image>();
    // Size and colour are baked into the picture, so a card that needs another size should be
    // built with it; stretching the node would distort the corners and lip.
    img.sprite = roundedSprite(size, kCornerRadius * 1.3f, face, kRaise);
    img.raycastTarget = true;
    img.blocksPointer = true;
    return img;
}

// Without `shadow` the text sits on the named node itself. With it, that node is only a frame and
// the returned text is its "Label" child. The shadow and stroke children hold their own copies of
// `value`, so a caller who later changes the returned text must change those as well.
platform::Text& text(Node& parent, std::string name, std::string value, Vec2 anchor, Vec2 position, Vec2 box,
                     float size, Color color, bool shadow, platform::TextAnchor align) {
    platform::Runtime& rt = parent.runtime();
    Node& n = rt.createNode(std::move(name), &parent);
    placed(n, anchor, position, box);
    if (shadow) {
        Node& s = rt.createNode("Shadow", &n);
        auto& sr = s.add<platform::RectTransform>();
        // Opposite insets move the box without resizing it: at size 104 the shadow lies about 3.1
        // units to the right and 6.2 down.
        sr.stretch(size * 0.03f, -size * 0.06f, -size * 0.03f, size * 0.06f);
        auto& st = s.add<platform::Text>();
        st.text = value;
        st.fontSize = size;
        st.alignment = align;
        st.color = {0, 0.05f, 0.1f, 0.45f};
        // A heavier stroke: the letters drawn again a little to each side.
        for (float dx : {-size * 0.012f, size * 0.012f}) {
            Node& b = rt.createNode("Stroke", &n);
            b.add<platform::RectTransform>().stretch(dx, 0, -dx, 0);
            auto& bt = b.add<platform::Text>();
            bt.text = value;
            bt.fontSize = size;
            bt.alignment = align;
            bt.color = color;
        }
        Node& l = rt.createNode("Label", &n);
        l.add<platform::RectTransform>().stretch();
        auto& t = l.add<platform::Text>();
        // The string may be moved only here, after the shadow and both strokes have copied it.
        t.text = std::move(value);
        t.fontSize = size;
        t.alignment = align;
        t.color = color;
        return t;
    }
    auto& t = n.add<platform::Text>();
    t.text = std::move(value);
    t.fontSize = size;
    t.alignment = align;
    t.color = color;
    return t;
}

platform::Text& title(Node& parent, std::string value, Vec2 anchor, Vec2 position, float size, float width) {
    return text(parent, "Title", std::move(value), anchor, position, {width, size * 1.4f}, size, palette::kWhite, true);
}

platform::Button& button(Node& parent, std::string name, Vec2 anchor, Vec2 position, std::string label, Tone tone,
                         Vec2 size) {
    platform::Runtime& rt = parent.runtime();
    Node& n = rt.createNode(std::move(name), &parent);
    placed(n, anchor, position, size);
    auto& img = n.add<platform::Image>();
    Color face = toneColor(tone);
    img.sprite = roundedSprite(size, std::min(kCornerRadius, size.y / 2), face, kRaise);
    auto& b = n.add<platform::Button>();
    b.pressedColor = {0.82f, 0.82f, 0.85f, 1};
    n.add<menus::SoundFx>();
    // An empty label creates no child, so buttonLabel() returns nullptr for such a button.
    if (!label.empty()) {
        Node& l = rt.createNode("Text", &n);
        // The bottom inset equals the lip's depth, which centres the label on the face and not on
        // the whole picture.
        l.add<platform::RectTransform>().stretch(12, kRaise, 12, 0);
        auto& t = l.add<platform::Text>();
        t.text = std::move(label);
        // Low buttons get smaller lettering: a height of 118 keeps the full 42, a height of 80
        // gives 32.
        t.fontSize = std::min(kButtonTextSize, size.y * 0.4f);
        t.color = tone == Tone::Neutral ? palette::kInk : palette::kWhite;
    }
    return b;
}

platform::Button& iconButton(Node& parent, std::string name, Vec2 anchor, Vec2 position, Icon ic, Tone tone,
                             float diameter) {
    platform::Runtime& rt = parent.runtime();
    Node& n = rt.createNode(std::move(name), &parent);
    placed(n, anchor, position, {diameter, diameter});
    auto& img = n.add<platform::Image>();
    img.sprite = roundedSprite({diameter, diameter}, diameter / 2, toneColor(tone), kRaise * 0.8f);
    auto& b = n.add<platform::Button>();
    b.pressedColor = {0.82f, 0.82f, 0.85f, 1};
    n.add<menus::SoundFx>();
    Color ink = tone == Tone::Neutral ? palette::kInk : palette::kWhite;
    // The lip here is 0.8 of kRaise, and lifting the icon by half of that (4 units) centres it on
    // the face.
    icon(n, "Icon", ic, {0.5f, 0.5f}, {0, kRaise * 0.4f}, diameter * 0.62f, ink).raycastTarget = false;
    return b;
}

platform::Button& iconTextButton(Node& parent, std::string name, Vec2 anchor, Vec2 position, Icon ic, std::string label,
                                 Tone tone, Vec2 size) {
    auto& b = button(parent, std::move(name), anchor, position, std::move(label), tone, size);
    Color ink = tone == Tone::Neutral ? palette::kInk : palette::kWhite;
    float s = size.y * 0.56f;
    // With anchor x at 0, icon() places by the left side: at a height of 118 the icon starts 29.5
    // units in and is about 66 wide.
    icon(b.node(), "Icon", ic, {0, 0.5f}, {size.y * 0.25f, kRaise * 0.5f}, s, ink).raycastTarget = false;
    // Replaces the insets set by button(). Both sides get the same amount, so the label stays
    // centred on the button while its box narrows.
    if (auto* t = buttonLabel(b)) t->node().get<platform::RectTransform>()->stretch(size.y * 0.5f, kRaise, size.y * 0.5f, 0);
    return b;
}

platform::Image& icon(Node& parent, std::string name, Icon ic, Vec2 anchor, Vec2 position, float size, Color color) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    auto& r = n.add<platform::RectTransform>();
    // Both anchors are one point, so sizeDelta below is the icon's actual size, independent of the
    // parent's.
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    // An icon at the left edge (anchor x 0) is placed by its left side.
    if (anchor.x == 0) r.pivot.x = 0;
    r.anchoredPosition = position;
    r.sizeDelta = {size, size};
    auto& img = n.add<platform::Image>();
    img.sprite = iconSprite(ic);
    img.color = color;
    img.preserveAspect = true;
    img.raycastTarget = false;
    return img;
}

platform::Slider& slider(Node& parent, std::string name, Vec2 anchor, Vec2 position, float width, float value) {
    platform::Runtime& rt = parent.runtime();
    constexpr float kHeight = 76, kTrack = 26;
    Node& n = rt.createNode(std::move(name), &parent);
    placed(n, anchor, position, {width, kHeight});
    // The node's own image is an invisible hit area the height of a finger.
    auto& hit = n.add<platform::Image>();
    hit.color = {1, 1, 1, 0};
    Node& track = rt.createNode("Track", &n);
    track.add<platform::RectTransform>().stretch(0, (kHeight - kTrack) / 2, 0, (kHeight - kTrack) / 2);
    auto& ti = track.add<platform::Image>();
    ti.sprite = roundedSprite({width, kTrack}, kTrack / 2, shade(palette::kStone, 0.8f));
    ti.raycastTarget = false;
    Node& fill = rt.createNode("Fill", &track);
    auto& fr = fill.add<platform::RectTransform>();
    fr.sizeDelta = {0, 0};
    auto& fi = fill.add<platform::Image>();
    fi.sprite = roundedSprite({width, kTrack}, kTrack / 2, palette::kWater);
    fi.raycastTarget = false;
    Node& handle = rt.createNode("Handle", &n);
    auto& hr = handle.add<platform::RectTransform>();
    // The negative height counts on anchors that span the node from bottom to top: 76 - 15.2 =
    // 60.8, equal to the width, which keeps the handle round.
    hr.sizeDelta = {kHeight * 0.8f, -kHeight * 0.2f};
    auto& hi = handle.add<platform::Image>();
    hi.sprite = roundedSprite({kHeight * 0.8f, kHeight * 0.8f}, kHeight * 0.4f, palette::kWhite, 5);
    hi.raycastTarget = false;
    hi.preserveAspect = true;
    auto& s = n.add<platform::Slider>();
    s.targetGraphic = &hi;
    s.fillRect = &fr;
    s.handleRect = &hr;
    // Set after the fill and handle are attached, so the starting value can position them, and
    // without notifying, so building a panel doesn't look like the player moving the slider.
    s.setValueWithoutNotify(value);
    return s;
}

// Finds the label by the name button() gives it. Renaming that child there would make this return
// nullptr, and iconTextButton() would then skip its inset.
platform::Text* buttonLabel(platform::Button& b) {
    Node* t = b.node().child("Text");
    return t ? t->get<platform::Text>() : nullptr;
}

}  // namespace content::style
