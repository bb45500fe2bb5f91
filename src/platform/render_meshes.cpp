// Procedural meshes. Triangles wind counter-clockwise around their outward normal
// (cross(b - a, c - a) points out), whatever the handedness the camera maps them with.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/render.h"

namespace platform {

Vec3 Mesh::boundsMin() const {
    // An empty mesh yields a default Vec3, so a caller that must tell "no geometry" from a real
    // corner has to look at vertices itself.
    if (vertices.empty()) return {};
    // Starting from a real vertex, not from zero, keeps the result right for a mesh that lies
    // wholly on one side of the origin. Components are folded separately, so the answer need not
    // be a vertex: (1, 5, 0) and (3, 2, 0) give (1, 2, 0).
    Vec3 m = vertices[0].position;
    for (auto& v : vertices)
        m = {std::min(m.x, v.position.x), std::min(m.y, v.position.y), std::min(m.z, v.position.z)};
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return {};
    Vec3 m = vertices[0].position;
    for (auto& v : vertices)
        m = {std::max(m.x, v.position.x), std::max(m.y, v.position.y), std::max(m.z, v.position.z)};
    return m;
}

// Copies the other mesh in behind the present vertices. Its indices count from its own first
// vertex, so they are shifted by the old vertex count: with 24 vertices here, index 3 becomes 27.
// The submesh list is not extended, which is why floorAndWalls sets it afterwards. The two meshes
// must be different objects, because vertices grows while other.vertices is being walked.
void Mesh::append(const Mesh& other, const Mat4& m) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (const Vertex& v : other.vertices)
        vertices.push_back({m.transformPoint(v.position), m.transformVector(v.normal).normalized(), v.uv});
    for (auto i : other.indices) indices.push_back(base + i);
    changed();
}

