/*
 * Checks the node tree: the order of turns, how world placement follows from parent and local
 * values, when a node counts as live, and how nodes are found. Tests that need nodes build their
 * own Runtime, so no tree is shared between them, while layer names are defined outside any
 * Runtime. Removal has two stages: a removed node is gone for handles at once and is deleted when
 * a frame runs.
 */
#include <gtest/gtest.h>

#include "platform/behaviour.h"
#include "platform/node_handle.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

// Compares each component within a tolerance, because turns computed in floats rarely land on
// exact values.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, TurnsAboutZThenXThenY) {
    // A 90° turn about z sends +x to +y; the following 90° about x sends +y to +z; then 90°
    // about y sends +z to +x.
    Quat q = Quat::euler(90, 90, 90);
    expectNear(q.rotate({1, 0, 0}), {1, 0, 0});
    expectNear(Quat::euler(0, 0, 90).rotate({1, 0, 0}), {0, 1, 0});
    // This shows the order: z takes +x to +y, then x takes +y to +z. With x first, +x would stay
    // put and end at +y.
    expectNear(Quat::euler(90, 0, 90).rotate({1, 0, 0}), {0, 0, 1});
}

TEST(Euler, RoundTripsThroughToEuler) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 180, 90}, {350, 5, 300}, {89, 10, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        Quat back = Quat::euler(q.toEuler());
        // The turns are compared, not the angles, because different angle triples can describe the
        // same turn.
        EXPECT_LT(angleBetween(q, back), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    // Angles come back as positive values, so -90 reads as 270.
    expectNear(Quat::euler(0, -90, 0).toEuler(), {0, 270, 0});
}

TEST(Transforms, ChildFollowsParentTurnAndScale) {
    Runtime rt;
    Node& parent = rt.createNode("parent");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    Node& child = rt.createNode("child", &parent);
    child.setLocalPosition({0, 0, 1});
    // Scale, then turn, then offset: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0), and
    // adding (10, 0, 0) gives x = 12.
    expectNear(child.position(), {12, 0, 0});
    parent.translate({0, 5, 0});
    expectNear(child.position(), {12, 5, 0});
    // The inverse undoes those steps backwards: subtracting the parent's position leaves (2, 0,
    // 0), turning back gives (0, 0, 2), and halving gives (0, 0, 1).
    expectNear(parent.inverseTransformPoint({12, 5, 0}), {0, 0, 1});
    expectNear(child.inverseTransformPoint({12, 5, 0}), {0, 0, 0});
}

TEST(Transforms, ReparentKeepsWorldPlacementOrLocalValues) {
    Runtime rt;
    Node& a = rt.createNode("a");
    a.setPosition({5, 0, 0});
    a.setEulerAngles({0, 90, 0});
    a.setLocalScale({10, 10, 10});
    Node& n = rt.createNode("n");
    n.setPosition({5, 3, 1});
    n.setEulerAngles({0, 45, 0});
    // Passing true keeps the world placement, so the local values must change: under a parent
    // scaled by 10, a world scale of 1 needs a local scale of 0.1.
    n.setParent(&a, true);
    expectNear(n.position(), {5, 3, 1});
    EXPECT_LT(angleBetween(n.rotation(), Quat::euler(0, 45, 0)), 0.01f);
    expectNear(n.lossyScale(), {1, 1, 1});
    Node& m = rt.createNode("m");
    m.setLocalPosition({1, 0, 0});
    // Passing false keeps the local values, so the node jumps: (1, 0, 0) grows to (10, 0, 0),
    // turns to (0, 0, -10), and lands at (5, 0, -10).
    m.setParent(&a, false);
    expectNear(m.localPosition(), {1, 0, 0});
    expectNear(m.position(), {5, 0, -10});
}

TEST(Transforms, CloneConventionWorldTurnThenChildThenLocalPosition) {
    // The game's clones: turned in world terms, made a child keeping that placement, then
    // given a local position and scale in the parent's frame.
    Runtime rt;
    rt.defineTemplate("T", [](Node&) {});
    Node& piece = rt.createNode("piece");
    piece.setPosition({20, 4, 40});
    piece.setLocalScale({10, 10, 10});
    Node* c = rt.instantiate("T", {0, 0, 0}, Quat::euler(0, 90, 0), &piece);
    c->setLocalPosition({0, 0.5f, 0});
    c->setLocalScale({0.1f, 0.1f, 0.1f});
    // The local height is scaled by the piece: 4 + 0.5 * 10 = 9. The scale works out likewise as
    // 0.1 * 10 = 1.
    expectNear(c->position(), {20, 9, 40});
    EXPECT_LT(angleBetween(c->rotation(), Quat::euler(0, 90, 0)), 0.01f);
    expectNear(c->lossyScale(), {1, 1, 1});
    EXPECT_EQ(c->name(), "T(Clone)");
    EXPECT_EQ(c->parent(), &piece);
}

TEST(Liveness, HiddenParentHidesSubtreeButKeepsOwnFlags) {
    Runtime rt;
    Node& root = rt.createNode("root");
    Node& mid = rt.createNode("mid", &root);
    Node& leaf = rt.createNode("leaf", &mid);
    // The leaf is hidden by its own flag before the root is, so showing the root again must not
    // bring it back. A node is live when its own flag and those of its ancestors are on.
    leaf.setActive(false);
    root.setActive(false);
    EXPECT_FALSE(mid.isLive());
    EXPECT_TRUE(mid.activeSelf());
    root.setActive(true);
    EXPECT_TRUE(mid.isLive());
    EXPECT_FALSE(leaf.isLive());
    leaf.setActive(true);
    EXPECT_TRUE(leaf.isLive());
    // Moving a node under a hidden parent hides it.
    Node& hidden = rt.createNode("hidden");
    hidden.setActive(false);
    leaf.setParent(&hidden);
    EXPECT_FALSE(leaf.isLive());
}

TEST(NodeRef, EmptiesWhenTheNodeIsBeingRemovedOrDeletedAndStaysEmptyAfterIt) {
    Runtime rt;
    Node& a = rt.createNode("a");
    Node& b = rt.createNode("b");
    NodeRef ra(&a), rb(&b), none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(ra.is(&a));
    EXPECT_FALSE(ra.is(nullptr));
    hide(&a);  // hidden is not gone
    EXPECT_EQ(ra.get(), &a);
    show(&a);
    // This only marks the node; it is deleted during the next frame, yet the handle must read
    // empty from here on.
    rt.remove(b);
    EXPECT_EQ(rb.get(), nullptr) << "removal pending";
    rt.frame(0.02f);
    EXPECT_EQ(rb.get(), nullptr) << "deleted";
    // A node made later (possibly at the same address) is not the one the handle tracked.
    Node& c = rt.createNode("c");
    EXPECT_FALSE(rb.is(&c));
    ra.reset(&c);
    EXPECT_TRUE(ra.is(&c));
    setTag(&c, "Map");
    EXPECT_EQ(c.tag(), "Map");
    setTag(nullptr, "Map");  // does nothing
    EXPECT_FALSE(shown(nullptr));
}

TEST(Lookups, TagsInCreationOrderNamesPathsAndComponents) {
    Runtime rt;
    Node& a = rt.createNode("a");
    Node& b = rt.createNode("b");
    Node& c = rt.createNode("c", &a);
    c.setTag("Pieza");
    a.setTag("Pieza");
    b.setTag("Pieza");
    auto all = rt.findAllWithTag("Pieza");
    ASSERT_EQ(all.size(), 3u);
    // The tags were set in the order c, a, b, so this order can only come from creation.
    EXPECT_EQ(all[0], &a);
    EXPECT_EQ(all[1], &b);
    EXPECT_EQ(all[2], &c);
    b.setActive(false);
    // Hidden nodes are left out, so hiding b leaves two.
    EXPECT_EQ(rt.findAllWithTag("Pieza").size(), 2u);
    Node& d = rt.createNode("d", &c);
    // A slash path is followed step by step from a, findDeep searches the whole subtree, and child
    // looks at direct children only.
    EXPECT_EQ(a.find("c/d"), &d);
    EXPECT_EQ(a.findDeep("d"), &d);
    EXPECT_EQ(a.child("d"), nullptr);
    EXPECT_EQ(rt.find("d"), &d);

    struct Marker : Behaviour {};
    Marker& m = d.add<Marker>();
    EXPECT_EQ(a.getInChildren<Marker>(), &m);
    // The marker sits on d itself, so the upward search starts at the node it is called on.
    EXPECT_EQ(d.getInParent<Marker>(), &m);
    // Hiding c makes d not live, which drops its component from the default search; passing true
    // includes hidden nodes.
    c.setActive(false);
    EXPECT_EQ(a.getInChildren<Marker>(), nullptr);
    EXPECT_EQ(a.getInChildren<Marker>(true), &m);
}

TEST(Layers, NamedLayersAndMasks) {
    EXPECT_EQ(layers::byName("Default"), 0);
    EXPECT_EQ(layers::byName("Ignore Raycast"), layers::kIgnoreRaycast);
    EXPECT_TRUE(layers::define(8, "bloque"));
    // Repeating the same pair is accepted, but a taken number cannot get a second name, nor a
    // taken name a second number.
    EXPECT_TRUE(layers::define(8, "bloque"));
    EXPECT_FALSE(layers::define(8, "otro"));
    EXPECT_FALSE(layers::define(9, "bloque"));
    EXPECT_FALSE(layers::define(32, "x"));
    // An unknown name adds no bit, leaving 1 << 8 = 256.
    EXPECT_EQ(layers::mask({"bloque", "unknown"}), 1u << 8);
    EXPECT_EQ(layers::kDefaultRayMask & (1u << 2), 0u);
}

}  // namespace
