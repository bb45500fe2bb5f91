// Drawing data without a GPU: pictures, materials and their per-renderer copies, and the
// procedural meshes (closed, outward-facing, the sizes asked for, channel openings clear).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/render.h"
#include "platform/resources.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

// The tests build small pictures, materials and meshes in memory and compare what their accessors
// return with values worked out by hand. Pictures are checked for pixel order, clamping, change
// tracking and PNG decoding, and materials for who sees a change once a renderer has made its own
// copy. The mesh tests lean on two helpers: checkConvex tests the winding of the triangles against
// the origin, and wallsInside asks whether a triangle that rises above the floor overlaps a
// region. The channel tests use the second one to probe the cell's sides for walls.
TEST(Picture, PixelsReadBackAndOutOfRangeIsSafe) {
    Picture p(4, 3, {0, 0, 0, 1});
    p.setPixel(1, 2, {1, 0.5f, 0, 1});
    // The conversion to bytes rounds to the nearest value: 0.5 * 255 = 127.5 becomes 128, where
    // cutting off the fraction would give 127.
    EXPECT_EQ(p.getPixel32(1, 2), (Rgba8{255, 128, 0, 255}));
    EXPECT_EQ(p.pixels()[2 * 4 + 1], (Rgba8{255, 128, 0, 255})) << "row-major, bottom row first";
    // Reads outside clamp to the edge; writes outside are ignored.
    EXPECT_EQ(p.getPixel32(-5, 9), p.getPixel32(0, 2));
    // The pixels are copied into a vector, so later writes to the picture cannot change the
    // snapshot they are compared with.
    auto before = std::vector<Rgba8>(p.pixels().begin(), p.pixels().end());
    // x = 4 is one past the last column. Without a bounds check it would land at index 0 * 4 + 4,
    // which is pixel (0, 1), and the comparison below would notice.
    p.setPixel(4, 0, {1, 1, 1, 1});
    p.setPixel(0, -1, {1, 1, 1, 1});
    EXPECT_EQ(std::vector<Rgba8>(p.pixels().begin(), p.pixels().end()), before);
    // Colours outside 0..1 (and NaN) are clamped.
    p.setPixel(0, 0, {2, -1, NAN, 0.5f});
    EXPECT_EQ(p.getPixel32(0, 0), (Rgba8{255, 0, 0, 128}));
    // A width or height below 1 is raised to 1, so a picture has at least one pixel for the
    // clamped reads to fall back on.
    Picture tiny(0, -3);
    EXPECT_EQ(tiny.width(), 1);
    EXPECT_EQ(tiny.height(), 1);
}

TEST(Picture, WritesMarkItForUploadAndClonesAreIndependent) {
    Picture p(2, 2);
    // Clearing the flag first means the check below can only pass if setPixel itself sets it.
    p.clearDirty();
    auto v = p.version();
    p.setPixel(0, 0, {1, 1, 1, 1});
    EXPECT_TRUE(p.dirty());
    EXPECT_GT(p.version(), v);
    p.clearDirty();
    // clearDirty resets the flag but the version is a separate count, so it is read again here as
    // the base for the next write.
    v = p.version();
    // This writes straight into the pixel storage instead of going through setPixel, and the flag
    // and version must change all the same. Index 3 is pixel (1, 1) of the 2 by 2 picture: 1 * 2 +
    // 1.
    p.editPixels()[3] = {9, 9, 9, 9};
    EXPECT_TRUE(p.dirty());
    EXPECT_GT(p.version(), v);

    p.filter = Picture::Filter::Point;
    auto c = p.clone();
    // A clone takes over the filter and the pixels but gets an id of its own, so the two pictures
    // can be told apart.
    EXPECT_NE(c->id(), p.id());
    EXPECT_EQ(c->filter, Picture::Filter::Point);
    EXPECT_EQ(c->getPixel32(1, 1), (Rgba8{9, 9, 9, 9}));
    // Writing to the clone and then reading the original shows that the pixels were duplicated and
    // not shared.
    c->setPixel(1, 1, {0, 0, 0, 0});
    EXPECT_EQ(p.getPixel32(1, 1), (Rgba8{9, 9, 9, 9}));
    // Plain copy construction has to follow the same rule as clone(): a new id for the new
    // picture.
    Picture copy = p;
    EXPECT_NE(copy.id(), p.id());
}