namespace meshes {
namespace {

// Adds four vertices of its own for each quad, so neighbouring faces can meet at a hard edge with
// different normals. The corners must go round the outline, in either direction, because the quad
// is split along the diagonal from p0 to p2. In plane, for example, cross(p1 - p0, p2 - p0) points
// down while n points up, so the second index order is used.
void addQuad(Mesh& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec2 t0, Vec2 t1, Vec2 t2, Vec2 t3) {
    auto b = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({p0, n, t0});
    m.vertices.push_back({p1, n, t1});
    m.vertices.push_back({p2, n, t2});
    m.vertices.push_back({p3, n, t3});
    // Keep the outward winding even if the caller listed the corners the other way round.
    if (dot(cross(p1 - p0, p2 - p0), n) >= 0)
        m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    else
        m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
}

// The six faces of a box: outward normal and two in-face axes with cross(u, v) == n.
struct Face {
    Vec3 n, u, v;
};
// Since cross(u, v) is n, corners taken in the order -u-v, +u-v, +u+v, -u+v already wind outward.
// bevelledBox writes its indices directly, without the check in addQuad, and so depends on this.
// The four side faces have v pointing up, which keeps their textures upright.
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// Half extent of a box along a signed unit axis. The absolute value makes opposite faces agree:
// axis (0, 0, -1) with half size (1, 2, 3) gives 3, not -3.
float along(Vec3 axis, Vec3 half) {
    return std::fabs(dot(axis, half));
}

// An axis-aligned block from lo to hi with world-scaled texture coordinates.
void addBlock(Mesh& m, Vec3 lo, Vec3 hi, float uvScale) {
    Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    for (const Face& f : kFaces) {
        float hn = along(f.n, h), hu = along(f.u, h), hv = along(f.v, h);
        Vec3 o = c + f.n * hn;
        // Texture coordinates are the corner's position projected onto the face axes, so the
        // pattern runs on between blocks of one mesh. With uvScale 0.25, a corner at 2 along u
        // gets 0.5, and one at -2 gets -0.5; the values are not confined to 0..1.
        auto uv = [&](float su, float sv) {
            Vec3 p = o + f.u * (su * hu) + f.v * (sv * hv);
            return Vec2{dot(p, f.u) * uvScale, dot(p, f.v) * uvScale};
        };
        addQuad(m, o - f.u * hu - f.v * hv, o + f.u * hu - f.v * hv, o + f.u * hu + f.v * hv,
                o - f.u * hu + f.v * hv, f.n, uv(-1, -1), uv(1, -1), uv(1, 1), uv(-1, 1));
    }
}

}  // namespace

// Centred on the origin with 24 vertices, four to a face, so each face keeps a flat normal and its
// own full 0..1 texture square.
std::shared_ptr<Mesh> box(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    Vec3 h = size * 0.5f;
    for (const Face& f : kFaces) {
        float hn = along(f.n, h), hu = along(f.u, h), hv = along(f.v, h);
        Vec3 o = f.n * hn;
        addQuad(*m, o - f.u * hu - f.v * hv, o + f.u * hu - f.v * hv, o + f.u * hu + f.v * hv,
                o - f.u * hu + f.v * hv, f.n, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    }
    return m;
}

// Lays a grid of samples on each face of the sharp outer box, then pulls every sample onto the
// rounded surface: the nearest point of an inner box, shrunk by the bevel, plus the bevel radius
// along the direction to the sample. Flat areas stay where they are, edges become quarter
// cylinders and corners become parts of a sphere.
std::shared_ptr<Mesh> bevelledBox(Vec3 size, float bevel, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "BevelledBox";
    Vec3 h = size * 0.5f;
    // The bevel cannot exceed the smallest half size, or the inner box would turn inside out. A 2
    // x 2 x 2 box with bevel 5 gets b = 1, its inner box shrinks to a point and the result is a
    // sphere.
    float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::clamp(segments, 1, 16);
    Vec3 inner{h.x - b, h.y - b, h.z - b};
    // Sample positions along one face axis of half length hl: equal angle steps over the bevel.
    auto samples = [&](float hl) {
        std::vector<float> s;
        // Half length of the part of the face that stays flat; the bevel takes up the rest out to
        // the edge.
        float flat = hl - b;
        int steps = b > 0 ? segments : 0;  // no bevel: a plain face
        // Seen from the inner box, an offset of b * tan(angle) leans by that angle from the face
        // normal. With b = 1 and two segments the offsets are 0.414 and 1, that is 22.5 and 45
        // degrees. The neighbouring face covers the other 45 degrees and meets this one at the
        // same points.
        for (int i = steps; i >= 1; --i) s.push_back(-flat - b * std::tan(kPi / 4 * i / steps));
        s.push_back(-flat);
        // When the bevel uses up the whole half length, -flat and flat coincide; adding both would
        // produce a strip of zero-width cells.
        if (flat > 1e-6f) s.push_back(flat);
        for (int i = 1; i <= steps; ++i) s.push_back(flat + b * std::tan(kPi / 4 * i / steps));
        return s;
    };
    for (const Face& f : kFaces) {
        float hn = along(f.n, h), hu = along(f.u, h), hv = along(f.v, h);
        auto su = samples(hu), sv = samples(hv);
        auto base = static_cast<std::uint32_t>(m->vertices.size());
        for (float cv : sv) {
            for (float cu : su) {
                Vec3 p = f.n * hn + f.u * cu + f.v * cv;
                // Nearest point of the inner box. With half size 2 and b = 0.5, the edge sample
                // (2, 2, 0) clamps to (1.5, 1.5, 0), the normal becomes (0.707, 0.707, 0) and the
                // vertex lands at about (1.854, 1.854, 0).
                Vec3 in{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                        std::clamp(p.z, -inner.z, inner.z)};
                Vec3 d = p - in;
                // Without a bevel the inner box equals the outer one, so d is zero and has no
                // direction to normalise; the face normal stands in.
                Vec3 n = b > 0 ? d.normalized() : f.n;
                Vec3 pos = b > 0 ? in + n * b : p;
                // Texture coordinates come from the sample before it is pulled in, so they run
                // from exactly one edge of the face (cu = -hu gives 0) to the other (cu = hu gives
                // 1).
                m->vertices.push_back({pos, n, {(cu + hu) / (2 * hu), (cv + hv) / (2 * hv)}});
            }
        }
        auto nu = static_cast<std::uint32_t>(su.size());
        for (std::uint32_t j = 0; j + 1 < sv.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < nu; ++i) {
                // Vertices are stored row by row, nu to a row, so a + 1 is the neighbour along u
                // and a + nu the one along v.
                std::uint32_t a = base + j * nu + i;
                m->indices.insert(m->indices.end(), {a, a + 1, a + nu + 1, a, a + nu + 1, a + nu});
            }
    }
    return m;
}

// The side and the two caps have separate vertices, because the side normals point outward and the
// cap normals point up or down. With 16 segments that is 34 side vertices and 18 for each cap, 70
// in all.
std::shared_ptr<Mesh> cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    segments = std::max(3, segments);
    float hy = height * 0.5f;
    // One column more than there are segments: the last lies on the first but has u = 1 instead of
    // 0. Sharing them would squeeze the whole texture backwards into the final segment.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        Vec3 n{std::cos(a), 0, std::sin(a)};
        float u = static_cast<float>(i) / segments;
        m->vertices.push_back({{n.x * radius, -hy, n.z * radius}, n, {u, 0}});
        m->vertices.push_back({{n.x * radius, hy, n.z * radius}, n, {u, 1}});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        // Each column adds a bottom and then a top vertex, so a and a + 1 belong to column i, and
        // a + 2 and a + 3 to the next.
        std::uint32_t a = i * 2;
        // Going round from +x towards +z, bottom to top: outward winding is (a, a+1, a+2).
        m->indices.insert(m->indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? hy : -hy;
        Vec3 n{0, cap ? 1.0f : -1.0f, 0};
        auto centre = static_cast<std::uint32_t>(m->vertices.size());
        m->vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * i / segments;
            m->vertices.push_back({{std::cos(a) * radius, y, std::sin(a) * radius},
                                   n,
                                   {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // The rim runs from +x towards +z, and in that order (centre, p, p + 1) faces down.
            // That suits the bottom cap; the top cap swaps the last two.
            std::uint32_t p = centre + 1 + i;
            if (cap)
                m->indices.insert(m->indices.end(), {centre, p + 1, p});
            else
                m->indices.insert(m->indices.end(), {centre, p, p + 1});
        }
    }
    return m;
}

// Builds a grid of rings + 1 rows by segments + 1 columns, with the last column repeating the
// first for the texture seam. Each pole is a full row of vertices at one point, so every step
// round it can have its own u.
std::shared_ptr<Mesh> sphere(float radius, int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * r / rings;  // 0 at the bottom pole
        float y = -std::cos(phi), s = std::sin(phi);
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * i / segments;
            // Already of unit length, since the horizontal part has length s and s * s + y * y is
            // 1; it serves as the normal and, scaled, as the position.
            Vec3 n{std::cos(a) * s, y, std::sin(a) * s};
            m->vertices.push_back(
                {n * radius, n, {static_cast<float>(i) / segments, static_cast<float>(r) / rings}});
        }
    }
    auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // Rows next to a pole give one triangle per step and the others two, so 8 rings and 16
            // segments make 2 * 16 * 7 = 224 triangles.
            std::uint32_t a = r * row + i;
            // The rows at the poles collapse to a point: one triangle per step there.
            if (r != 0) m->indices.insert(m->indices.end(), {a, a + row, a + 1});
            if (r + 1 != static_cast<std::uint32_t>(rings))
                m->indices.insert(m->indices.end(), {a + 1, a + row, a + row + 1});
        }
    return m;
}

