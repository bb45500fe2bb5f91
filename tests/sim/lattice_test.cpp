// The lattice-Boltzmann channel and its demo behaviours.
#include "sim/lattice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "sim/channel_demo.h"
#include "sim_fixture.h"

namespace {

using sim::LatticeChannel;

// Tests a channel flow on a grid at three levels. The first group steps small channels and reads
// single populations f(x, y, k) and the moments density, ux and uy, which lie row by row at x + lx
// * y. The second steps a scalar channel and a wide one side by side and compares their bits after
// each frame. The last puts the channel behaviour into a runtime through ChannelScene, whose
// constructor runs one frame so that lattice() can be read, and then checks colours, camera, drops
// and drifting particles.
TEST(LatticeChannel, InletVelocityFollowsTheChannelHeight) {
    // Both values fit 5 / (ly - 1): 5 / 100 = 0.05 and 5 / 10 = 0.5. The width is 10 in both, so
    // the change comes from the height.
    EXPECT_EQ(LatticeChannel(10, 101).ux0(), 0.05f);
    EXPECT_EQ(LatticeChannel(10, 11).ux0(), 0.5f);
}

TEST(LatticeChannel, StartsAtEquilibrium) {
    LatticeChannel l(7, 5);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(l.f(3, 2, k), sim::d2q9::feq(k, 1, l.ux0(), 0));
    // Index 10 is node (3, 1), since 3 + 7 * 1 = 10.
    EXPECT_EQ(l.density[10], 1.0f);
    EXPECT_EQ(l.ux[10], l.ux0());
}

// Sizes that leave lanes over at the end of each row, and one wide enough for several lanes.
TEST(LatticeChannel, UniformChannelStaysUniformAwayFromTheEdges) {
    for (auto [lx, ly] : {std::pair{40, 20}, std::pair{13, 7}, std::pair{6, 6}}) {
        SCOPED_TRACE(testing::Message() << lx << "x" << ly);
        LatticeChannel l(lx, ly);
        l.step();
        // One step carries a population one node at most, so a margin of two keeps the ring and
        // the nodes it feeds out of the check. In the 6 x 6 channel this leaves the four nodes
        // with x and y in 2..3.
        for (int y = 2; y < ly - 2; ++y)
            for (int x = 2; x < lx - 2; ++x) {
                const std::size_t n = static_cast<std::size_t>(x + lx * y);
                EXPECT_NEAR(l.density[n], 1.0f, 1e-6f);
                EXPECT_NEAR(l.ux[n], l.ux0(), 1e-6f);
                EXPECT_NEAR(l.uy[n], 0.0f, 1e-6f);
            }
    }
}

TEST(LatticeChannel, ObstaclesBounceBackAndHaveNoVelocity) {
    // A solid node inside and one on the bottom row (never bounced).
    LatticeChannel l(12, 8, [](int x, int y) { return (x == 5 && y == 4) || (x == 7 && y == 0); });
    const float before[9] = {l.f(7, 0, 0), l.f(7, 0, 1), l.f(7, 0, 2), l.f(7, 0, 3), l.f(7, 0, 4),
                             l.f(7, 0, 5), l.f(7, 0, 6), l.f(7, 0, 7), l.f(7, 0, 8)};
    // The populations streaming into (5, 4) come from its neighbours, reversed.
    const float in1 = l.f(4, 4, 1), in2 = l.f(5, 3, 2), in5 = l.f(4, 3, 5);
    l.step();
    EXPECT_EQ(l.density[5 + 12 * 4], 0.0f);
    EXPECT_EQ(l.ux[5 + 12 * 4], 0.0f);
    // Directions 1 (+x), 2 (+y) and 5 (+x, +y) have 3, 4 and 7 as opposites. What flows into the
    // solid node is stored there reversed with its value untouched, hence the exact comparison
    // with values read before the step.
    EXPECT_EQ(l.f(5, 4, 3), in1);
    EXPECT_EQ(l.f(5, 4, 4), in2);
    EXPECT_EQ(l.f(5, 4, 7), in5);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(l.f(7, 0, k), before[k]);
}

TEST(LatticeChannel, NegativeDensityIsLoggedOnceAndCutsTheRestOfTheRow) {
    // A flow disturbed by an obstacle, so every collision changes something.
    LatticeChannel l(10, 26, [](int x, int y) { return x == 6 && y == 3; });
    for (int i = 0; i < 5; ++i) l.step();
    // The copy is the control: it has the same history but gets no poked population, so
    // differences after the next step come from the poke.
    LatticeChannel same = l;
    const float before = l.f(7, 2, 2);
    // Node (3, 2) streams into (4, 2) along direction 1: make that population hugely negative.
    l.setF(3, 2, 1, -50.0f);
    platform::log::Capture cap;
    EXPECT_EQ(l.step(), 1);
    EXPECT_EQ(same.step(), 0);
    int lines = 0;
    // Both step() calls ran under this capture, so a total of one also shows that the control
    // logged nothing.
    for (auto& s : cap.lines()) lines += s == "error: negative density";
    EXPECT_EQ(lines, 1);
    EXPECT_LT(l.density[4 + 10 * 2], 0.0f);
    // Nodes after (4, 2) in that row kept last frame's populations; the next row carried on.
    EXPECT_EQ(l.f(7, 2, 2), before);
    // Without this the check above could pass simply because a normal step leaves that population
    // alone.
    EXPECT_NE(same.f(7, 2, 2), before);
    // Row 4 is two rows from the cut one, out of reach of a single step, so it must match the
    // control exactly.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(l.f(7, 4, k), same.f(7, 4, k));
}

// --- the kernels: every one this processor runs gives the bits of the plain floats ---

// A disk downstream, a node on each ring row, one on the outlet's column and one in the column
// it copies, so every path of a step (ring rules, bounce-back selects, lane ends) is taken.
bool mixedSolid(int lx, int ly, int x, int y) {
    // The doubled dy term flattens the disk. At 34 x 12 the centre is (22, 6) and the limit 144 /
    // 16 = 9, so it reaches 3 nodes sideways and 2 up or down. At 3 x 3 the limit is 0 and just
    // the centre node remains.
    const int dx = x - 2 * lx / 3, dy = y - ly / 2;
    return dx * dx + dy * dy * 2 <= ly * ly / 16 || (x == 2 && y == 0) || (x == lx / 2 && y == ly - 1) ||
           (x == lx - 1 && y == 1) || (x == lx - 2 && y == ly - 2);
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    // Comparing bytes tells 0.0 from -0.0 and accepts equal NaNs, which == on floats would not.
    // The size test comes first so that memcmp stays inside both vectors.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The first population whose bits differ, or "" when all agree.
std::string firstDifference(const LatticeChannel& a, const LatticeChannel& b) {
    if (!sameBits(a.density, b.density)) return "density";
    if (!sameBits(a.ux, b.ux)) return "ux";
    if (!sameBits(a.uy, b.uy)) return "uy";
    for (int y = 0; y < a.ly(); ++y)
        for (int x = 0; x < a.lx(); ++x)
            for (int k = 0; k < 9; ++k) {
                const float fa = a.f(x, y, k), fb = b.f(x, y, k);
                if (std::memcmp(&fa, &fb, sizeof fa) != 0)
                    return "f at (" + std::to_string(x) + ", " + std::to_string(y) + ") k " +
                           std::to_string(k);
            }
    return "";
}

int negativeDensityLines(const platform::log::Capture& cap) {
    // The two iterators come from separate calls, so this relies on lines() returning the same
    // container both times.
    return static_cast<int>(std::count(cap.lines().begin(), cap.lines().end(), "error: negative density"));
}

TEST(LatticeKernels, EveryKernelGivesThePlainFloatsBits) {
    // Widths leave every count of nodes over at a row's end for 4, 8 and 16 lanes; 3 x 3 has one
    // interior node; in frame 3 a hugely negative population cuts a row short.
    const std::pair<int, int> sizes[] = {{3, 3},  {5, 4},   {12, 6}, {17, 9},
                                         {19, 8}, {34, 12}, {50, 7}, {70, 21}};
    for (sim::LatticeKernel kernel : sim::latticeKernels()) {
        if (kernel == sim::LatticeKernel::Scalar) continue;
        for (auto [lx, ly] : sizes) {
            SCOPED_TRACE(testing::Message() << sim::latticeKernelName(kernel) << " " << lx << "x" << ly);
            // Structured bindings cannot be captured by name in C++17, hence the copies made in
            // the capture list.
            auto solid = [lx = lx, ly = ly](int x, int y) { return mixedSolid(lx, ly, x, y); };
            LatticeChannel plain(lx, ly, solid), wide(lx, ly, solid);
            // A new channel starts with the widest kernel, so the reference has to be switched to
            // scalar explicitly.
            ASSERT_TRUE(plain.useKernel(sim::LatticeKernel::Scalar));
            ASSERT_TRUE(wide.useKernel(kernel));
            int cut = 0;
            for (int frame = 0; frame < 12; ++frame) {
                if (frame == 3)
                    for (LatticeChannel* l : {&plain, &wide}) l->setF(lx / 3, ly / 2, 1, -50.0f);
                platform::log::Capture plainLog;
                const int plainCut = plain.step();
                // Counted before the second capture opens, so nothing the wide channel logs can
                // enter this number.
                const int plainLines = negativeDensityLines(plainLog);
                platform::log::Capture wideLog;
                EXPECT_EQ(wide.step(), plainCut) << "frame " << frame;
                EXPECT_EQ(negativeDensityLines(wideLog), plainLines) << "frame " << frame;
                // Summed over the frames because the cut may come late. At 5 x 4 the poke at (1,
                // 2) runs into the solid node (2, 2), bounces, and makes (1, 2) negative one frame
                // later.
                cut += plainCut;
                // Stops at the first difference, since later frames would only repeat its
                // consequences.
                ASSERT_EQ(firstDifference(plain, wide), "") << "frame " << frame;
            }
            // At 3 x 3 the poked node (1, 1) and its target (2, 1) are both solid, so no cut is
            // demanded there.
            if (lx >= 5) {
                EXPECT_GT(cut, 0) << "the fixture should cut a row short";
            }
        }
    }
}

TEST(LatticeKernels, TheWidestIsTheDefaultAndOthersAreRefused) {
    const auto runs = sim::latticeKernels();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front(), sim::LatticeKernel::Scalar);
    LatticeChannel l(9, 5);
    EXPECT_EQ(l.kernel(), runs.back());
    for (auto k : {sim::LatticeKernel::Scalar, sim::LatticeKernel::Sse2, sim::LatticeKernel::Avx2,
                   sim::LatticeKernel::Avx512}) {
        const bool here = std::find(runs.begin(), runs.end(), k) != runs.end();
        const sim::LatticeKernel before = l.kernel();
        EXPECT_EQ(l.useKernel(k), here) << sim::latticeKernelName(k);
        // A refused kernel leaves the current one in place. If Avx2 was just accepted and Avx512
        // is not available, the channel stays on Avx2.
        EXPECT_EQ(l.kernel(), here ? k : before);
    }
}

struct ChannelScene {
    platform::Runtime rt;
    platform::Node* display = nullptr;
    sim::LatticeBoltzmann* lb = nullptr;
    explicit ChannelScene(bool dens, bool vel) {
        rt.input().setScreenSize({720, 1280});
        platform::Node& cam = rt.createNode("Main Camera");
        cam.setTag("MainCamera");
        cam.add<platform::Camera>().orthographic = true;
        cam.setRotation(platform::Quat::euler(90, 0, 0));
        rt.defineTemplate("Drop", [](platform::Node& root) { root.add<sim::Particle>(); });
        platform::Node& holder = rt.createNode("Holder");
        display = &simtest::displayNode(rt, 40, 26);
        // The holder gives drops a parent other than the display, whose scale is stretched to 40 x
        // 26.
        display->setParent(&holder, false);
        display->setLocalRotation(platform::Quat::euler(90, 0, 0));
        display->add<platform::BoxVolume>().size = {1, 1, 0.01f};
        lb = &display->add<sim::LatticeBoltzmann>();
        // Set before the first frame below, so the behaviour already draws with these flags in
        // that frame.
        lb->showDens = dens;
        lb->showVel = vel;
        lb->part = rt.findTemplate("Drop");
        rt.frame(1.0f / 60);
    }
};

TEST(LatticeBoltzmann, VelocityColouringWinsOverDensity) {
    ChannelScene s(true, true);
    const auto& l = *s.lb->lattice();
    const auto px = s.display->get<platform::MeshRenderer>()->material().mainTexture->getPixel32(10, 6);
    const std::size_t n = 10 + 40 * 6;
    // Zero velocity maps to 0.5 in red and green, so flow in either direction shows as a shift
    // from the middle.
    EXPECT_EQ(px, platform::toRgba8({5 * l.ux[n] + 0.5f, 5 * l.uy[n] + 0.5f, 1, 1}));
    ChannelScene d(true, false);
    const auto& ld = *d.lb->lattice();
    EXPECT_EQ(d.display->get<platform::MeshRenderer>()->material().mainTexture->getPixel32(10, 6),
              platform::toRgba8({0, 0.5f * ld.density[n], ld.density[n], 1}));
}

TEST(LatticeBoltzmann, StretchesToTheLatticeAndFramesTheCamera) {
    ChannelScene s(true, false);
    // Centred at half of 40 x 26, the display has its corner at the world origin, so world x and z
    // read directly as lattice column and row.
    EXPECT_EQ(s.display->position(), (platform::Vec3{20, 0, 13}));
    EXPECT_EQ(s.display->localScale(), (platform::Vec3{40, 26, 1}));
    auto* cam = s.rt.mainCamera();
    // The size is half the view's height: 20 * 1280 / 720 is about 35.6, which makes the view 40
    // units wide on this portrait screen.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 40 * 0.5f * 1280 / 720);
    EXPECT_EQ(cam->node().position(), (platform::Vec3{20, 10, 13}));
}

TEST(LatticeBoltzmann, ClickOnColumnOrRowZeroDropsNothing) {
    ChannelScene s(true, false);
    EXPECT_EQ(s.lb->drop({0.5f, 0, 5}), nullptr);
    EXPECT_EQ(s.lb->drop({5, 0, 0.9f}), nullptr);
    // Columns run from 0 to 39, so 40.5 lies past the right edge.
    EXPECT_EQ(s.lb->drop({40.5f, 0, 5}), nullptr);
    platform::Node* p = s.lb->drop({5.5f, 0, 5.5f});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position(), (platform::Vec3{5.5f, 1, 5.5f}));
    EXPECT_EQ(p->parent(), s.display->parent());
}

