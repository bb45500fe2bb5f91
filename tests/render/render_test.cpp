// Pixels of frames drawn offscreen (EGL, software rendering). Every test is skipped when the
// machine has no EGL with OpenGL ES 3.
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/camera.h"
#include "platform/files.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/ui_font.h"

using namespace platform;

namespace {

// Each test builds a small scene in the fixture's runtime, renders it into a frame of this size
// and compares pixels and the renderer's draw counts with what the scene must give. SetUp makes
// the context, then the renderer that needs it, then a camera at z = -10 and a light. draw()
// renders and reads the frame back into pixels, and at() and centre() look into that copy. The
// copy is only as new as the last draw(), so a test that changes the scene has to draw again
// before it samples.
constexpr int kW = 160, kH = 120;

// One sampled pixel with channels from 0 to 255; at() leaves out the alpha byte.
struct Px {
    int r, g, b;
};

// Holds the graphics context, the renderer and the scene for one test. GoogleTest makes a new
// fixture object for each test, so nodes do not carry over, but the render settings are global and
// have to be reset by hand.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ctx = gl::OffscreenContext::create(kW, kH, &why);
        // Skipping returns from SetUp with the renderer still null. The test body is then not run
        // but TearDown is, which is why TearDown checks ctx.
        if (!ctx) GTEST_SKIP() << "no offscreen GL: " << why;
        renderer = gl::Renderer::create(&why);
        ASSERT_NE(renderer, nullptr) << why;
        renderSettings().reset();
        // The runtime is told the same size that draw() passes to the renderer, so widget layout
        // and the frame agree.
        rt.input().setScreenSize({kW, kH});
        Node& cam = rt.createNode("Main Camera");
        cam.setTag("MainCamera");
        camera = &cam.add<Camera>();
        camera->background = {0, 0, 0, 1};
        cam.setPosition({0, 0, -10});  // looks along +z at the origin
        Node& sun = rt.createNode("Sun");
        // The light looks down and along +z, roughly the way the camera does, so the box faces
        // turned to the camera are lit.
        sun.setRotation(lookRotation({0.3f, -0.5f, 1}));
        sun.add<Light>();
    }
    void TearDown() override {
        // OpenGL deletes objects in whichever context is current, so this one is made current
        // before the renderer goes, and the renderer goes before the context.
        if (ctx) ctx->bind();
        renderer.reset();
        ctx.reset();
        renderSettings().reset();
    }
    void draw() {
        ctx->bind();
        renderer->render(rt, kW, kH);
        pixels = ctx->readPixels();
    }
    // (x, y) with y counted from the top, as in the written picture.
    Px at(int x, int y) const {
        // Each pixel takes four bytes and rows follow one another from the top. The centre (80,
        // 60) starts at byte (60 * 160 + 80) * 4 = 38720.
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Px centre() const { return at(kW / 2, kH / 2); }
    // Each call makes its own node and its own material, so changing one box leaves the others
    // alone. The default is 2 units wide at the origin, in the middle of the view.
    MeshRenderer& box(Color c, Vec3 pos = {}, Vec3 size = {2, 2, 2}) {
        Node& n = rt.createNode("box");
        n.setPosition(pos);
        return n.add<MeshRenderer>(meshes::box(size), std::make_shared<Material>(c));
    }

    std::unique_ptr<gl::OffscreenContext> ctx;
    std::unique_ptr<gl::Renderer> renderer;
    Runtime rt;
    // Points to the component on the camera node, which belongs to rt; the fixture does not own
    // it.
    Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_F(RenderTest, RedBoxIsRedAtItsCentreAndTheBackgroundShowsAround) {
    box({1, 0, 0, 1});
    draw();
    Px c = centre();
    // Shading makes the lit red darker than 255, so the limits are loose. The background is not
    // shaded and is compared exactly.
    EXPECT_GT(c.r, 120);
    EXPECT_LT(c.g, 30);
    EXPECT_LT(c.b, 30);
    Px corner = at(2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "the camera's background";
    EXPECT_EQ(renderer->stats().meshDraws, 1);
}

TEST_F(RenderTest, HiddenNodesAndSwitchedOffRenderersAreNotDrawn) {
    auto& r = box({1, 0, 0, 1});
    Node& parent = rt.createNode("parent");
    // The box is put under a parent so that one case can hide it without touching its own active
    // flag.
    r.node().setParent(&parent);
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    } cases[] = {
        {"node hidden", [&] { r.node().setActive(false); }, [&] { r.node().setActive(true); }},
        {"parent hidden", [&] { parent.setActive(false); }, [&] { parent.setActive(true); }},
        {"renderer off", [&] { r.setEnabled(false); }, [&] { r.setEnabled(true); }},
        {"no mesh", [&] { r.mesh = nullptr; },
         [&] {
             r.mesh = meshes::box({2, 2, 2});
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        draw();
        Px p = centre();
        EXPECT_EQ(p.r + p.g + p.b, 0);
        EXPECT_EQ(renderer->stats().meshDraws, 0);
        // Undoing the change and drawing again shows that it was the change that hid the box, and
        // it gives the next case a visible box to start from.
        c.undo();
        draw();
        EXPECT_GT(centre().r, 120);
    }
}

TEST_F(RenderTest, ObjectsOutsideTheViewAreSkippedAndEdgeOnesDrawn) {
    box({1, 0, 0, 1}, {0, 0, -20});   // behind the camera
    box({1, 0, 0, 1}, {200, 0, 10});  // far to the side
    box({1, 0, 0, 1}, {0, 0, 2000});  // beyond the far plane
    // Its centre is outside the view, its edge inside: it must be drawn.
    box({0, 1, 0, 1}, {8.5f, 0, 0}, {4, 4, 4});
    draw();
    // The three boxes above are the culled ones and the green box is the one object left. It spans
    // x from 6.5 to 10.5, so a test of its centre alone could drop it wrongly.
    EXPECT_EQ(renderer->stats().culled, 3);
    EXPECT_EQ(renderer->stats().objects, 1);
    bool green = false;
    // The last ten columns are searched because the exact column of the box's edge depends on the
    // projection.
    for (int x = kW - 10; x < kW; ++x) green |= at(x, kH / 2).g > 100;
    EXPECT_TRUE(green);
    // A scaled-up node's bounds grow with it.
    Node& big = rt.createNode("big");
    big.setPosition({0, 0, -10.5f});  // just behind the camera, but large
    // Scaled by 30, the unit box reaches 15 from its centre, from z = -25.5 to 4.5, so it
    // surrounds the camera. With the scale left out it would end at z = -10, where the camera
    // stands.
    big.setLocalScale({30, 30, 30});
    big.add<MeshRenderer>(meshes::box(), std::make_shared<Material>(Color{0, 0, 1, 1}));
    draw();
    // The counts start again with each frame: the green box and the big one make 2, where a
    // running total would give 3.
    EXPECT_EQ(renderer->stats().objects, 2);
}

TEST_F(RenderTest, NearerBoxHidesTheFartherOne) {
    box({0, 0, 1, 1}, {0, 0, 3});
    // The green box's front face is at z = -0.5 and the blue one's at z = 2, so the line of sight
    // through the centre meets green first.
    box({0, 1, 0, 1}, {0, 0, 0}, {1, 1, 1});
    draw();
    Px c = centre();
    EXPECT_GT(c.g, 100);
    EXPECT_LT(c.b, 30);
}

TEST_F(RenderTest, TransparentObjectsBlendBackToFront) {
    auto quad = [&](Color c, float z, const char* name) {
        Node& n = rt.createNode(name);
        n.setPosition({0, 0, z});
        auto m = std::make_shared<Material>(c);
        m->transparent = true;
        // Without lighting the blended colour depends only on the two colours and their alpha,
        // which makes the numbers below predictable.
        m->lit = false;
        n.add<MeshRenderer>(meshes::quad(4, 4), m);
    };
    // Created near first, so drawing in creation order would put the far one on top.
    quad({1, 0, 0, 0.5f}, 0, "near");
    quad({0, 0, 1, 0.5f}, 2, "far");
    draw();
    Px c = centre();
    // far over black: b = 0.5; near over that: r = 0.5, b = 0.25.
    EXPECT_NEAR(c.r, 128, 6);
    // 0.25 * 255 is about 64. In the wrong order the two values would change places, with red near
    // 64 and blue near 128.
    EXPECT_NEAR(c.b, 64, 6);
    EXPECT_EQ(renderer->stats().transparentDraws, 2);
}

TEST_F(RenderTest, TextureOffsetScrollsAndPixelWritesReachTheScreen) {
    // Left half black, right half white; unlit and point-sampled so pixels are exact.
    auto pic = std::make_shared<Picture>(2, 1);
    pic->setPixel(0, 0, {0, 0, 0, 1});
    pic->setPixel(1, 0, {1, 1, 1, 1});
    pic->filter = Picture::Filter::Point;
    auto mat = std::make_shared<Material>(Color{1, 1, 1, 1});
    mat->mainTexture = pic;
    mat->lit = false;
    Node& n = rt.createNode("quad");
    n.add<MeshRenderer>(meshes::quad(8, 8), mat);
    auto sample = [&](int x) { return at(x, kH / 2).r; };
    draw();
    // The samples lie 20 pixels to each side of the middle, well clear of the seam between the two
    // halves.
    int left = kW / 2 - 20, right = kW / 2 + 20;
    EXPECT_LT(sample(left), 10);
    EXPECT_GT(sample(right), 245);
    // The offset is added to the texture coordinate and the result wraps. A point at 0.3 reads 0.8
    // and turns white, and one at 0.7 reads 1.2, which wraps to 0.2 and turns black.
    mat->mainTextureOffset = {0.5f, 0};
    draw();
    EXPECT_GT(sample(left), 245) << "half a texture along, the halves swap";
    EXPECT_LT(sample(right), 10);
    mat->mainTextureOffset = {-0.5f, 0};  // negative offsets wrap the same way
    draw();
    EXPECT_GT(sample(left), 245);
    // A pixel written after the first upload shows in the next frame.
    pic->setPixel(1, 0, {0, 1, 0, 1});
    draw();
    // The offset of -0.5 still applies, so the left sample shows the picture's right pixel, the
    // one just written. The whole pixel is read because red alone could not tell green from black.
    Px p = at(left, kH / 2);
    EXPECT_LT(p.r, 10);
    EXPECT_GT(p.g, 245);
    EXPECT_FALSE(pic->dirty()) << "the upload clears the dirty flag";
}

TEST_F(RenderTest, SkyTintColoursTheBackdrop) {
    auto sky = Material::makeSky();
    renderSettings().sky = sky;
    draw();
    // The camera is not rotated, so the middle of the frame looks along +z and must match skyColor
    // for that direction.
    Color want = skyColor({0, 0, 1}, sky->getColor("_Tint"));
    Px c = centre();
    EXPECT_NEAR(c.r, want.r * 255, 4);
    EXPECT_NEAR(c.g, want.g * 255, 4);
    EXPECT_NEAR(c.b, want.b * 255, 4);
    // A tint without green and blue multiplies those channels to zero, so they can be compared
    // exactly.
    sky->setColor("_Tint", {0.5f, 0, 0, 1});
    draw();
    c = centre();
    EXPECT_GT(c.r, 100);
    EXPECT_EQ(c.g + c.b, 0);
    // Higher up the view the sky tends towards the zenith colour.
    renderSettings().sky = Material::makeSky();
    draw();
    EXPECT_LT(at(kW / 2, 0).r, centre().r);
}

TEST_F(RenderTest, WidgetsDrawOverTheSceneAndHiddenPanelsDoNot) {
    box({1, 0, 0, 1});
    Node& root = rt.createNode("Canvas");
    // With the reference resolution equal to the frame size, one canvas unit is one pixel, and the
    // panel of 20 by 20 covers the middle from x = 70 to 90 and y = 50 to 70.
    root.add<Canvas>().referenceResolution = {kW, kH};
    Node& panel = rt.createNode("panel", &root);
    panel.add<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {20, 20});
    panel.add<Image>().color = {0, 1, 0, 1};
    draw();
    Px c = centre();
    // An opaque widget replaces the scene behind it and is not shaded, so the colour is exact and
    // nothing of the red box shows through.
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(renderer->stats().uiQuads, 1);
    panel.setActive(false);
    draw();
    EXPECT_GT(centre().r, 120);
    EXPECT_EQ(renderer->stats().uiQuads, 0);
}

TEST_F(RenderTest, SubmeshesTakeTheirOwnMaterialOrTheLastOne) {
    // A channel seen from above: floor (submesh 0) in the middle, walls (submesh 1) at the sides.
    camera->node().setPosition({0, 30, 0});
    // The view is straight down, parallel to the usual up direction, so +z is given as up to keep
    // the rotation well defined.
    camera->node().setRotation(lookRotation({0, -1, 0}, {0, 0, 1}));
    Node& n = rt.createNode("channel");
    auto& r = n.add<MeshRenderer>(meshes::channelStraight(), nullptr);
    auto floor = std::make_shared<Material>(Color{0, 0, 1, 1});
    auto walls = std::make_shared<Material>(Color{1, 1, 0, 1});
    // Unlit materials give exact colours, so floor and walls can be told apart by comparing with
    // 255 and 0.
    floor->lit = walls->lit = false;
    r.setSharedMaterials({floor, walls});
    draw();
    Px mid = centre();
    EXPECT_EQ(mid.b, 255);
    EXPECT_EQ(mid.r, 0);
    // The walls lie 4..5.5 units to the side of the middle: find them along the screen's y.
    bool sawWall = false;
    for (int y = 0; y < kH; ++y) sawWall |= at(kW / 2, y).r == 255 && at(kW / 2, y).b == 0;
    EXPECT_TRUE(sawWall);
    // With one material for two submeshes the walls fall back to the last one in the list, the
    // floor's blue, so no yellow pixel may remain.
    r.setSharedMaterials({floor});
    draw();
    for (int y = 0; y < kH; ++y) EXPECT_FALSE(at(kW / 2, y).r == 255 && at(kW / 2, y).b == 0) << y;
}

TEST_F(RenderTest, PackagedFontDrawsText) {
    ASSERT_TRUE(resources::exists("DejaVuSans")) << "the back end packages the font";
    ASSERT_NE(Font::builtin(), nullptr);
    Node& root = rt.createNode("Canvas");
    root.add<Canvas>().referenceResolution = {kW, kH};
    Node& n = rt.createNode("label", &root);
    n.add<RectTransform>().stretch();
    auto& t = n.add<Text>();
    t.text = "HH";
    t.fontSize = 80;
    t.color = {1, 1, 1, 1};
    draw();
    int lit = 0;
    // Bright pixels are counted over the whole frame, so the check does not depend on where the
    // layout puts the letters.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) lit += at(x, y).r > 200;
    EXPECT_GT(lit, 300) << "glyph pixels";
    // The upper limit of 9600 pixels, half the frame, rules out a label drawn as a filled block.
    EXPECT_LT(lit, kW * kH / 2);
    t.text.clear();
    draw();
    // An empty text produces no quads at all, not quads that happen to be invisible.
    EXPECT_EQ(renderer->stats().uiQuads, 0);
}

TEST_F(RenderTest, NoCameraDrawsBlackWithoutFailing) {
    box({1, 0, 0, 1});
    // Hiding the camera's node leaves the runtime without an active camera while the box is still
    // there.
    camera->node().setActive(false);
    draw();
    Px c = centre();
    EXPECT_EQ(c.r + c.g + c.b, 0);
}

TEST_F(RenderTest, PngIsWrittenCrashSafeAndBadPathsFail) {
    box({1, 0, 0, 1});
    draw();
    auto dir = std::filesystem::path(ACEQUIA_BINARY_DIR) / "render-test-out";
    std::filesystem::create_directories(dir);
    auto file = dir / "frame.png";
    std::string err;
    ASSERT_TRUE(gl::writePng(file, kW, kH, pixels, &err)) << err;
    auto bytes = files::readFile(file);
    // The size is checked before the bytes are indexed. Bytes 1 to 3 of a PNG file are the letters
    // P, N and G.
    ASSERT_TRUE(bytes && bytes->size() > 8);
    EXPECT_EQ((*bytes)[1], 'P');
    EXPECT_EQ((*bytes)[2], 'N');
    EXPECT_EQ((*bytes)[3], 'G');
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    // The folder in this path does not exist, and writePng has to report that with a message and
    // not create it.
    EXPECT_FALSE(gl::writePng(dir / "no-such-dir" / "x.png", kW, kH, pixels, &err));
    EXPECT_FALSE(err.empty());
    // A frame of this size needs 160 * 120 * 4 = 76800 bytes, so 10 bytes have to be refused.
    EXPECT_FALSE(gl::writePng(dir / "short.png", kW, kH, std::span(pixels).first(10), &err));
}

}  // namespace

// A box standing on a floor under a slanting sun: the floor in the box's shadow is darker than
// the lit floor beside it, and the box's foot is darker than its top half (contact darkening).
TEST_F(RenderTest, ShadowOnTheFloorIsDarkerThanTheLitFloorBesideIt) {
    rt.find("Sun")->setRotation(lookRotation(Vec3{1, -1, 0}.normalized()));  // towards +x, downwards
    Node& cam = *rt.find("Main Camera");
    cam.setPosition({0, 14, -0.01f});
    cam.setRotation(lookRotation({0, -1, 0.0007f}));  // straight down, +x to the right
    auto grey = std::make_shared<Material>(Color{0.8f, 0.8f, 0.8f, 1});
    Node& floor = rt.createNode("floor");
    floor.setPosition({0, -0.05f, 0});
    floor.add<MeshRenderer>(meshes::box({30, 0.1f, 30}), grey);
    Node& block = rt.createNode("block");
    block.setPosition({-2, 1, 0});
    block.add<MeshRenderer>(meshes::box({2, 2, 2}), grey);
    struct Case {
        bool shadows;
        bool darker;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shadows ? "shadows on" : "shadows off");
        renderSettings().shadows = c.shadows;
        draw();
        // Screen x grows with world x (the camera looks down with +x to the right): the shadow
        // falls on the +x side of the block, the lit floor lies on its -x side.
        auto screenX = [&](float worldX) {
            return static_cast<int>(camera->worldToScreenPoint({worldX, 0, 0}, {kW, kH}).x);
        };
        const Px shadowed = at(screenX(0.6f), kH / 2), lit = at(screenX(-4.6f), kH / 2);
        if (c.darker) EXPECT_LT(shadowed.r + 30, lit.r) << "shadow " << shadowed.r << " lit " << lit.r;
        else EXPECT_NEAR(shadowed.r, lit.r, 6);
        EXPECT_EQ(renderer->stats().shadowDraws > 0, c.shadows);
    }
}