// Stands in the xy plane and faces -z. The corners are listed counter-clockwise around +z, so
// addQuad reverses them to suit the normal.
std::shared_ptr<Mesh> quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    float hx = width * 0.5f, hy = height * 0.5f;
    addQuad(*m, {-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {1, 1},
            {0, 1});
    return m;
}

// Lies flat at y = 0 facing up, with u growing along +x and v along +z.
std::shared_ptr<Mesh> plane(float width, float depth) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    float hx = width * 0.5f, hz = depth * 0.5f;
    addQuad(*m, {-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, {0, 1, 0}, {0, 0}, {1, 0}, {1, 1},
            {0, 1});
    return m;
}

namespace {
// Floor triangles first (submesh 0), then the walls (submesh 1).
std::shared_ptr<Mesh> floorAndWalls(Mesh& floor, const Mesh& walls, const char* name) {
    // The floor is handed over as an rvalue, so callers must not use their floor mesh after this
    // call.
    auto m = std::make_shared<Mesh>(std::move(floor));
    m->name = name;
    // Must be read before append, as it marks where the floor ends. A straight channel has three
    // floor quads, so its walls begin at index 18.
    auto floorIndices = static_cast<std::uint32_t>(m->indices.size());
    m->append(walls, Mat4::identity());
    m->submeshes = {{0, floorIndices},
                    {floorIndices, static_cast<std::uint32_t>(m->indices.size()) - floorIndices}};
    return m;
}
}  // namespace