TEST(Particle, DriftsWithTheFlowAndLeavesNearTheEdge) {
    ChannelScene s(true, false);
    platform::Node* p = s.lb->drop({5.5f, 0, 5.5f});
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 10; ++i) s.rt.frame(1.0f / 60);
    EXPECT_GT(p->position().x, 5.6f);  // carried downstream along world x
    EXPECT_NEAR(p->position().y, 1.0f, 1e-4f);
    bool gone = false;
    // The limit turns a particle that never leaves into a failure instead of an endless loop.
    for (int i = 0; i < 2000 && !gone; ++i) {
        s.rt.frame(1.0f / 60);
        // Looked up by name because p may dangle once the node has been removed.
        gone = s.rt.find("Drop(Clone)") == nullptr;
    }
    EXPECT_TRUE(gone);
}

TEST(Particle, BilinearSampleAtACellCentreIsThatCell) {
    sim::Particle p;
    std::vector<float> f(12, 0.0f);
    f[1 + 4 * 1] = 7.0f;
    p.width = 4;
    EXPECT_EQ(p.bilin(f, 1.5f, 1.5f), 7.0f);
    // x = 2.0 lies midway between the cell centres 1.5 and 2.5, so the result is half of 7 plus
    // half of 0.
    EXPECT_EQ(p.bilin(f, 2.0f, 1.5f), 3.5f);
}

}  // namespace