// 2x2 RGBA PNG: top row red, green; bottom row blue, white at half alpha.
const std::uint8_t kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                             0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                             0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44,
                             0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34,
                             0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00,
                             0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// PNG stores its rows from the top down while row 0 of a Picture is the bottom one, so the decoder
// has to flip them. The first row of the file, red and green, comes back at y = 1.
TEST(Picture, DecodesPngWithItsTopRowOnTop) {
    std::string why;
    auto p = Picture::decodePng(kPng, &why);
    ASSERT_NE(p, nullptr) << why;
    EXPECT_EQ(p->width(), 2);
    EXPECT_EQ(p->height(), 2);
    EXPECT_EQ(p->getPixel32(0, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(p->getPixel32(1, 1), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(p->getPixel32(0, 0), (Rgba8{0, 0, 255, 255}));
    // The colour stays at 255 beside an alpha of 128, so decoding does not multiply colour by
    // alpha.
    EXPECT_EQ(p->getPixel32(1, 0), (Rgba8{255, 255, 255, 128}));
}

TEST(Picture, BadOrMissingPngGivesAClearError) {
    // This copy starts like a real PNG and then stops, which makes it a different case from bytes
    // that are no PNG at all.
    std::vector<std::uint8_t> cut(kPng, kPng + 40);
    std::vector<std::uint8_t> corrupt(kPng, kPng + sizeof kPng);
    // XOR with 0xff flips all eight bits, so the byte is sure to differ from the original.
    corrupt[45] ^= 0xff;  // inside the compressed pixels
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}}, {"not a PNG", {'h', 'e', 'l', 'l', 'o'}}, {"cut short", cut}, {"corrupt", corrupt}};
    for (const auto& c : cases) {
        // The message string is new for each case; otherwise text left by an earlier failure could
        // satisfy the check that it is not empty.
        std::string why;
        EXPECT_EQ(Picture::decodePng(c.bytes, &why), nullptr) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    std::string why;
    EXPECT_EQ(Picture::fromResource("no-such-sprite", &why), nullptr);
    // The message has to contain the resource's name, so that a missing sprite can be found from
    // the error alone.
    EXPECT_NE(why.find("no-such-sprite"), std::string::npos);
    resources::add("sprite-test", kPng);
    auto p = Picture::fromResource("sprite-test", &why);
    ASSERT_NE(p, nullptr) << why;
    EXPECT_EQ(p->width(), 2);
    // The registry is reached through free functions and is not owned by this test, so the entry
    // is taken out again.
    resources::remove("sprite-test");
}

TEST(Material, NamedColoursAndSky) {
    Material m({0.2f, 0.3f, 0.4f, 1});
    EXPECT_TRUE(m.hasColor("_Color"));
    EXPECT_EQ(m.getColor("_Color"), (Color{0.2f, 0.3f, 0.4f, 1}));
    // "_Color" is another way to reach the color field: setting it by name changes m.color, and
    // the constructor's colour is read back through the same name.
    m.setColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(m.color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(m.hasColor("_Tint"));
    // A name that was not set reads as opaque white, which leaves a colour unchanged when
    // multiplied; hasColor tells that default from a stored white.
    EXPECT_EQ(m.getColor("_Tint"), (Color{1, 1, 1, 1}));
    m.setColor("_Tint", {0, 1, 0, 1});
    EXPECT_EQ(m.getColor("_Tint"), (Color{0, 1, 0, 1}));

    auto sky = Material::makeSky();
    EXPECT_EQ(sky->getColor("_Tint"), (Color{0.5f, 0.5f, 0.5f, 1}));
    // The default tint leaves the gradient as it is; a darker tint darkens it.
    Color up = skyColor({0, 1, 0}, sky->getColor("_Tint"));
    // The tint scales the gradient. 0.25 is half of the default 0.5, so the blue comes out half as
    // strong and doubling it gives the untinted value again.
    Color dark = skyColor({0, 1, 0}, {0.25f, 0.25f, 0.25f, 1});
    EXPECT_NEAR(dark.b * 2, up.b, 1e-4f);
    EXPECT_NE(skyColor({0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}), skyColor({0, -1, 0}, {0.5f, 0.5f, 0.5f, 1}));
}

TEST(MeshRenderer, InstanceMaterialsAreCopiesSharedOnesAreNot) {
    Runtime rt;
    auto shared = std::make_shared<Material>(Color{1, 1, 1, 1});
    auto& a = rt.createNode("a").add<MeshRenderer>(meshes::box(), shared);
    auto& b = rt.createNode("b").add<MeshRenderer>(meshes::box(), shared);
    // The change is made through the test's own pointer and read through renderer b, which shows
    // that the renderers hold the same material and not copies.
    shared->color = {0, 1, 0, 1};
    EXPECT_EQ(b.sharedMaterial()->color, (Color{0, 1, 0, 1}));

    // The call to material() swaps in the copy before it returns the reference, so this write
    // already lands on a's own material and neither shared nor b sees it.
    a.material().mainTextureOffset = {0.5f, 0};
    EXPECT_NE(a.sharedMaterial(), shared) << "material() replaced the shared one with a copy";
    EXPECT_EQ(shared->mainTextureOffset, (Vec2{0, 0}));
    EXPECT_EQ(b.sharedMaterial(), shared);
    // Comparing addresses shows that a second call returns the same copy. A new copy per call
    // would drop the earlier edits.
    Material* own = &a.material();
    EXPECT_EQ(&a.material(), own) << "the copy is made once";

    auto replacement = std::make_shared<Material>(Color{0, 0, 1, 1});
    // Setting a shared material has to forget that a copy was made. Otherwise the next material()
    // call would hand out the replacement itself, and the red below would show up in it.
    a.setSharedMaterial(replacement);
    a.material().color = {1, 0, 0, 1};
    EXPECT_EQ(replacement->color, (Color{0, 0, 1, 1})) << "a new shared material is copied again";

    // With no material assigned, material() has to create one and keep it in the list, which is
    // why the list has one entry afterwards.
    auto& empty = rt.createNode("c").add<MeshRenderer>();
    empty.material().color = {0, 0, 0, 1};
    EXPECT_EQ(empty.sharedMaterials().size(), 1u);
    b.setSharedMaterials({shared, replacement});
    // materials() does for the whole list what material() does for one: each slot is replaced by a
    // copy, in the same order.
    const auto& own2 = b.materials();
    ASSERT_EQ(own2.size(), 2u);
    EXPECT_NE(own2[0], shared);
    EXPECT_NE(own2[1], replacement);
}

// Every triangle of a closed convex mesh centred on the origin faces away from the centre, the
// normals are unit length and the bounds are the size asked for.
void checkConvex(const Mesh& m, Vec3 size, float eps = 1e-3f) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The indices are checked before the loops below use them to look up vertices. An ASSERT
    // leaves only this helper, so the calling test goes on with its next shape.
    for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (auto& v : m.vertices) ASSERT_NEAR(v.normal.length(), 1.0f, 1e-3f);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
             c = m.vertices[m.indices[t + 2]].position;
        // The cross product follows the winding and its length is twice the triangle's area. Only
        // its sign against another vector matters here, so it is not normalised; a triangle with
        // no area gives 0 and fails.
        Vec3 n = cross(b - a, c - a);
        // The average of the corners is also the vector from the origin to the triangle. This
        // works as an outward direction only because the shape is convex and centred on the
        // origin.
        ASSERT_GT(dot(n, (a + b + c) / 3.0f), 0) << m.name << " triangle " << t / 3 << " faces inwards";
        // The vertex normals agree with the face.
        ASSERT_GT(dot(n, m.vertices[m.indices[t]].normal), 0) << m.name << " triangle " << t / 3;
    }
    Vec3 lo = m.boundsMin(), hi = m.boundsMax();
    EXPECT_TRUE(nearlyEqual(hi - lo, size, eps)) << m.name;
    // If the lowest and highest corners add up to zero, the middle of the bounds is the origin.
    EXPECT_TRUE(nearlyEqual(lo + hi, {0, 0, 0}, eps)) << m.name;
}

