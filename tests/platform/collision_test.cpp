#include "platform/collision.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/collision_reference.h"
#include "platform/collision_shapes.h"
#include "platform/runtime.h"

using namespace platform;

namespace {

// ---------------------------------------------------------------------------------------------
// Exact shape tests.

struct OverlapCase {
    const char* what;
    shapes::WorldShape a, b;
    bool overlap;
};

TEST(CollisionShapes, OverlapTable) {
    using shapes::makeBox;
    using shapes::makeSphere;
    Quat q45 = Quat::euler(0, 45, 0);
    Quat qz45 = Quat::euler(0, 0, 45);
    Quat tilt = Quat::euler(30, 20, 10);
    const float s2 = std::sqrt(2.0f);
    std::vector<OverlapCase> cases = {
        {"boxes apart on x", makeBox({0, 0, 0}, {}, {1, 1, 1}), makeBox({2.01f, 0, 0}, {}, {1, 1, 1}), false},
        {"boxes touching faces", makeBox({0, 0, 0}, {}, {1, 1, 1}), makeBox({2, 0, 0}, {}, {1, 1, 1}), true},
        // The turned box's corner reaches sqrt(2) along x.
        {"turned box corner inside", makeBox({0, 0, 0}, {}, {1, 1, 1}), makeBox({2.3f, 0, 0}, q45, {1, 1, 1}),
         true},
        {"turned box corner short", makeBox({0, 0, 0}, {}, {1, 1, 1}),
         makeBox({1 + s2 + 0.05f, 0, 0}, q45, {1, 1, 1}), false},
        // Edge against crossing edge, the whole pair turned so that only the cross product of
        // the two edges separates them.
        {"edge axis separates", makeBox({0, 0, 0}, tilt * qz45, {1, 1, 1}),
         makeBox(tilt.rotate({2 * s2 + 0.05f, 0, 0}), tilt * q45, {1, 1, 1}), false},
        {"crossing edges touch", makeBox({0, 0, 0}, tilt * qz45, {1, 1, 1}),
         makeBox(tilt.rotate({2 * s2 - 0.05f, 0, 0}), tilt * q45, {1, 1, 1}), true},
        {"thin long box through", makeBox({0, 0, 0}, {}, {1, 1, 1}), makeBox({0, 0, 5}, {}, {0.1f, 0.1f, 10}),
         true},
        {"spheres touching", makeSphere({0, 0, 0}, 1), makeSphere({0, 2, 0}, 1), true},
        {"spheres apart", makeSphere({0, 0, 0}, 1), makeSphere({0, 2.01f, 0}, 1), false},
        // Near a box corner the sphere must be within its radius of the corner itself.
        {"sphere near corner apart", makeBox({0, 0, 0}, {}, {1, 1, 1}), makeSphere({1.6f, 1.6f, 0}, 0.8f),
         false},
        {"sphere near corner touching", makeBox({0, 0, 0}, {}, {1, 1, 1}), makeSphere({1.5f, 1.5f, 0}, 0.8f),
         true},
        {"sphere at turned face", makeBox({0, 0, 0}, q45, {1, 1, 1}), makeSphere({1.9f, 0, 0}, 0.5f), true},
        {"sphere inside box", makeBox({0, 0, 0}, {}, {3, 3, 3}), makeSphere({1, 1, 1}, 0.1f), true},
        {"not finite", makeBox({NAN, 0, 0}, {}, {1, 1, 1}), makeBox({0, 0, 0}, {}, {1e9f, 1e9f, 1e9f}),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shapes::overlaps(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(shapes::overlaps(c.b, c.a), c.overlap) << c.what << " (swapped)";
    }
}

struct RayCase {
    const char* what;
    shapes::WorldShape s;
    Vec3 origin, dir;
    float maxT;
    bool hit;
    float t;
    Vec3 normal;
};

TEST(CollisionShapes, RayEntryTable) {
    using shapes::makeBox;
    using shapes::makeSphere;
    Vec3 px{1, 0, 0}, nx{-1, 0, 0};
    std::vector<RayCase> cases = {
        {"box ahead", makeBox({5, 0, 0}, {}, {1, 1, 1}), {0, 0, 0}, px, kUnlimited, true, 4, nx},
        {"box behind", makeBox({-5, 0, 0}, {}, {1, 1, 1}), {0, 0, 0}, px, kUnlimited, false, 0, {}},
        {"box beyond reach", makeBox({5, 0, 0}, {}, {1, 1, 1}), {0, 0, 0}, px, 3.9f, false, 0, {}},
        {"box exactly at reach", makeBox({5, 0, 0}, {}, {1, 1, 1}), {0, 0, 0}, px, 4, true, 4, nx},
        {"from inside the box", makeBox({0, 0, 0}, {}, {1, 1, 1}), {0, 0, 0}, px, kUnlimited, false, 0, {}},
        {"passes beside", makeBox({5, 1.2f, 0}, {}, {1, 1, 1}), {0, 0, 0}, px, kUnlimited, false, 0, {}},
        {"turned long box",
         makeBox({5, 0, 0}, Quat::euler(0, 90, 0), {1, 1, 2}),
         {0, 0, 0},
         px,
         kUnlimited,
         true,
         3,
         nx},
        {"from the far side", makeBox({5, 0, 0}, {}, {1, 1, 1}), {10, 0, 0}, nx, kUnlimited, true, 4, px},
        {"sphere ahead", makeSphere({0, 0, 10}, 2), {0, 0, 0}, {0, 0, 1}, kUnlimited, true, 8, {0, 0, -1}},
        {"from inside the sphere", makeSphere({0, 0, 0}, 2), {0, 0, 1}, {0, 0, 1}, kUnlimited, false, 0, {}},
        {"sphere grazed", makeSphere({0, 1, 10}, 1), {0, 0, 0}, {0, 0, 1}, kUnlimited, true, 10, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        float t = -1;
        Vec3 n;
        bool hit = shapes::rayEnter(c.s, c.origin, c.dir, c.maxT, t, n);
        ASSERT_EQ(hit, c.hit) << c.what;
        if (!hit) continue;
        EXPECT_NEAR(t, c.t, 1e-3f) << c.what;
        EXPECT_TRUE(nearlyEqual(n, c.normal, 1e-3f)) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries on a runtime's world.

class CollisionQueries : public ::testing::Test {
protected:
    Runtime rt;
    CollisionWorld& world() { return rt.collision(); }
    BoxVolume& box(const char* name, Vec3 pos, Vec3 size = {1, 1, 1}, int layer = 0) {
        Node& n = rt.createNode(name);
        n.setPosition(pos);
        n.setLayer(layer);
        auto& b = n.add<BoxVolume>();
        b.size = size;
        return b;
    }
    SphereVolume& sphere(const char* name, Vec3 pos, float r, int layer = 0) {
        Node& n = rt.createNode(name);
        n.setPosition(pos);
        n.setLayer(layer);
        auto& s = n.add<SphereVolume>();
        s.radius = r;
        return s;
    }
};

TEST_F(CollisionQueries, RayFindsTheNearestHitWithPointNormalAndDistance) {
    box("far", {0, 0, 20});
    auto& nearBox = box("near", {0, 0, 10}, {2, 2, 2});
    auto hit = world().raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->volume, &nearBox);
    EXPECT_EQ(hit->node, &nearBox.node());
    EXPECT_NEAR(hit->distance, 9, 1e-4f);
    EXPECT_TRUE(nearlyEqual(hit->point, {0, 0, 9}));
    EXPECT_TRUE(nearlyEqual(hit->normal, {0, 0, -1}));
    // The length limit, and a direction that is not unit length.
    EXPECT_FALSE(world().raycast({{0, 0, 0}, {0, 0, 1}}, 8.9f));
    auto scaled = world().raycast({{0, 0, 0}, {0, 0, 5}}, 9.5f);
    ASSERT_TRUE(scaled);
    EXPECT_NEAR(scaled->distance, 9, 1e-4f);
    EXPECT_FALSE(world().raycast({{0, 0, 0}, {0, 0, 0}}));
    EXPECT_FALSE(world().raycast({{0, 0, 0}, {0, 0, 1}}, -1));
}

TEST_F(CollisionQueries, DefaultRayMaskSkipsLayerTwoAndFindsTriggers) {
    auto& carried = box("carried", {0, 0, 5}, {1, 1, 1}, layers::kIgnoreRaycast);
    auto& sensor = sphere("sensor", {0, 0, 10}, 0.5f, 8);
    sensor.isTrigger = true;
    auto hit = world().raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->volume, &sensor);
    auto all = world().raycast({{0, 0, 0}, {0, 0, 1}}, kUnlimited, layers::kAll);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->volume, &carried);
    // One layer only, as the rotation areas are tested.
    EXPECT_FALSE(world().raycast({{0, 0, 0}, {0, 0, 1}}, 1000, 1u << 9));
    EXPECT_EQ(world().raycast({{0, 0, 0}, {0, 0, 1}}, 1000, 1u << 8)->volume, &sensor);
}

TEST_F(CollisionQueries, DarkVolumesTakePartInNothing) {
    auto& b = box("b", {0, 0, 5});
    auto& s = sphere("s", {0, 0, 5}, 1);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    b.node().setActive(false);
    s.setEnabled(false);
    EXPECT_FALSE(world().raycast(ray));
    EXPECT_TRUE(world().overlapSphere({0, 0, 5}, 1).empty());
    EXPECT_FALSE(world().checkSphere({0, 0, 5}, 1));
    b.node().setActive(true);
    EXPECT_EQ(world().raycast(ray)->volume, &b);
    // A volume under a hidden parent is dark too.
    Node& parent = rt.createNode("parent");
    b.node().setParent(&parent);
    parent.setActive(false);
    EXPECT_FALSE(world().checkSphere({0, 0, 5}, 1));
    // A removed node is still there until the frame ends, like every look-up.
    s.setEnabled(true);
    rt.remove(s.node());
    EXPECT_TRUE(world().checkSphere({0, 0, 5}, 1));
    rt.frame(0.0f);
    EXPECT_FALSE(world().checkSphere({0, 0, 5}, 1));
}

TEST_F(CollisionQueries, QueriesSeeMovesTurnsAndScalesAtOnce) {
    auto& b = box("b", {0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(world().checkSphere({0, 0, 0}, 0.1f));
    b.node().setPosition({50, 0, 0});
    EXPECT_FALSE(world().checkSphere({0, 0, 0}, 0.1f));
    EXPECT_TRUE(world().checkSphere({50, 0, 0}, 0.1f));
    // Scaled 3 along x and turned 90 about y, the box reaches 3 along z.
    b.node().setLocalScale({3, 1, 1});
    b.node().setEulerAngles({0, 90, 0});
    EXPECT_TRUE(world().checkSphere({50, 0, 2.9f}, 0.05f));
    EXPECT_FALSE(world().checkSphere({52, 0, 0}, 0.05f));
    // Through a parent: the child's sphere follows and scales with the largest axis.
    Node& parent = rt.createNode("parent");
    auto& s = sphere("s", {0, 0, 0}, 1);
    s.node().setParent(&parent, false);
    parent.setLocalScale({1, 4, 1});
    parent.setPosition({-30, 0, 0});
    EXPECT_TRUE(world().checkSphere({-30, 3.9f, 0}, 0.05f));
    EXPECT_FALSE(world().checkSphere({-30, 4.2f, 0}, 0.05f));
}

TEST_F(CollisionQueries, QueriesFollowMovesOfAncestorsWithoutVolumes) {
    Node& grand = rt.createNode("grand");
    Node& parent = rt.createNode("parent", &grand);
    auto& s = sphere("s", {0, 0, 0}, 1);
    s.node().setParent(&parent, false);
    EXPECT_TRUE(world().checkSphere({0, 0, 0}, 0.1f));
    // Two moves up the chain without a query between them, then one after a query.
    parent.setLocalPosition({10, 0, 0});
    grand.setLocalPosition({0, 10, 0});
    EXPECT_FALSE(world().checkSphere({0, 0, 0}, 0.1f));
    EXPECT_TRUE(world().checkSphere({10, 10, 0}, 0.1f));
    grand.setLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(world().checkSphere({0, 20, 0}, 0.1f));
    // Reparented under a node elsewhere, keeping its local place.
    Node& other = rt.createNode("other");
    other.setPosition({-50, 0, 0});
    s.node().setParent(&other, false);
    EXPECT_TRUE(world().checkSphere({-50, 0, 0}, 0.1f));
}

TEST_F(CollisionQueries, ShapeFieldsAreReadWhenPlacedAndAtEachPhysicsStep) {
    // Fields set right after adding the volume are what the first query sees.
    auto& s = sphere("s", {0, 0, 0}, 3);
    EXPECT_TRUE(world().checkSphere({2.5f, 0, 0}, 0.1f));
    s.radius = 1;
    world().physicsStep(rt);
    EXPECT_FALSE(world().checkSphere({2.5f, 0, 0}, 0.1f));
    auto& b = box("b", {10, 0, 0});
    b.size = {4, 4, 4};
    b.center = {0, 5, 0};
    EXPECT_TRUE(world().checkSphere({10, 6.5f, 0}, 0.1f));
    EXPECT_FALSE(world().checkSphere({10, 0, 0}, 0.1f));
}

TEST_F(CollisionQueries, SphereOverlapListsInCreationThenComponentOrder) {
    auto& late = box("late", {0, 0, 0});
    Node& first = rt.createNode("first");  // created before the others below but after `late`
    auto& a1 = sphere("a", {0.5f, 0, 0}, 1);
    auto& f2 = first.add<SphereVolume>();
    auto& f1b = first.add<BoxVolume>();
    (void)f2;
    (void)f1b;
    auto hits = world().overlapSphere({0, 0, 0}, 1);
    std::vector<Volume*> expected{&late, &f2, &f1b, &a1};
    EXPECT_EQ(hits, expected);
    // A mask keeps only its layers; asking twice gives the same order.
    a1.node().setLayer(5);
    EXPECT_EQ(world().overlapSphere({0, 0, 0}, 1, 1u << 5), std::vector<Volume*>{&a1});
    EXPECT_TRUE(world().checkSphere({0, 0, 0}, 1, 1u << 5));
    EXPECT_FALSE(world().checkSphere({0, 0, 0}, 1, 1u << 6));
    EXPECT_TRUE(world().overlapSphere({0, 0, 0}, -1).empty());
    EXPECT_TRUE(world().overlapSphere({0, 0, 0}, NAN).empty());
}

TEST_F(CollisionQueries, LargeAndFarAwayVolumesAreFound) {
    auto& floor = box("floor", {0, -1, 0}, {10000, 1, 10000});
    auto& far = sphere("far", {1e6f, 0, 0}, 1);
    box("near", {0, 5, 0});
    EXPECT_EQ(world().raycast({{3, 10, 3}, {0, -1, 0}})->volume, &floor);
    EXPECT_EQ(world().raycast({{0, 0, 0}, {1, 0, 0}})->volume, &far);
    EXPECT_EQ(world().overlapSphere({1e6f, 0, 0}, 2), std::vector<Volume*>{&far});
    EXPECT_EQ(world().overlapSphere({4000, -1, -4000}, 0.1f), std::vector<Volume*>{&floor});
}

TEST_F(CollisionQueries, MainCameraRayGoesThroughTheScreenPoint) {
    EXPECT_FALSE(world().mainCameraRay({10, 10}));
    rt.input().setScreenSize({200, 100});
    Node& camNode = rt.createNode("cam");
    camNode.setTag("MainCamera");
    auto& cam = camNode.add<Camera>();
    auto& target = box("target", {0, 0, 20}, {2, 2, 2});
    auto ray = world().mainCameraRay({100, 50});
    ASSERT_TRUE(ray);
    EXPECT_EQ(world().raycast(*ray)->volume, &target);
    // Perspective: the right edge of the screen looks aside; orthographic: straight ahead.
    auto edge = world().mainCameraRay({200, 50});
    EXPECT_GT(edge->direction.x, 0.5f);
    cam.orthographic = true;
    cam.orthographicSize = 5;
    auto ortho = world().mainCameraRay({200, 50});
    EXPECT_TRUE(nearlyEqual(ortho->direction, {0, 0, 1}));
    EXPECT_NEAR(ortho->origin.x, 10, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Overlap reports.

std::vector<std::string> reports;

class Reporter : public Behaviour {
public:
    void onTriggerStart(Volume& other) override {
        reports.push_back(node().name() + "+" + other.node().name());
    }
    void onTriggerEnd(Volume& other) override {
        reports.push_back(node().name() + "-" + other.node().name());
    }
};

class OverlapReports : public ::testing::Test {
protected:
    void SetUp() override { reports.clear(); }
    Runtime rt;
    void step() { rt.collision().physicsStep(rt); }
    std::vector<std::string> take() {
        auto r = reports;
        reports.clear();
        return r;
    }
    Node& inlet(const char* name, Vec3 pos) {
        Node& n = rt.createNode(name);
        n.setPosition(pos);
        auto& b = n.add<BoxVolume>();
        b.size = {4, 4, 4};
        b.isTrigger = true;
        n.add<Reporter>();
        return n;
    }
    Node& ball(const char* name, Vec3 pos, bool trigger = true) {
        Node& n = rt.createNode(name);
        n.setPosition(pos);
        auto& s = n.add<SphereVolume>();
        s.radius = 0.5f;
        s.isTrigger = trigger;
        n.add<Reporter>();
        return n;
    }
    using Log = std::vector<std::string>;
};

TEST_F(OverlapReports, MovingInAndApartReportsStartAndEndToBothNodes) {
    Node& in = inlet("in", {0, 0, 0});
    Node& s = ball("s", {10, 0, 0});
    step();
    EXPECT_EQ(take(), Log{});
    s.setPosition({2.4f, 0, 0});
    step();
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
    step();
    s.setPosition({2.2f, 0, 0});  // still inside
    step();
    EXPECT_EQ(take(), Log{});
    s.setPosition({2.6f, 0, 0});
    step();
    EXPECT_EQ(take(), (Log{"in-s", "s-in"}));
    in.setPosition({1, 0, 0});  // the inlet moves onto the sphere
    step();
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
}

TEST_F(OverlapReports, ShownWhileInsideStartsHiddenEndsNothingShownAgainStarts) {
    inlet("in", {0, 0, 0});
    Node& s = ball("s", {1, 0, 0});
    s.setActive(false);
    step();
    EXPECT_EQ(take(), Log{});
    s.setActive(true);
    step();
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
    s.setActive(false);
    step();
    EXPECT_EQ(take(), Log{});
    s.setActive(true);
    step();
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
    // Dark and back between two steps: no end, a new start.
    s.setActive(false);
    s.setActive(true);
    step();
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
    // Moved away while dark, shown outside: nothing at all.
    s.setActive(false);
    step();
    s.setPosition({9, 0, 0});
    s.setActive(true);
    step();
    EXPECT_EQ(take(), Log{});
}

TEST_F(OverlapReports, SwitchedOffRemovedOrCreatedVolumes) {
    Node& in = inlet("in", {0, 0, 0});
    Node& s = ball("s", {1, 0, 0});
    step();
    take();
    // A box switched off and on again while inside.
    in.get<BoxVolume>()->setEnabled(false);
    step();
    EXPECT_EQ(take(), Log{});
    in.get<BoxVolume>()->setEnabled(true);
    step();
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
    // Removal: no end report to the one that stays.
    rt.remove(s);
    step();
    rt.frame(0.0f);  // the removal takes effect
    step();
    EXPECT_EQ(take(), Log{});
    // Created inside.
    ball("t", {-1, 0, 0});
    step();
    EXPECT_EQ(take(), (Log{"in+t", "t+in"}));
}

TEST_F(OverlapReports, PairsNeedATriggerAndTwoNodes) {
    Node& a = ball("a", {0, 0, 0}, false);
    ball("b", {0.5f, 0, 0}, false);
    // Two volumes of one node overlap each other but never report.
    auto& extra = a.add<BoxVolume>();
    extra.isTrigger = true;
    step();
    // Only the trigger box of `a` pairs with `b`.
    EXPECT_EQ(take(), (Log{"a+b", "b+a"}));
    extra.isTrigger = false;  // read at the next step: the pair ends
    step();
    EXPECT_EQ(take(), (Log{"a-b", "b-a"}));
    EXPECT_TRUE(rt.collision().overlappingPairs().empty());
}

TEST_F(OverlapReports, EndsComeFirstThenStartsInStableOrder) {
    inlet("in1", {0, 0, 0});
    inlet("in2", {20, 0, 0});
    Node& s1 = ball("s1", {1, 0, 0});
    Node& s2 = ball("s2", {21, 0, 0});
    step();
    EXPECT_EQ(take(), (Log{"in1+s1", "s1+in1", "in2+s2", "s2+in2"}));
    // Swap the spheres in one step.
    s1.setPosition({21, 0, 1});
    s2.setPosition({1, 0, 1});
    step();
    EXPECT_EQ(take(), (Log{"in1-s1", "s1-in1", "in2-s2", "s2-in2", "in1+s2", "s2+in1", "in2+s1", "s1+in2"}));
}

// Hides the other node (or removes it, or moves itself away) when a start is reported.
class Grabber : public Behaviour {
public:
    enum Mode { Hide, Remove, MoveAway } mode = Hide;
    void onTriggerStart(Volume& other) override {
        reports.push_back(node().name() + "+" + other.node().name());
        if (mode == Hide) other.node().setActive(false);
        if (mode == Remove) runtime().remove(other.node());
        if (mode == MoveAway) node().setPosition({100, 0, 0});
    }
    void onTriggerEnd(Volume& other) override {
        reports.push_back(node().name() + "-" + other.node().name());
    }
};

TEST_F(OverlapReports, HandlersMayHideRemoveOrMoveDuringDelivery) {
    Node& g = rt.createNode("g");
    auto& gb = g.add<BoxVolume>();
    gb.size = {4, 4, 4};
    gb.isTrigger = true;
    auto& grab = g.add<Grabber>();
    Node& s1 = ball("s1", {1, 0, 0});
    ball("s2", {-1, 0, 0});
    step();
    // The first report hides s1, so s1 hears nothing; s2 is handled normally and hidden too.
    EXPECT_EQ(take(), (Log{"g+s1", "g+s2"}));
    EXPECT_FALSE(s1.activeSelf());
    step();
    EXPECT_EQ(take(), Log{});

    // A removal takes effect at the end of the frame: s1 still hears this report, and none
    // follows when it goes.
    s1.setActive(true);
    grab.mode = Grabber::Remove;
    step();
    EXPECT_EQ(take(), (Log{"g+s1", "s1+g"}));
    rt.frame(0.0f);
    EXPECT_TRUE(rt.find("s1") == nullptr);
    step();
    EXPECT_EQ(take(), Log{});

    grab.mode = Grabber::MoveAway;
    rt.find("g")->setPosition({0, 0, 0});
    Node* s2 = nullptr;
    for (auto& n : rt.nodes())
        if (n->name() == "s2") s2 = n.get();
    ASSERT_TRUE(s2);
    s2->setActive(true);
    step();
    // The move is seen by the next step, which reports the end.
    EXPECT_EQ(take(), (Log{"g+s2", "s2+g"}));
    step();
    EXPECT_EQ(take(), (Log{"g-s2", "s2-g"}));
}

// On an end report, hides its own outlet and probes where it was, the way a take-down runs its
// origin search from inside the report; on a start, creates a sphere inside itself.
class TakeDown : public Behaviour {
public:
    Node* outlet = nullptr;
    std::vector<bool> probes;
    void onTriggerStart(Volume&) override {
        if (outlet) return;
        outlet = &runtime().createNode("outlet");
        outlet->setPosition(node().position());
        auto& s = outlet->add<SphereVolume>();
        s.radius = 0.5f;
        s.isTrigger = true;
        outlet->add<Reporter>();
        probes.push_back(runtime().collision().checkSphere(node().position(), 0.1f, 1u << 0));
    }
    void onTriggerEnd(Volume&) override {
        outlet->setActive(false);
        probes.push_back(runtime().collision().checkSphere(outlet->position(), 0.1f, 1u << 3));
    }
};

TEST_F(OverlapReports, HandlersQueryTheWorldAsTheyLeftIt) {
    Node& in = rt.createNode("in");
    auto& b = in.add<BoxVolume>();
    b.size = {4, 4, 4};
    b.isTrigger = true;
    auto& td = in.add<TakeDown>();
    Node& s = ball("s", {1.5f, 0, 0});
    step();
    // The sphere made by the handler is found at once by its probe and reported at the next step.
    ASSERT_TRUE(td.outlet);
    td.outlet->setLayer(3);
    EXPECT_EQ(td.probes, std::vector<bool>{true});
    EXPECT_EQ(take(), Log{"s+in"});
    step();
    EXPECT_EQ(take(), Log{"outlet+in"});
    // Moving the feeding sphere out ends its pair; the handler hides the outlet, and its probe no
    // longer finds it; the outlet gets no end report.
    s.setPosition({10, 0, 0});
    step();
    EXPECT_EQ(td.probes, (std::vector<bool>{true, false}));
    EXPECT_EQ(take(), Log{"s-in"});
    step();
    EXPECT_EQ(take(), Log{});
}

TEST_F(OverlapReports, RuntimeFramesDeliverReportsOncePerPhysicsStep) {
    inlet("in", {0, 0, 0});
    Node& s = ball("s", {10, 0, 0});
    rt.frame(0.02f);
    s.setPosition({1, 0, 0});
    rt.frame(0.02f);
    rt.frame(0.02f);
    EXPECT_EQ(take(), (Log{"in+s", "s+in"}));
}

// ---------------------------------------------------------------------------------------------
// Random scenes against the brute-force reference.

class RandomScenes : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomScenes, QueriesAndPairsMatchBruteForce) {
    std::mt19937 rng(GetParam());
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto randomQuat = [&] { return Quat::euler(uni(0, 360), uni(0, 360), uni(0, 360)); };
    auto randomPos = [&] {
        // Mostly on a board-sized region, a few far away.
        if (pick(40) == 0) return Vec3{uni(-5000, 5000), uni(-5000, 5000), uni(-5000, 5000)};
        return Vec3{uni(-70, 70), uni(-5, 30), uni(-70, 70)};
    };

    Runtime rt;
    CollisionWorld& world = rt.collision();
    CollisionReference ref(rt);
    std::vector<Node*> parents, nodes;
    for (int i = 0; i < 12; ++i) {
        Node& p = rt.createNode("p" + std::to_string(i));
        p.setPosition(randomPos());
        p.setRotation(randomQuat());
        float k = uni(0.5f, 2);
        p.setLocalScale({k, k, k});
        parents.push_back(&p);
    }
    auto addVolumeNode = [&] {
        Node& n = rt.createNode("v" + std::to_string(nodes.size()), pick(2) ? parents[pick(12)] : nullptr);
        n.setLocalPosition(pick(2) ? Vec3{uni(-10, 10), uni(-10, 10), uni(-10, 10)} : randomPos());
        n.setLocalRotation(randomQuat());
        n.setLocalScale({uni(0.3f, 3), uni(0.3f, 3), uni(0.3f, 3)});
        n.setLayer(pick(6));
        int count = 1 + (pick(5) == 0);
        for (int c = 0; c < count; ++c) {
            Volume* v;
            if (pick(2)) {
                auto& b = n.add<BoxVolume>();
                b.center = {uni(-1, 1), uni(-1, 1), uni(-1, 1)};
                b.size = pick(30) == 0 ? Vec3{400, 1, 400} : Vec3{uni(0.2f, 6), uni(0.2f, 6), uni(0.2f, 6)};
                v = &b;
            } else {
                auto& s = n.add<SphereVolume>();
                s.center = {uni(-1, 1), uni(-1, 1), uni(-1, 1)};
                s.radius = uni(0.1f, 4);
                v = &s;
            }
            v->isTrigger = pick(3) != 0;
        }
        nodes.push_back(&n);
    };
    for (int i = 0; i < 160; ++i) addVolumeNode();

    auto names = [](const std::vector<CollisionReference::Pair>& ps) {
        std::vector<std::string> out;
        for (auto& [a, b] : ps) out.push_back(a->node().name() + "/" + b->node().name());
        return out;
    };
    auto checkQueries = [&](int round) {
        for (int q = 0; q < 30; ++q) {
            Vec3 o = pick(4) == 0 ? Vec3{uni(-300, 300), uni(-300, 300), uni(-300, 300)} : randomPos();
            Vec3 d = pick(5) == 0 ? Vec3{0, -1, 0} : Vec3{uni(-1, 1), uni(-1, 1), uni(-1, 1)};
            float maxD = pick(3) == 0 ? kUnlimited : uni(0, 200);
            std::uint32_t mask = pick(3) == 0 ? layers::kDefaultRayMask : std::uint32_t(rng());
            auto a = world.raycast({o, d}, maxD, mask);
            auto b = ref.raycast({o, d}, maxD, mask);
            ASSERT_EQ(a.has_value(), b.has_value()) << "round " << round << " ray " << q;
            if (a) {
                EXPECT_EQ(a->volume, b->volume) << "round " << round << " ray " << q;
                EXPECT_NEAR(a->distance, b->distance, 1e-3f);
            }
            Vec3 c = randomPos();
            float r = uni(0, 12);
            mask = pick(3) == 0 ? layers::kAll : std::uint32_t(rng());
            EXPECT_EQ(world.overlapSphere(c, r, mask), ref.overlapSphere(c, r, mask)) << "round " << round;
            EXPECT_EQ(world.checkSphere(c, r, mask), ref.checkSphere(c, r, mask)) << "round " << round;
        }
    };

    // Change part of the scene: moves, turns, hiding, switching, relayering, new nodes and, with
    // `fields`, the shape fields (read at the next physics step).
    auto mutate = [&](bool fields) {
        for (int k = 0; k < 30; ++k) {
            Node* n = pick(6) == 0 ? parents[pick(12)] : nodes[pick(int(nodes.size()))];
            switch (pick(fields ? 8 : 7)) {
                case 0:
                    n->setPosition(n->position() + Vec3{uni(-4, 4), uni(-4, 4), uni(-4, 4)});
                    break;
                case 1:
                    n->setRotation(randomQuat());
                    break;
                case 2:
                    n->setActive(!n->activeSelf());
                    break;
                case 3:
                    if (auto* v = n->get<Volume>()) v->setEnabled(!v->enabled());
                    break;
                case 4:
                    n->setLayer(pick(6));
                    break;
                case 5:
                    n->setLocalScale({uni(0.3f, 3), uni(0.3f, 3), uni(0.3f, 3)});
                    break;
                case 6:
                    addVolumeNode();
                    break;
                case 7:
                    if (auto* s = n->get<SphereVolume>()) s->radius = uni(0.1f, 4);
                    if (auto* b = n->get<BoxVolume>()) b->isTrigger = !b->isTrigger;
                    break;
            }
        }
    };

    for (int round = 0; round < 16; ++round) {
        mutate(true);
        world.physicsStep(rt);
        EXPECT_EQ(names(world.overlappingPairs()), names(ref.overlappingPairs())) << "round " << round;
        checkQueries(round);
        // Queries between steps see moves, hiding and new volumes at once.
        mutate(false);
        checkQueries(round);
        if (round % 5 == 4) {
            // Removals take effect at the end of a frame.
            for (int k = 0; k < 5; ++k) {
                std::size_t i = pick(int(nodes.size()));
                rt.remove(*nodes[i]);
                nodes.erase(nodes.begin() + i);
            }
            rt.clock().fixedDeltaTime = 0;  // no physics step inside this frame
            rt.frame(0.0f);
            checkQueries(round);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomScenes, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
