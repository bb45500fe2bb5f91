// The stable-fluids grid, the tracer field, the colour picker and the chooser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/runtime.h"
#include "sim/display.h"
#include "sim/grid_demos.h"
#include "sim/stable_fluids.h"
#include "sim_fixture.h"

namespace {

using sim::StableFluids;

// Walls: a solid block inside the grid (grey 0 inside, 1 outside) gives wall cells on its rim.
StableFluids walled(int w, int h) {
    StableFluids g(w, h);
    // At 13 x 11 the block covers x 4..5 and y 3..4, using integer division.
    auto border = [&](int x, int y) { return (x >= w / 3 && x < w / 2 && y >= h / 3 && y < h / 2) ? 0.0f : 1.0f; };
    g.setUp(border, [](int, int) { return 0.0f; });
    return g;
}

void fillPattern(std::vector<float>& f, int seed) {
    // Neighbouring cells get different values, so a copy from a neighbour shows up; the seed
    // shifts the phase to make two distinct fields.
    for (std::size_t k = 0; k < f.size(); ++k) f[k] = std::sin(0.37f * static_cast<float>(k) + seed);
}

TEST(StableFluids, ZeroDiffusionIsACopyFollowedByTheWallRule) {
    StableFluids g = walled(13, 11);
    // With no walls the rule would change nothing, and the comparisons below would prove little.
    ASSERT_GT(g.wallCount(), 0u);
    std::vector<float> x(g.size()), y(g.size()), x0(g.size()), y0(g.size());
    fillPattern(x0, 1);
    fillPattern(y0, 2);
    // With a = 0 and c = 1 the solver's update (x0 + a * neighbours) / c is just x0, so what
    // remains is the wall rule: kind 1 for the first field and kind 2 for the second.
    g.linSolve2(x, y, x0, y0, 0.0f, 1.0f);
    std::vector<float> ex = x0, ey = y0;
    g.setBnd(1, ex);
    g.setBnd(2, ey);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    g.linSolve(x, x0, 0.0f, 1.0f);
    std::vector<float> e0 = x0;
    g.setBnd(0, e0);
    EXPECT_EQ(x, e0);
    // The wall rule changed something, so the copy really went through it.
    EXPECT_NE(e0, x0);
}

TEST(StableFluids, UniformBorderGivesNoWalls) {
    StableFluids g(9, 7);
    // Both callbacks are flat but not zero, which shows that the level itself leaves no trace in
    // bndX, bndY or velX.
    g.setUp([](int, int) { return 0.6f; }, [](int, int) { return 0.3f; });
    for (int k = 0; k < g.size(); ++k) {
        EXPECT_EQ(g.bndX[k], 0.0f);
        EXPECT_EQ(g.bndY[k], 0.0f);
        EXPECT_EQ(g.velX[k], 0.0f);
    }
    EXPECT_EQ(g.wallCount(), 0u);
    std::vector<float> x(g.size());
    fillPattern(x, 3);
    std::vector<float> before = x;
    g.setBnd(1, x);
    EXPECT_EQ(x, before);
}

TEST(StableFluids, WallRuleCopiesTheNeighbourWithTheKindsSign) {
    StableFluids g(6, 6);
    const int k = g.index(3, 3);
    // (3, 3) has a wall in x alone, so it takes its value from (4, 3).
    g.bndX[k] = -0.5f;  // x rule copies the right neighbour
    g.bndY[g.index(4, 4)] = 0.5f;  // y rule copies the lower neighbour
    g.bndX[g.index(4, 4)] = 0.5f;  // both: the y rule wins
    // The wall fields were edited by hand, so the walls are gathered again before setBnd is used.
    g.findWalls();
    std::vector<float> x(g.size(), 0.0f);
    x[g.index(4, 3)] = 2.0f;
    // A decoy: if the x rule won at (4, 4), the result would have magnitude 5 instead of 2.
    x[g.index(3, 4)] = 5.0f;  // left of (4, 4)
    x[g.index(4, 3)] = 2.0f;  // below (4, 4)
    g.setBnd(1, x);
    // Kind 1 flips the sign across an x wall, so the neighbour's 2 arrives as -2.
    EXPECT_EQ(x[k], -2.0f);
    EXPECT_EQ(x[g.index(4, 4)], 2.0f);  // y rule, kind 1 keeps the sign in y
    g.setBnd(2, x);
    // Kind 2 flips the sign across a y wall. The source cell (4, 3) is no wall and still holds 2.
    EXPECT_EQ(x[g.index(4, 4)], -2.0f);
}

// One sweep from a single source keeps the row-by-row in-place order: cells before the source
// stay 0, and the first cells after it hold exactly the values the order gives. Grid sizes and
// source cells cover the edges of the rows worked on together.
TEST(StableFluids, SweepKeepsTheInPlaceOrder) {
    // w and h are the inner grid size; i and j name the source cell, counted from 1 because a
    // border surrounds the grid.
    struct Case {
        int w, h, i, j;
    };
    const Case cases[] = {{13, 11, 5, 4}, {20, 19, 1, 8}, {20, 19, 19, 9}, {8, 8, 7, 1}, {31, 17, 12, 16}, {3, 3, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.i << "," << c.j);
        StableFluids g(c.w, c.h);
        // A second sweep would carry values back to cells before the source, and the zeros checked
        // below would be gone.
        g.iterations = 1;
        std::vector<float> x(g.size(), 0.0f), x0(g.size(), 0.0f);
        x0[g.index(c.i, c.j)] = 1.0f;
        // cc is 1 + 4 * a, the divisor of an implicit diffusion step with four neighbours.
        const float a = 0.3f, cc = 2.2f;
        g.linSolve(x, x0, a, cc);
        const float s = 1.0f / cc;
        for (int j = 1; j <= c.h; ++j)
            for (int i = 1; i <= c.w; ++i)
                if (j < c.j || (j == c.j && i < c.i) || (j > c.j && i < c.i)) {
                    // In one pass values travel only right and up, so earlier rows, cells to the
                    // left in the source's row and columns to the left in later rows see nothing
                    // but zeros.
                    ASSERT_EQ(x[g.index(i, j)], 0.0f) << i << "," << j;
                }
        // Its neighbours are still 0 when the source is visited, so it becomes 1 / 2.2, about
        // 0.4545.
        EXPECT_EQ(x[g.index(c.i, c.j)], s);
        if (c.i < c.w) {
            // The cell already sees the new source value: 0.3 * 0.4545 / 2.2 is about 0.062. The
            // expression is spelled out like the sweep because float rounding depends on the order
            // of operations and the comparison is exact.
            EXPECT_EQ(x[g.index(c.i + 1, c.j)], (0.0f + a * (s + 0.0f + 0.0f + 0.0f)) / cc);
        }
        if (c.j < c.h) {
            EXPECT_EQ(x[g.index(c.i, c.j + 1)], (0.0f + a * (0.0f + 0.0f + s + 0.0f)) / cc);
        }
        if (c.i < c.w && c.j < c.h) {
            const float right = x[g.index(c.i + 1, c.j)], up = x[g.index(c.i, c.j + 1)];
            // The diagonal cell reads two neighbours updated in this same sweep, about 0.062 each,
            // and so gets about 0.0169. A sweep working from old values would leave it at 0.
            EXPECT_EQ(x[g.index(c.i + 1, c.j + 1)], (0.0f + a * ((up + 0.0f) + right + 0.0f)) / cc);
        }
    }
}

TEST(StableFluids, PointerActsOnlyInsideAndOnTheCellUpAndRight) {
    StableFluids g(10, 8);
    g.resetSources();
    struct Case {
        int i, j;
        bool acts;
    };
    // On a 10 x 8 grid the accepted positions are bounded by 1..9 and 1..7, so that the cell one
    // up and to the right still lies inside.
    for (Case c : {Case{0, 3, false}, Case{10, 3, false}, Case{3, 0, false}, Case{3, 8, false}, Case{-1, 2, false},
                   Case{9, 7, true}, Case{1, 1, true}}) {
        // Taken anew for each case because the sources add up between calls.
        std::vector<float> before = g.dens_prev;
        EXPECT_EQ(g.stir(c.i, c.j, true, 1, 1), c.acts) << c.i << "," << c.j;
        if (!c.acts) {
            EXPECT_EQ(g.dens_prev, before);
        } else {
            EXPECT_EQ(g.dens_prev[g.index(c.i + 1, c.j + 1)], before[g.index(c.i + 1, c.j + 1)] + 3.0f);
        }
    }
    g.stir(4, 4, true, 2.0f, -4.0f);
    // Half of the pointer's movement reaches the velocity source: 2 becomes 1 and -4 becomes -2.
    EXPECT_EQ(g.u_prev[g.index(5, 5)], 1.0f);
    EXPECT_EQ(g.v_prev[g.index(5, 5)], -2.0f);
}

TEST(FluidSim, BothButtonsAddDyeAndTheSecondaryAloneRemovesIt) {
    platform::Runtime rt;
    platform::Node& n = simtest::displayNode(rt, 8, 8);
    auto& fs = n.add<sim::FluidSim>();
    // The behaviour creates its grid in its first run, so grid() is read after this call.
    rt.flushFirstRuns();
    ASSERT_NE(fs.grid(), nullptr);
    auto& g = *fs.grid();
    // Position (3, 3) acts on the cell one up and to the right, (4, 4).
    const int k = g.index(4, 4);
    struct Case {
        bool primary, secondary;
        float expect;
    };
    for (Case c : {Case{true, true, 3}, Case{true, false, 3}, Case{false, true, -3}, Case{false, false, 0}}) {
        // Cleared for each case, otherwise the dye of the previous one would be added in.
        g.resetSources();
        fs.stir(3, 3, c.primary, c.secondary, 0, 0);
        EXPECT_EQ(g.dens_prev[k], c.expect) << c.primary << c.secondary;
    }
}

TEST(FluidSim, DrawsTheFieldsWithTheDrawingFormula) {
    platform::Runtime rt;
    platform::Node& n = simtest::displayNode(rt, 4, 4);
    auto& fs = n.add<sim::FluidSim>();
    rt.flushFirstRuns();
    auto& g = *fs.grid();
    g.dens[g.index(2, 3)] = 0.1f;  // pixel (1, 2)
    g.u[g.index(2, 3)] = 0.01f;
    // Drawn directly without a simulation step, so the values set above reach the picture
    // unchanged.
    fs.draw();
    auto px = fs.display().picture()->getPixel32(1, 2);
    // u = 0.01 gives red 0.2 + 0.5 = 0.7. For dens = 0.1, green gains 0.25 and blue is 1.5.
    EXPECT_EQ(px, platform::toRgba8({20 * 0.01f + 0.5f, 0.25f + 0.5f, 1.5f, 1}));
    // The display is a private copy of the material's picture.
    EXPECT_EQ(n.get<platform::MeshRenderer>()->material().mainTexture, fs.display().picture());
}

TEST(VelocityField, TracersStartAndRespawnAtWholePositionsInsideTheBand) {
    sim::VelocityField vf;
    vf.setUpGrid(16, 12);
    ASSERT_EQ(vf.particles.size(), 4048u);
    auto whole = [](float f) { return f == std::floor(f); };
    for (auto& t : vf.particles) {
        ASSERT_TRUE(whole(t.x) && whole(t.y));
        // The band ends three short of the grid: 16 - 3 = 13 and 12 - 3 = 9.
        ASSERT_TRUE(t.x >= 1 && t.x <= 13 && t.y >= 1 && t.y <= 9);
    }
    // A strong push to the right everywhere carries every tracer out; each comes back whole.
    std::fill(vf.u.begin(), vf.u.end(), 1.0f);
    // Called on its own, without velStep, so the tracers meet exactly the uniform field set above.
    vf.moveParticles();
    for (auto& t : vf.particles) {
        ASSERT_TRUE(whole(t.x) && whole(t.y)) << t.x << "," << t.y;
        ASSERT_TRUE(t.x >= 1 && t.x <= 13 && t.y >= 1 && t.y <= 9);
    }
}

TEST(VelocityField, PointerInsideOnlyAndProjectionRemovesDivergence) {
    sim::VelocityField vf;
    vf.setUpGrid(16, 16);
    vf.stir(0, 5, 1, 1);
    // x = 0 and x = 16 lie just outside what is accepted on this grid, so u must still be zero
    // everywhere.
    vf.stir(16, 5, 1, 1);
    EXPECT_EQ(*std::max_element(vf.u.begin(), vf.u.end()), 0.0f);
    vf.stir(8, 8, 1.0f, 0.0f);
    // Here the whole push lands in the pointed cell itself, unlike StableFluids, which halves it
    // and shifts the cell.
    EXPECT_EQ(vf.at(vf.u, 8, 8), 1.0f);
    vf.velStep(1.0f / 60);
    // Divergence after projection is far below that of the single push.
    float worst = 0;
    // Uses unhalved central differences and stays two cells from the edges. The push alone would
    // give 1 at (7, 8), five times the limit below.
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            worst = std::max(worst, std::fabs(vf.at(vf.u, x + 1, y) - vf.at(vf.u, x - 1, y) + vf.at(vf.v, x, y + 1) -
                                              vf.at(vf.v, x, y - 1)));
    EXPECT_LT(worst, 0.2f);
    // Rules out a projection that meets the limit by wiping out the flow.
    EXPECT_GT(vf.at(vf.u, 8, 8), 0.0f);
}

TEST(TestBilin, MarkerAtOneAndAHalfShowsPixelOneOne) {
    platform::Runtime rt;
    platform::Node& cam = rt.createNode("Main Camera");
    cam.setTag("MainCamera");
    cam.add<platform::Camera>().orthographic = true;
    platform::Node& n = simtest::displayNode(rt, 4, 3);
    auto pic = n.get<platform::MeshRenderer>()->sharedMaterial()->mainTexture;
    // Red encodes the column and green the row, so a wrong pixel gives a wrong colour; (1, 1) is
    // (0.25, 0.333, 0.5).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) pic->setPixel(x, y, {x / 4.0f, y / 3.0f, 0.5f, 1});
    platform::Node& marker = rt.createNode("Picker");
    marker.add<platform::MeshRenderer>(platform::meshes::sphere(), std::make_shared<platform::Material>());
    marker.setPosition({1.5f, 1, 1.5f});
    auto& tb = n.add<sim::TestBilin>();
    tb.picker = &marker;
    rt.frame(1.0f / 60);
    EXPECT_EQ(marker.get<platform::MeshRenderer>()->material().color, pic->getPixel(1, 1));
    // Placed at half of 4 x 3, so that one world unit is one pixel and the corner is at the
    // origin.
    EXPECT_EQ(n.position(), (platform::Vec3{2, 0, 1.5f}));
    EXPECT_EQ(cam.position(), (platform::Vec3{2, 10, 1.5f}));
    // Off the picture, the marker goes back to (1, 1, 1).
    marker.setPosition({0.5f, 1, 2});
    rt.frame(1.0f / 60);
    EXPECT_EQ(marker.position(), (platform::Vec3{1, 1, 1}));
}

TEST(GUIManager, ShowsOneDemoAndFramesTheCamera) {
    platform::Runtime rt;
    rt.input().setScreenSize({720, 1280});
    platform::Node& cam = rt.createNode("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.add<platform::Camera>();
    platform::Node& gui = rt.createNode("GUI");
    auto& g = gui.add<sim::GUIManager>();
    for (const char* name : {"a", "b", "c"}) g.fluidObjs.push_back(&rt.createNode(name));
    // Index 1 picks the middle node, so neighbours on both sides must be switched off.
    EXPECT_TRUE(g.callOperation("LoadObj", 1));
    EXPECT_FALSE(g.fluidObjs[0]->activeSelf());
    EXPECT_TRUE(g.fluidObjs[1]->activeSelf());
    EXPECT_FALSE(g.fluidObjs[2]->activeSelf());
    // Half the height of a view one unit wide on this screen, about 0.89.
    EXPECT_FLOAT_EQ(c.orthographicSize, 1280 * 0.5f / 720);
    EXPECT_EQ(cam.position(), (platform::Vec3{0.5f, 10, 0.125f}));
}

}  // namespace