// The expected sizes are full extents: the cylinder of radius 0.5 and height 2 measures 1 by 2 by
// 1, and the sphere of radius 1 measures 2 each way. A bevel of 5 on a unit box must leave the
// outer size at 1, and a bevel of 0 must still give sound triangles.
TEST(Meshes, ConvexShapesAreClosedOutwardAndSized) {
    struct Case {
        const char* what;
        std::shared_ptr<Mesh> mesh;
        Vec3 size;
    } cases[] = {
        {"box", meshes::box({2, 3, 4}), {2, 3, 4}},
        {"bevelled box", meshes::bevelledBox({2, 3, 4}, 0.4f, 3), {2, 3, 4}},
        {"bevel wider than the box", meshes::bevelledBox({1, 1, 1}, 5, 2), {1, 1, 1}},
        {"bevel of zero", meshes::bevelledBox({1, 2, 1}, 0, 2), {1, 2, 1}},
        {"cylinder", meshes::cylinder(0.5f, 2, 16), {1, 2, 1}},
        {"sphere", meshes::sphere(1, 10, 20), {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        checkConvex(*c.mesh, c.size, 0.01f);
    }
}

TEST(Meshes, FlatShapesFaceTheirSide) {
    auto q = meshes::quad(2, 1);
    auto p = meshes::plane(2, 1);
    for (auto* m : {q.get(), p.get()}) {
        ASSERT_EQ(m->indices.size(), 6u);
        Vec3 a = m->vertices[m->indices[0]].position, b = m->vertices[m->indices[1]].position,
             c = m->vertices[m->indices[2]].position;
        // The normal worked out from the winding must match the stored one; if they disagreed, the
        // side that is lit and the side that counts as the front would differ.
        Vec3 n = cross(b - a, c - a).normalized();
        EXPECT_TRUE(nearlyEqual(n, m->vertices[0].normal)) << m->name;
    }
    EXPECT_TRUE(nearlyEqual(q->vertices[0].normal, {0, 0, -1}));
    EXPECT_TRUE(nearlyEqual(p->vertices[0].normal, {0, 1, 0}));
}

TEST(Meshes, AppendTransformsPositionsAndNormals) {
    Mesh m;
    auto b = meshes::box();
    // The default box reaches 0.5 from its centre, so a scale of 2 makes that 1 and the move to x
    // = 10 gives 9 to 11. The quarter turn leaves a cube's bounds as they were.
    m.append(*b, Mat4::trs({10, 0, 0}, Quat::euler(0, 90, 0), {2, 2, 2}));
    EXPECT_EQ(m.vertices.size(), b->vertices.size());
    EXPECT_TRUE(nearlyEqual(m.boundsMin(), {9, -1, -1}));
    EXPECT_TRUE(nearlyEqual(m.boundsMax(), {11, 1, 1}));
    // The normals have to be brought back to unit length after the transform, because a scale of 2
    // would stretch them too.
    for (auto& v : m.vertices) EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
}

// Geometry above the floor inside a region: walls there would block the water's way.
bool wallsInside(const Mesh& m, Vec3 lo, Vec3 hi) {
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        // The limits start at opposite extremes, so the first corner replaces them both.
        Vec3 mn{1e9f, 1e9f, 1e9f}, mx{-1e9f, -1e9f, -1e9f};
        for (int k = 0; k < 3; ++k) {
            Vec3 p = m.vertices[m.indices[t + k]].position;
            mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
            mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
        }
        if (mx.y < 0.01f) continue;  // floor
        // This compares the triangle's bounding box with the region, so a slanted triangle can
        // count although it only passes close by. The comparisons are strict: touching the border
        // is no overlap. For height only the lower limit lo.y is used.
        if (mx.x > lo.x && mn.x < hi.x && mx.z > lo.z && mn.z < hi.z && mx.y > lo.y) return true;
    }
    return false;
}

TEST(Meshes, ChannelsAreOpenOnTheirSidesAndWalledOnTheOthers) {
    meshes::ChannelSize s;  // cell 20, width 8
    // These are half the cell and half the channel width: 20 / 2 and 8 / 2. The -x strip then
    // covers x from -10 to -4.1 and z from -3.9 to 3.9, and the margin of 0.1 keeps the walls
    // along the channel, which start at z = 4 and -4, from counting as blocking.
    const float H = 10, w = 4;
    // The strip just inside each side's edge, between the walls.
    const std::pair<Vec3, Vec3> strip[4] = {
        {{-H, 0.01f, -w + 0.1f}, {-w - 0.1f, 5, w - 0.1f}},  // -x
        {{-w + 0.1f, 0.01f, w + 0.1f}, {w - 0.1f, 5, H}},    // +z
        {{w + 0.1f, 0.01f, -w + 0.1f}, {H, 5, w - 0.1f}},    // +x
        {{-w + 0.1f, 0.01f, -H}, {w - 0.1f, 5, -w - 0.1f}},  // -z
    };
    struct Case {
        const char* what;
        std::shared_ptr<Mesh> mesh;
        bool open[4];  // -x, +z, +x, -z
    } cases[] = {
        {"straight", meshes::channelStraight(s), {true, false, true, false}},
        {"T", meshes::channelT(s), {true, true, true, false}},
        {"cross", meshes::channelCross(s), {true, true, true, true}},
        {"elbow", meshes::channel(meshes::kMinusX | meshes::kMinusZ, s), {true, false, false, true}},
        {"dead end", meshes::channel(0, s), {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The side number indexes both strip and open, so the two lists must keep the same order:
        // -x, +z, +x, -z.
        for (int side = 0; side < 4; ++side) {
            bool blocked = wallsInside(*c.mesh, strip[side].first, strip[side].second);
            // A closed side has its wall right at the centre square's edge, inside the strip.
            EXPECT_EQ(blocked, !c.open[side]) << "side " << side;
        }
        for (auto i : c.mesh->indices) ASSERT_LT(i, c.mesh->vertices.size());
        Vec3 lo = c.mesh->boundsMin(), hi = c.mesh->boundsMax();
        // The width is only limited, which lets a piece stop short of the cell's edge, while the
        // wall height has to be met exactly.
        EXPECT_GE(lo.x, -H - 1e-3f);
        EXPECT_LE(hi.x, H + 1e-3f);
        EXPECT_NEAR(hi.y, s.wallHeight, 1e-4f);
    }
}

TEST(Meshes, CurveRunsFromMinusXToPlusZ) {
    meshes::ChannelSize s;
    auto m = meshes::channelCurve(s, 8);
    // Floor vertices reach both open edges, centred on the cell's side midpoints.
    bool atMinusX = false, atPlusZ = false;
    for (auto& v : m->vertices) {
        // Vertices above the floor are passed over, so a wall that touches the cell's edge cannot
        // stand in for the floor.
        if (v.position.y > 0.01f) continue;
        if (std::fabs(v.position.x + 10) < 1e-3f && std::fabs(v.position.z) <= 4 + 1e-3f) atMinusX = true;
        if (std::fabs(v.position.z - 10) < 1e-3f && std::fabs(v.position.x) <= 4 + 1e-3f) atPlusZ = true;
    }
    EXPECT_TRUE(atMinusX);
    EXPECT_TRUE(atPlusZ);
    // The probe covers the last half unit before the -x edge. It stops at z = 3.5 and -3.5, half a
    // unit inside the channel's sides at 4, so the walls beside the opening stay out of it.
    EXPECT_FALSE(wallsInside(*m, {-10, 0.01f, -3.5f}, {-9.5f, 5, 3.5f}));
    EXPECT_FALSE(wallsInside(*m, {-3.5f, 0.01f, 9.5f}, {3.5f, 5, 10}));
    // The far corner of the cell (+x, -z) is outside the bend.
    EXPECT_FALSE(wallsInside(*m, {4, 0, -10}, {10, 5, -4}));
}

}  // namespace
