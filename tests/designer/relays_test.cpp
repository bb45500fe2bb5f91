// The relay pieces on small boards: a relay node with its side visuals and outlet spheres, blocks
// beside and under it (movement/scene.h builds the blocks and the floor).
#include <gtest/gtest.h>

#include "board/relays.h"
#include "support/block_scene.h"
#include "water/common.h"

namespace {

using movement_test::BoardScene;
using movement_test::kGround;
using movement_test::kLevel;
using platform::Node;
using platform::Vec3;

// Checks how a relay passes water on. It probes its sides for a neighbouring block, shows the
// water visual on the side where it finds one and, after this delay in seconds, the outlet spheres
// on its other enabled sides. RelayScene wires up a relay; each test then places blocks, runs
// frames and compares which visuals are active. The three kinds differ in what starts them:
// ControlRecta works while it has ground below, ControlBloque waits for a water volume to enter,
// and ControlGrifo needs no ground.
constexpr float kEspera = 0.5f;

// Works for any relay type with these member names. Side n of the relay is index n - 1 in the
// arrays.
template <class Relay>
struct RelayScene : BoardScene {
    Relay* relay = nullptr;
    Node* node = nullptr;
    std::array<Node*, 4> agua{}, esfera{};

    RelayScene(Vec3 at, std::array<bool, 4> sides) {
        floor();
        node = &rt.createNode("relevo");
        node->setPosition(at);
        relay = &node->add<Relay>();
        const std::uint32_t solid = (1u << 0) | (1u << layer("bloque"));
        relay->mascara = relay->mascaraSuelo = solid;
        relay->distancia = 20;
        relay->sphereRadius = 1;
        relay->espera = kEspera;
        // The relay keeps each side in separate fields; these tables of pointers let one loop fill
        // them.
        bool* lados[4] = {&relay->lado1, &relay->lado2, &relay->lado3, &relay->lado4};
        Node** aguas[4] = {&relay->agua1, &relay->agua2, &relay->agua3, &relay->agua4};
        Node** esferas[4] = {&relay->esfera1, &relay->esfera2, &relay->esfera3, &relay->esfera4};
        for (int i = 0; i < 4; ++i) {
            *lados[i] = sides[i];
            agua[i] = *aguas[i] = &rt.createNode("agua", node);
            esfera[i] = *esferas[i] = &rt.createNode("esfera", node);
            // Both visuals start hidden, so one that shows later was switched on by the relay.
            agua[i]->setActive(false);
            esfera[i]->setActive(false);
        }
    }
    std::array<bool, 4> shown(const std::array<Node*, 4>& nodes) const {
        return {nodes[0]->activeSelf(), nodes[1]->activeSelf(), nodes[2]->activeSelf(), nodes[3]->activeSelf()};
    }
    // Two frames beyond the delay, so that an activation due at its very end has run: 0.5 s gives
    // 32 frames.
    void seconds(float s) { frames(static_cast<int>(s * 60) + 2); }
};

using Shown = std::array<bool, 4>;

// Blocks stand on sides 1 and 3, and side 1 wins. It stays on the list to be probed, which is how
// the relay notices that its neighbour has left.
TEST(ControlRecta, TheFirstSideFoundWinsAndTheOthersShowLater) {
    RelayScene<board::ControlRecta> s({0, kGround, 0}, {true, true, true, true});
    s.block(-20, 0);
    s.block(20, 0);
    s.frames();
    EXPECT_TRUE(s.relay->checkSuelo);
    EXPECT_TRUE(s.relay->checkCollision1);
    EXPECT_FALSE(s.relay->checkCollision3);  // never probed while side 1 keeps its neighbour
    EXPECT_FALSE(s.relay->toBeProbed(3));
    EXPECT_TRUE(s.relay->toBeProbed(1));
    EXPECT_EQ(s.shown(s.agua), (Shown{true, false, false, false}));
    EXPECT_EQ(s.shown(s.esfera), (Shown{false, false, false, false}));
    s.seconds(kEspera);
    EXPECT_EQ(s.shown(s.esfera), (Shown{false, true, true, true}));
    EXPECT_EQ(s.relay->lado(), 3);
    // Ground directly beside on side 3: no falling water.
    EXPECT_EQ(s.relay->altura3, 0);
    EXPECT_FALSE(s.relay->fuente3_hay);
}

TEST(ControlRecta, WithoutANeighbourEverythingHidesAndEverySideIsProbedAgain) {
    RelayScene<board::ControlRecta> s({0, kGround, 0}, {true, false, true, false});
    auto left = s.block(-20, 0);
    s.frames();
    EXPECT_TRUE(s.relay->checkCollision1);
    // Far above the relay, so the probe on side 1 no longer meets the block.
    left.root->setPosition({-20, kGround + 100, 0});
    s.frames();
    EXPECT_FALSE(s.relay->checkCollision1);
    EXPECT_EQ(s.shown(s.agua), (Shown{false, false, false, false}));
    // Includes sides 2 and 4, which are not enabled in this scene.
    for (int side = 1; side <= 4; ++side) EXPECT_TRUE(s.relay->toBeProbed(side));
}

// The relay stands on stack level `level` over a support; a block on the ground beside side 3.
TEST(ControlRecta, FallingWaterCloneByDropClass) {
    struct Case {
        int level;
        float y, scaleY;
    };
    // The height and stretch of the falling water depend on the drop in levels: one level gives y
    // -0.57 and scale 0.07, two give -1.57 and 0.22.
    const Case cases[] = {{1, -0.57f, 0.07f}, {2, -1.57f, 0.22f}};
    for (const Case& c : cases) {
        RelayScene<board::ControlRecta> s({0, kGround + kLevel * static_cast<float>(c.level), 0},
                                          {true, false, true, false});
        s.rt.defineTemplate("Caida", [](Node&) {});
        s.relay->fuentePrefab = s.rt.findTemplate("Caida");
        s.relay->distancia2 = 20;
        // Fills the stack under the relay, so it has ground directly below: for level 2, blocks on
        // levels 0 and 1.
        for (int l = 0; l < c.level; ++l) s.block(0, 0, l);
        s.block(-20, 0, c.level);  // the inlet side's neighbour
        s.block(20, 0, 0);         // the ground beside side 3, c.level levels down
        s.frames();
        s.seconds(kEspera);
        EXPECT_EQ(s.relay->altura3, static_cast<float>(c.level)) << c.level;
        ASSERT_TRUE(s.relay->fuente3_hay) << c.level;
        Node* clone = s.relay->fuente3;
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->parent(), s.node);
        EXPECT_NEAR(clone->localPosition().x, 3.13f, 1e-4);
        EXPECT_NEAR(clone->localPosition().y, c.y, 1e-4) << c.level;
        EXPECT_NEAR(clone->localScale().y, c.scaleY, 1e-4) << c.level;
        EXPECT_NEAR(clone->localScale().x, 0.3f, 1e-4);
        EXPECT_NEAR(clone->localScale().z, 0.2f, 1e-4);

        // Lifted off the ground: the clone goes and the water visuals hide in that frame. Outlet
        // activations scheduled while it stood still show their spheres when they come due; once
        // the last has, the spheres stay hidden.
        water::NodeRef cloneRef(clone);
        // Taken while the clone still exists. The reference turns false once the node is removed,
        // whereas the plain pointer could not be tested.
        s.node->setPosition(s.node->position() + Vec3{0, 60, 0});
        s.frames();
        EXPECT_FALSE(s.relay->checkSuelo);
        EXPECT_FALSE(s.relay->fuente3_hay);
        EXPECT_FALSE(cloneRef);  // removed
        EXPECT_EQ(s.shown(s.agua), (Shown{false, false, false, false}));
        s.seconds(kEspera);
        EXPECT_EQ(s.shown(s.esfera), (Shown{false, false, false, false}));
        EXPECT_FALSE(s.relay->fuente3_hay);
    }
}

