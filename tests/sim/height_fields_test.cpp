// The height-field demos: ripples, water on terrain, the river.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "sim/height_fields.h"

namespace {

TEST(LiquidRipples, LeftAloneStaysFlat) {
    sim::LiquidRipples r;
    r.setUpGrid(16, 16);
    for (int i = 0; i < 50; ++i) r.fluid();
    for (auto& p : r.particles) {
        ASSERT_EQ(p.height, 0.5f);
        ASSERT_EQ(p.speed, 0.0f);
    }
}

TEST(LiquidRipples, AKickSpreadsRingsThatDieOut) {
    sim::LiquidRipples r;
    r.setUpGrid(32, 32);
    r.kick(16, 16);
    EXPECT_EQ(r.at(16, 16).speed, 0.3f);
    r.kick(32, 5);  // off the grid: nothing
    r.fluid();
    EXPECT_GT(r.at(16, 16).height, 0.5f);
    for (int i = 0; i < 6; ++i) r.fluid();
    // The ring has reached cells a few away on every side.
    for (auto [x, y] : {std::pair{12, 16}, std::pair{20, 16}, std::pair{16, 12}, std::pair{16, 20}})
        EXPECT_NE(r.at(x, y).height, 0.5f) << x << "," << y;
    for (int i = 0; i < 400; ++i) r.fluid();
    float worst = 0;
    for (auto& p : r.particles) worst = std::max(worst, std::fabs(p.height - 0.5f));
    EXPECT_LT(worst, 1e-4f);
}

void terrain(sim::WaterOnTerrain& t, int w, int h, float groundValue) {
    t.setUpGrid(w, h);
    std::fill(t.ground.begin(), t.ground.end(), groundValue);
}

// A 3 x 3 grid: one interior cell among border cells, which the pass never updates.
TEST(WaterOnTerrain, LowGroundDrainsWithinTheFrameAndBorderCellsKeepTheirWater) {
    sim::WaterOnTerrain t;
    terrain(t, 3, 3, 0.4f);  // below 0.05 * 10
    t.pour(1, 1);
    t.pour(0, 2);
    t.fluid();
    EXPECT_EQ(t.liquid[1 + 3 * 1], 0.0f);
    EXPECT_GE(t.liquid[0 + 3 * 2], 10.0f);
    // What the cell gave its border neighbours before draining stays there.
    const float total = std::accumulate(t.liquid.begin(), t.liquid.end(), 0.0f);
    EXPECT_GT(total, 10.0f);
    EXPECT_LE(total, 20.0f);
    t.pour(3, 1);  // column W: ignored
    EXPECT_EQ(std::accumulate(t.liquid.begin(), t.liquid.end(), 0.0f), total);
    // On a wide low plain more than half the poured water drains in one frame (some comes back
    // to the poured cell from neighbours later in the sweep, which drain in the next pass).
    sim::WaterOnTerrain plain;
    terrain(plain, 16, 16, 0.4f);
    plain.pour(8, 8);
    plain.fluid();
    EXPECT_LT(std::accumulate(plain.liquid.begin(), plain.liquid.end(), 0.0f), 5.0f);
}

TEST(WaterOnTerrain, WaterNeverFlowsUphill) {
    sim::WaterOnTerrain t;
    terrain(t, 9, 9, 5.0f);
    // A wall of ground higher than the poured surface to the right of the cell.
    for (int y = 0; y < 9; ++y) t.ground[5 + 9 * y] = 30.0f;
    t.pour(4, 4);
    t.fluid();
    for (int y = 0; y < 9; ++y)
        for (int x = 5; x < 9; ++x) EXPECT_EQ(t.liquid[x + 9 * y], 0.0f) << x << "," << y;
    EXPECT_GT(t.liquid[3 + 9 * 4], 0.0f);
    // Level water stays put: equal surfaces give nothing.
    sim::WaterOnTerrain flat;
    terrain(flat, 5, 5, 5.0f);
    std::fill(flat.liquid.begin(), flat.liquid.end(), 1.0f);
    flat.fluid();
    for (float w : flat.liquid) EXPECT_EQ(w, 1.0f);
}

TEST(WaterOnTerrain, WaterIsConservedAwayFromTheDrains) {
    sim::WaterOnTerrain t;
    terrain(t, 12, 12, 5.0f);
    t.pour(6, 6);
    for (int i = 0; i < 20; ++i) t.fluid();
    EXPECT_NEAR(std::accumulate(t.liquid.begin(), t.liquid.end(), 0.0f), 10.0f, 1e-4f);
    EXPECT_LT(t.liquid[6 + 12 * 6], 10.0f);
}

// A flat bed of height 2 on a 40 x 20 grid.
void river(sim::FluidFlow& f) {
    f.setUpGrid(40, 20);
    std::fill(f.riverbed.begin(), f.riverbed.end(), 2.0f);
    f.ground = f.riverbed;
}

TEST(FluidFlow, StartsWithAFilmDeepestAtTheLeftAndParticlesAtTwoTwo) {
    sim::FluidFlow f;
        river(f);
    EXPECT_FLOAT_EQ(f.liquid[f.at(0, 5)], 40 * 0.0005f);
    EXPECT_FLOAT_EQ(f.liquid[f.at(39, 5)], 0.0005f);
    ASSERT_EQ(f.particles.size(), 2048u);
    EXPECT_EQ(f.particles[100].posX, 2.0f);
    EXPECT_EQ(f.particles[100].posY, 2.0f);
}

TEST(FluidFlow, SpringAddsWaterAndRespawnsOneParticleNearIt) {
    sim::FluidFlow f;
        river(f);
    const float before = f.liquid[f.at(30, 10)];
    for (int i = 0; i < 3000; ++i) {
        f.Source();
        const auto& p = f.particles[static_cast<std::size_t>(i % 2048)];
        ASSERT_TRUE(p.posX >= 40 - 23 && p.posX <= 40 - 18 && p.posY >= 7 && p.posY <= 12);
        ASSERT_EQ(p.posX, std::floor(p.posX));
    }
    EXPECT_EQ(f.partInd, 3000);
    EXPECT_NEAR(f.liquid[f.at(30, 10)], before + 3000 * 0.5f, 0.5f);
}

TEST(FluidFlow, MoundFollowsTheSecondaryButtonAndStaysAfterRelease) {
    sim::FluidFlow f;
        river(f);
    f.pointer(10, 10, false, true);
    const float peak = f.users[f.at(10, 10)];
    EXPECT_FLOAT_EQ(peak, 1.0f);  // min((1 - 0) * 5, 0.2 * 5)
    EXPECT_FLOAT_EQ(f.ground[f.at(10, 10)], 3.0f);
    EXPECT_EQ(f.users[f.at(15, 10)], 0.0f);  // the square runs to x + R - 1
    EXPECT_GT(f.users[f.at(6, 10)], 0.0f);
    EXPECT_GT(f.users[f.at(10, 14)], 0.0f);
    EXPECT_EQ(f.users[f.at(10, 15)], 0.0f);
    // No press: the mound stays; the next press replaces it.
    f.pointer(10, 10, false, false);
    EXPECT_FLOAT_EQ(f.ground[f.at(10, 10)], 3.0f);
    f.pointer(30, 8, false, true);
    EXPECT_FLOAT_EQ(f.ground[f.at(10, 10)], 2.0f);
    EXPECT_FLOAT_EQ(f.ground[f.at(30, 8)], 3.0f);
    // The primary button pours and respawns a particle; off the grid nothing happens.
    const int before = f.partInd;
    f.pointer(20, 10, true, false);
    EXPECT_FLOAT_EQ(f.liquid[f.at(20, 10)], (40 - 20) * 0.0005f + 10);
    EXPECT_EQ(f.partInd, before + 1);
    f.pointer(40, 10, true, true);
    EXPECT_EQ(f.partInd, before + 1);
}

TEST(FluidFlow, TurbulenceMovesAtMostItsValueAndNothingWhenZero) {
    for (float turbulence : {0.0f, 0.01f}) {
        SCOPED_TRACE(turbulence);
        sim::FluidFlow f;
        river(f);
        f.turbulence = turbulence;
        for (int i = 0; i < 30; ++i) {
            f.Source();
            f.fluid();
            f.velocityField();
            std::vector<float> before = f.liquid;
            f.moveParticles();
            float moved = 0;
            for (std::size_t k = 0; k < before.size(); ++k) moved = std::max(moved, std::fabs(f.liquid[k] - before[k]));
            if (turbulence == 0) ASSERT_EQ(moved, 0.0f);
            else ASSERT_LE(moved, 2048 * 2 * turbulence + 1e-5f);
            for (float w : f.liquid) ASSERT_GE(w, -1e-6f);
        }
    }
}

TEST(FluidFlow, ParticlesOutsideTheInteriorRespawnAtTheSpring) {
    sim::FluidFlow f;
        river(f);
    f.particles[5].posX = 0.5f;
    f.particles[6].posY = 19.5f;
    f.moveParticles();
    for (int i : {5, 6}) {
        EXPECT_GE(f.particles[i].posX, 40 - 23);
        EXPECT_EQ(f.particles[i].velX, 0.0f);
    }
}

}  // namespace