// Builds one cell around the origin: a square floor in the centre, four corner posts, then for
// each side either an arm out to the cell edge or a closing wall. `open` is a set of side bits.
// Everything stays inside the cell as long as half the width plus the wall thickness does not
// exceed half the cell.
std::shared_ptr<Mesh> channel(unsigned open, const ChannelSize& s) {
    Mesh floor, walls;
    // boxBetween captures this pointer by reference, so the change to &walls below decides where
    // its blocks go.
    Mesh* m = &floor;
    const float H = s.cell * 0.5f, w = s.width * 0.5f, t = s.wall, y1 = s.wallHeight;
    const float uv = 1.0f / s.cell;
    const Vec3 up{0, 1, 0};
    // Centre floor.
    addQuad(*m, {-w, 0, -w}, {w, 0, -w}, {w, 0, w}, {-w, 0, w}, up, {(H - w) * uv, 0}, {(H + w) * uv, 0},
            {(H + w) * uv, 1}, {(H - w) * uv, 1});
    m = &walls;
    // Corner posts close the outline wherever two walls meet.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            // For negative signs the outer corner b has the smaller coordinates, hence the min and
            // max: with w = 1, t = 0.2 and sx = -1 the block spans x from -1.2 to -1.
            Vec3 a{sx * w, 0, sz * w}, b{sx * (w + t), y1, sz * (w + t)};
            addBlock(*m, {std::min(a.x, b.x), 0, std::min(a.z, b.z)},
                     {std::max(a.x, b.x), y1, std::max(a.z, b.z)}, uv);
        }
    struct SideInfo {
        unsigned bit;
        Vec3 dir;   // outward
        Vec3 side;  // across the arm
    };
    // `side` is the positive axis whichever way the arm points, so v grows in the same direction
    // on opposite arms and agrees with the centre floor on the x axis.
    const SideInfo sides[4] = {{kMinusX, {-1, 0, 0}, {0, 0, 1}},
                               {kPlusZ, {0, 0, 1}, {1, 0, 0}},
                               {kPlusX, {1, 0, 0}, {0, 0, 1}},
                               {kMinusZ, {0, 0, -1}, {1, 0, 0}}};
    auto boxBetween = [&](Vec3 a, Vec3 b) {
        addBlock(*m, {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                 {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}, uv);
    };
    for (const SideInfo& si : sides) {
        if (open & si.bit) {
            // Arm floor from the centre square to the cell edge; u runs along the arm's axis.
            Vec3 p0 = si.dir * w - si.side * w, p1 = si.dir * H - si.side * w;
            // This corner order faces down for +x and -z; addQuad corrects it by comparing with
            // `up`.
            Vec3 p2 = si.dir * H + si.side * w, p3 = si.dir * w + si.side * w;
            float axisSign = si.dir.x + si.dir.z;  // +1 or -1
            // Keeps the texture unbroken across the cell. With cell 4 and half width 1, the centre
            // covers 0.25 to 0.75, the positive arm 0.75 to 1 and the negative arm 0.25 down to 0.
            auto u = [&](float d) { return (H + axisSign * d) * uv; };
            addQuad(floor, p0, p1, p2, p3, up, {u(w), 0}, {u(H), 0}, {u(H), 1}, {u(w), 1});
            for (float sd : {-1.0f, 1.0f})
                boxBetween(si.dir * w + si.side * (sd * w), si.dir * H + si.side * (sd * (w + t)) + up * y1);
        } else {
            // Spans just the channel width, because the corner posts fill both ends.
            boxBetween(si.dir * w - si.side * w, si.dir * (w + t) + si.side * w + up * y1);
        }
    }
    return floorAndWalls(floor, walls, "Channel");
}