TEST(ControlBloque, ActsOnlyWhenAWaterVolumeArrives) {
    RelayScene<board::ControlBloque> s({0, kGround, 0}, {true, true, true, true});
    auto& trigger = s.node->add<platform::BoxVolume>();
    trigger.size = {12, 8, 12};
    trigger.isTrigger = true;
    s.block(0, 20);  // a neighbour on side 2
    s.frames(3);
    // Ground and neighbour are both present, yet nothing shows: without water entering, this relay
    // does not act.
    EXPECT_EQ(s.shown(s.agua), (Shown{false, false, false, false}));

    Node& water = s.rt.createNode("agua entrante");
    water.setLayer(water::objetoLayer());
    // Parked well above the trigger box, so that its mere existence is ruled out as the cause.
    water.setPosition({0, kGround + 60, 0});
    auto& sphere = water.add<platform::SphereVolume>();
    sphere.radius = 1;
    sphere.isTrigger = true;
    s.frames(2);
    EXPECT_EQ(s.shown(s.agua), (Shown{false, false, false, false}));
    // Now inside the box. The block on side 2 is found, and after the delay the other three
    // outlets open.
    water.setPosition({0, kGround, 0});
    s.frames(2);
    EXPECT_TRUE(s.relay->checkCollision2);
    EXPECT_EQ(s.shown(s.agua), (Shown{false, true, false, false}));
    s.seconds(kEspera);
    EXPECT_EQ(s.shown(s.esfera), (Shown{true, false, true, true}));
    // Leaving does nothing.
    water.setPosition({0, kGround + 60, 0});
    s.frames(3);
    EXPECT_EQ(s.shown(s.agua), (Shown{false, true, false, false}));
    EXPECT_EQ(s.shown(s.esfera), (Shown{true, false, true, true}));
}

TEST(ControlGrifo, NeedsNoGroundAndMarksItsLastProbe) {
    RelayScene<board::ControlGrifo> s({0, kGround + 80, 0}, {true, false, true, false});
    Node& marker = s.rt.createNode("esferita");
    s.relay->esferita = &marker;
    // The block is made at ground level, then raised to the relay's height, 80 above the ground.
    s.block(20, 0).root->setPosition({20, kGround + 80, 0});
    s.frames();
    EXPECT_TRUE(s.relay->checkCollision3);
    EXPECT_EQ(s.shown(s.agua), (Shown{false, false, true, false}));
    // Side 1 has no neighbour, so the search ends at side 3 and the marker rests there.
    EXPECT_EQ(marker.position(), s.relay->probeCentre(3));
}

}  // namespace
