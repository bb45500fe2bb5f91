// The board's materials drawn offscreen: a block that cannot be moved looks different from a
// movable block of the same dress and texture (its iron frame), and keeps the material's name.
// Skipped when the machine has no EGL with OpenGL ES 3.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/look.h"
#include "platform/camera.h"
#include "platform/gl/offscreen.h"
#include "platform/gl/renderer.h"
#include "platform/render.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

constexpr int kW = 200, kH = 100;

class LookRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ctx = gl::OffscreenContext::create(kW, kH, &why);
        if (!ctx) GTEST_SKIP() << "no offscreen GL: " << why;
        renderer = gl::Renderer::create(&why);
        ASSERT_NE(renderer, nullptr) << why;
        renderSettings().reset();
        renderSettings().shadows = false;
        Node& cam = rt.createNode("Main Camera");
        cam.setTag("MainCamera");
        cam.add<Camera>().background = {0, 0, 0, 1};
        cam.setPosition({0, 0, -9});
        rt.createNode("Sun").add<Light>();  // along +z, into the faces the camera sees
    }
    void TearDown() override {
        if (ctx) ctx->bind();
        renderer.reset();
        ctx.reset();
        renderSettings().reset();
    }
    // The mean of each colour channel over a square of the picture (y from the top).
    std::array<int, 3> mean(int x0, int y0, int size) const {
        std::array<long, 3> sum{};
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += pixels[(static_cast<std::size_t>(y) * kW + x) * 4 + c];
        return {static_cast<int>(sum[0] / (size * size)), static_cast<int>(sum[1] / (size * size)),
                static_cast<int>(sum[2] / (size * size))};
    }

    std::unique_ptr<gl::OffscreenContext> ctx;
    std::unique_ptr<gl::Renderer> renderer;
    Runtime rt;
    std::vector<std::uint8_t> pixels;
};

TEST_F(LookRender, AnchoredBlockDiffersFromAMovableOneOfTheSameDress) {
    struct Case {
        const char* dress;
        int variant;
    } cases[] = {{"Hierba", 0}, {"Piedra", 2}, {"Tierra", 3}, {"Ladrillo", 0}, {"Bloque", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dress) + " " + std::to_string(c.variant));
        const auto movable = content::look::dress(c.dress, c.variant);
        const auto anchored = content::look::anchored(movable);
        ASSERT_NE(movable, anchored);
        EXPECT_EQ(anchored->name, movable->name);
        EXPECT_TRUE(content::look::isAnchored(*anchored));
        EXPECT_FALSE(content::look::isAnchored(*movable));
        EXPECT_EQ(content::look::anchored(anchored), anchored) << "already anchored";

        Node& left = rt.createNode("movable");
        left.setPosition({-2.2f, 0, 0});
        left.add<MeshRenderer>(meshes::box({4, 4, 0.5f}), movable);
        Node& right = rt.createNode("anchored");
        right.setPosition({2.2f, 0, 0});
        right.add<MeshRenderer>(meshes::box({4, 4, 0.5f}), anchored);
        ctx->bind();
        renderer->render(rt, kW, kH);
        pixels = ctx->readPixels();
        // The band along each face's top edge: light on the movable block, dark iron on the other.
        const Vec3 l = rt.find("Main Camera")->get<Camera>()->worldToScreenPoint({-2.2f, 1.93f, -0.25f}, {kW, kH});
        const Vec3 r = rt.find("Main Camera")->get<Camera>()->worldToScreenPoint({2.2f, 1.93f, -0.25f}, {kW, kH});
        const auto a = mean(static_cast<int>(l.x) - 3, kH - 1 - static_cast<int>(l.y) - 1, 3);
        const auto b = mean(static_cast<int>(r.x) - 3, kH - 1 - static_cast<int>(r.y) - 1, 3);
        EXPECT_GT(a[0] + a[1] + a[2], b[0] + b[1] + b[2] + 150) << "movable rim vs anchored frame";
        rt.remove(left);
        rt.remove(right);
        rt.frame(0.01f);
    }
}

TEST_F(LookRender, MaterialsNotMadeByTheLookComeBackUnchanged) {
    auto other = std::make_shared<Material>(Color{1, 0, 0, 1}, "Otro");
    EXPECT_EQ(content::look::anchored(other), other);
    EXPECT_EQ(content::look::anchored(nullptr), nullptr);
    EXPECT_TRUE(content::look::isAnchored(*content::look::dress("Piedra", 1))) << "the fixed material";
    EXPECT_EQ(content::look::dress("Piedra", 1)->name, "PiedraFijo");
    EXPECT_EQ(content::look::dress("Piedra", 6)->name, "PiedraTextura6");
}

}  // namespace