std::shared_ptr<Mesh> channelStraight(const ChannelSize& s) {
    auto m = channel(kMinusX | kPlusX, s);
    m->name = "ChannelStraight";
    return m;
}

// Closed on the -z side.
std::shared_ptr<Mesh> channelT(const ChannelSize& s) {
    auto m = channel(kMinusX | kPlusX | kPlusZ, s);
    m->name = "ChannelT";
    return m;
}

std::shared_ptr<Mesh> channelCross(const ChannelSize& s) {
    auto m = channel(kMinusX | kPlusX | kPlusZ | kMinusZ, s);
    m->name = "ChannelCross";
    return m;
}

// A quarter bend joining the open -x and +z sides. Angle 0 lies on the -x edge and a quarter turn
// on the +z edge; radius H is the centre line, so it meets both edges in their middle. The inner
// wall's smaller radius, H - w - t, must not be negative.
std::shared_ptr<Mesh> channelCurve(const ChannelSize& s, int segments) {
    Mesh floor, walls;
    Mesh* m = &walls;
    segments = std::max(2, segments);
    const float H = s.cell * 0.5f, w = s.width * 0.5f, t = s.wall, y1 = s.wallHeight;
    const Vec3 c{-H, 0, H};  // the bend turns about the cell corner between the two open sides
    const Vec3 up{0, 1, 0};
    auto at = [&](float a, float r, float y) {
        return Vec3{c.x + std::sin(a) * r, y, c.z - std::cos(a) * r};
    };
    // Length of the centre line in cells, about 0.785, so the texture keeps roughly the scale of
    // the straight pieces instead of stretching to a full repeat.
    const float arcU = (kPi * 0.5f * H) / s.cell;
    for (int i = 0; i < segments; ++i) {
        float a0 = kPi * 0.5f * i / segments, a1 = kPi * 0.5f * (i + 1) / segments;
        float u0 = arcU * i / segments, u1 = arcU * (i + 1) / segments;
        // Floor between the inner and the outer radius.
        addQuad(floor, at(a0, H - w, 0), at(a0, H + w, 0), at(a1, H + w, 0), at(a1, H - w, 0), up, {u0, 0},
                {u0, 1}, {u1, 1}, {u1, 0});
        // Two walls, each a band with a top and two upright faces.
        for (auto [r0, r1] : {std::pair{H - w - t, H - w}, std::pair{H + w, H + w + t}}) {
            addQuad(*m, at(a0, r0, y1), at(a0, r1, y1), at(a1, r1, y1), at(a1, r0, y1), up, {u0, 0}, {u0, 1},
                    {u1, 1}, {u1, 0});
            for (float r : {r0, r1}) {
                // Each facet is a flat chord, and the direction at its middle angle is exactly
                // perpendicular to it.
                float am = (a0 + a1) * 0.5f;
                Vec3 radial{std::sin(am), 0, -std::cos(am)};
                // The face on the smaller radius looks towards the bend's centre, the other away
                // from it. Comparing floats with == works because r is a copy of r0 or r1.
                Vec3 n = r == r0 ? -radial : radial;
                addQuad(*m, at(a0, r, 0), at(a1, r, 0), at(a1, r, y1), at(a0, r, y1), n, {u0, 0}, {u1, 0},
                        {u1, 1}, {u0, 1});
            }
        }
    }
    // Upright wall ends at the two cell edges.
    for (float a : {0.0f, kPi * 0.5f}) {
        // The direction in which the angle grows. It leads into the cell at angle 0 and out of it
        // at the far end, so the first end face needs it negated.
        Vec3 tangent{std::cos(a), 0, std::sin(a)};
        Vec3 n = a == 0 ? -tangent : tangent;
        for (auto [r0, r1] : {std::pair{H - w - t, H - w}, std::pair{H + w, H + w + t}})
            addQuad(*m, at(a, r0, 0), at(a, r1, 0), at(a, r1, y1), at(a, r0, y1), n, {0, 0}, {1, 0}, {1, 1},
                    {0, 1});
    }
    return floorAndWalls(floor, walls, "ChannelCurve");
}