TEST_F(RenderTest, ContactShadeDarkensTheFootOfAMesh) {
    auto plain = std::make_shared<Material>(Color{0.8f, 0.8f, 0.8f, 1});
    auto shaded = std::make_shared<Material>(*plain);
    shaded->contactShade = 0.6f;
    box({0.8f, 0.8f, 0.8f, 1}, {-2.5f, 0, 0}, {2, 6, 2}).setSharedMaterial(plain);
    box({0.8f, 0.8f, 0.8f, 1}, {2.5f, 0, 0}, {2, 6, 2}).setSharedMaterial(shaded);
    renderSettings().shadows = false;
    draw();
    auto column = [&](float worldX, float worldY) {
        const Vec3 s = camera->worldToScreenPoint({worldX, worldY, -1}, {kW, kH});
        return at(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
    };
    EXPECT_NEAR(column(-2.5f, -2.6f).r, column(-2.5f, 2.6f).r, 6) << "no shade: one tone";
    EXPECT_LT(column(2.5f, -2.6f).r + 20, column(2.5f, 2.6f).r) << "shaded: the foot is darker";
}

TEST_F(RenderTest, RenderersDifferingOnlyInColourOrOffsetDrawTogether) {
    auto tex = std::make_shared<Picture>(4, 4, Color{1, 1, 1, 1});
    auto mesh = meshes::box({1, 1, 1});
    for (int i = 0; i < 6; ++i) {
        Node& n = rt.createNode("b");
        n.setPosition({-3.0f + 1.2f * static_cast<float>(i), 0, 0});
        auto m = std::make_shared<Material>(Color{0.2f * static_cast<float>(i), 0.5f, 0.5f, 1});
        m->mainTexture = tex;
        m->mainTextureOffset = {0.1f * static_cast<float>(i), 0};
        n.add<MeshRenderer>(mesh, m);
    }
    renderSettings().shadows = false;
    draw();
    EXPECT_EQ(renderer->stats().meshDraws, 1);
    // Each keeps its own colour.
    const Vec3 first = camera->worldToScreenPoint({-3, 0, -0.5f}, {kW, kH});
    const Vec3 last = camera->worldToScreenPoint({3, 0, -0.5f}, {kW, kH});
    EXPECT_LT(at(static_cast<int>(first.x), kH / 2).r + 60, at(static_cast<int>(last.x), kH / 2).r);
}