namespace shared {
namespace {
// Keyed by the shape's name and its exact arguments.
template <class Build>
std::shared_ptr<Mesh> once(const std::string& key, Build build) {
    // Each lambda type gets its own instance of this template and so its own map. The map holds a
    // strong reference until the program ends, and everyone asking for the same shape shares one
    // Mesh: a change made through one pointer shows in all of them. There is no lock, so calls
    // must not overlap between threads.
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    auto& m = cache[key];
    if (!m) m = build();
    return m;
}
std::string key(const char* shape, std::initializer_list<float> values) {
    // The exact bits of each value, in hex: equal keys for equal floats, cheap to build.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string k = shape;
    for (float v : values) {
        std::uint32_t bits;  // std::bit_cast is missing from some standard libraries
        std::memcpy(&bits, &v, sizeof bits);
        k += ':';
        // Eight digits, highest first. A 1 by 1 quad gets the key "quad:3f800000:3f800000". Zero
        // and negative zero differ in their bits and so count as different keys.
        for (int shift = 28; shift >= 0; shift -= 4) k += kHex[(bits >> shift) & 0xf];
    }
    return k;
}
}  // namespace

std::shared_ptr<Mesh> box(Vec3 size) {
    return once(key("box", {size.x, size.y, size.z}), [&] { return meshes::box(size); });
}
std::shared_ptr<Mesh> cylinder(float radius, float height, int segments) {
    // Counts go through float, which is exact up to 16777216. The key uses the arguments as given,
    // so 2 and 3 segments are cached apart although both build three sides.
    return once(key("cylinder", {radius, height, static_cast<float>(segments)}),
                [&] { return meshes::cylinder(radius, height, segments); });
}
std::shared_ptr<Mesh> sphere(float radius, int rings, int segments) {
    return once(key("sphere", {radius, static_cast<float>(rings), static_cast<float>(segments)}),
                [&] { return meshes::sphere(radius, rings, segments); });
}
std::shared_ptr<Mesh> quad(float width, float height) {
    return once(key("quad", {width, height}), [&] { return meshes::quad(width, height); });
}
std::shared_ptr<Mesh> plane(float width, float depth) {
    return once(key("plane", {width, depth}), [&] { return meshes::plane(width, depth); });
}
}  // namespace shared

}  // namespace meshes
}  // namespace platform
