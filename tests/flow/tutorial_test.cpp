// The tutorial: which blocks fit which anchors, which group the player heads for, which block the
// pointer shows and where it glides, the re-evaluation two seconds after a drop, and the levels
// where it removes itself.
#include "flow_fixture.h"

namespace {

using flowtest::FlowFixture;
using platform::Node;
using platform::Vec3;

TEST(TutorialMatch, BlockNamesAgainstAnchorNames) {
    struct Case {
        const char* block;
        const char* anchor;
        bool fits;
    };
    const Case cases[] = {
        {"BloqueRecta(Clone)", "s1", true},     {"BloqueRecta(Clone)", "l1", false},
        {"BloqueRecta(Clone)", "r1", false},    {"BloqueCurva1(Clone)", "l1", true},
        {"BloqueCurva1(Clone)", "r1", false},   {"BloqueCurva1(Clone)", "s1", false},
        {"BloqueCurva3(Clone)", "r1", true},    {"BloqueCurva3(Clone)", "l1", false},
        {"Curva13", "l", true},                 {"Curva13", "r", true},
        {"BloqueCruz(Clone)", "s1", false},     {"PiedraRecta", "slr", true},
    };
    for (const Case& c : cases) EXPECT_EQ(flow::Tutorial::is_match(c.block, c.anchor), c.fits) << c.block << " / " << c.anchor;
}

class TutorialBoard : public FlowFixture {
protected:
    // Three groups of four anchors in rows z = 0, 100 and 200: s1, s2, l1, r1 along x = 100 … 160.
    void SetUp() override {
        FlowFixture::SetUp();
        state::LevelButton::current_world = 0;
        state::LevelButton::current_level = 1;
    }
    static Vec3 anchor(int group, int a) {
        return {100.0f + 20.0f * static_cast<float>(a), 0, 100.0f * static_cast<float>(group)};
    }
    Node& block(const char* name, Vec3 at) {
        Node& n = rt().createNode(name);
        n.setTag("Pieza");
        n.setPosition(at);
        return n;
    }
    flow::Tutorial& build() {
        Node& hint = rt().createNode("hint");
        for (int i = 0; i < 3; ++i) rt().createNode("paso", &hint).setActive(i == 0);
        g = &rt().createNode("g");
        Node& n = rt().createNode("Tutorial");
        rt().createNode("Puntero", &n).setActive(false);
        auto& t = n.add<flow::Tutorial>();
        t.hint = &hint;
        t.g = g;
        const char* names[4] = {"s1", "s2", "l1", "r1"};
        for (int grp = 0; grp < 3; ++grp) {
            Node& group = rt().createNode("Grupo");
            for (int a = 0; a < 4; ++a)
                rt().createNode(names[a], &group).setPosition(anchor(grp, a));
            t.anchers.push_back(&group);
        }
        return t;
    }
    // The four blocks far from every anchor, in this order: straight, straight, left, right.
    void fourBlocks() {
        s1 = &block("BloqueRecta(Clone)", {0, 0, -60});
        s2 = &block("BloqueRecta(Clone)", {20, 0, -60});
        l = &block("BloqueCurva1(Clone)", {40, 0, -60});
        r = &block("BloqueCurva3(Clone)", {60, 0, -60});
    }
    void drop(Node& b, Vec3 at) {
        b.setPosition(at);
        flow::Tutorial::change = true;
    }
    Node *s1 = nullptr, *s2 = nullptr, *l = nullptr, *r = nullptr, *g = nullptr;
};

TEST_F(TutorialBoard, OnAnyOtherLevelItRemovesItsNodes) {
    state::LevelButton::current_level = 2;
    auto& t = build();
    Node* hint = t.hint;
    frames(2);
    EXPECT_EQ(rt().find("Tutorial"), nullptr);
    EXPECT_EQ(rt().find("hint"), nullptr);
    (void)hint;
}

TEST_F(TutorialBoard, WithOnlyThreeChannelBlocksNothingIsEverShown) {
    block("BloqueRecta(Clone)", {0, 0, -60});
    block("BloqueCurva1(Clone)", {20, 0, -60});
    block("BloqueCurva3(Clone)", {40, 0, -60});
    block("CubaFuente1(Clone)", {60, 0, -60});
    auto& t = build();
    seconds(6);
    EXPECT_FALSE(t.guiding());
    EXPECT_FALSE(shown(t.pointer()));
    EXPECT_FALSE(shown(g)) << "g is hidden when the tutorial starts";
}

TEST_F(TutorialBoard, PointerPausesThenGlidesInTwoSecondsToTheFittingAnchor) {
    fourBlocks();
    auto& t = build();
    seconds(1.05f);  // Find
    ASSERT_TRUE(t.guiding());
    EXPECT_EQ(t.t.size(), 4u);
    seconds(1.0f);   // the first pause
    EXPECT_TRUE(shown(t.pointer()));
    EXPECT_EQ(t.current_block, s1);
    EXPECT_EQ(t.end, anchor(0, 0)) << "the first free straight anchor of group 0";
    seconds(1.0f);
    EXPECT_NEAR(t.lerp_progress, 0.5f, 0.05f);
    seconds(1.05f);
    EXPECT_FALSE(shown(t.pointer())) << "glide done: the pointer hides for the pause";
}

TEST_F(TutorialBoard, ABlockInTheWayOfTheGroupIsShownFirst) {
    fourBlocks();
    // The second straight block sits on the left-curve anchor of group 0: it is shown before the
    // first one, which lies elsewhere, and goes to the first free straight anchor.
    s2->setPosition(anchor(0, 2));
    auto& t = build();
    seconds(2.1f);
    EXPECT_EQ(t.current_block, s2);
    EXPECT_EQ(t.end, anchor(0, 0));
}

TEST_F(TutorialBoard, WhenNoFreeAnchorFitsThePointerGlidesToTheOrigin) {
    fourBlocks();
    auto& t = build();
    seconds(2.1f);
    t.current_block = nullptr;
    t.hasBlock = {true, true, true, true};
    seconds(0.1f);
    EXPECT_EQ(t.end, (Vec3{0, 0, 0}));
    t.hasBlock = {false, false, false, false};
    // A block that fits no anchor at all.
    Node& cross = block("BloqueCurvaX", {0, 0, -80});
    t.current_block = &cross;
    EXPECT_EQ(t.GetRemain(), (Vec3{0, 0, 0}));
}

TEST_F(TutorialBoard, DropsAreJudgedTwoSecondsLaterAndStepsFollowTheBlocksInPlace) {
    fourBlocks();
    auto& t = build();
    seconds(2.1f);
    drop(*l, anchor(1, 2));  // group 1's left curve
    seconds(1.9f);
    EXPECT_EQ(t.settled_index, 0) << "not yet judged";
    seconds(0.2f);
    EXPECT_EQ(t.current_group, 1);
    EXPECT_EQ(t.settled_index, 1);
    EXPECT_TRUE(shown(t.hint->children()[1]));
    EXPECT_FALSE(shown(t.hint->children()[0]));

    // A drop during the pause after a judgement is seen when the pause has run out.
    drop(*s1, anchor(1, 0));
    seconds(2.2f);
    EXPECT_EQ(t.settled_index, 1);
    seconds(1.0f);
    EXPECT_EQ(t.settled_index, 2);
    EXPECT_TRUE(shown(t.hint->children()[2]));

    // Moving a block off its anchor takes it out of place; the step goes back one.
    drop(*l, anchor(1, 2) + Vec3{0, 0, 40});
    seconds(3.2f);
    EXPECT_EQ(t.settled_index, 1);
    EXPECT_EQ(t.settled[0], s1);
    EXPECT_TRUE(shown(t.hint->children()[1]));
}

TEST_F(TutorialBoard, ABlockSixTenthsFromItsAnchorIsNotInPlace) {
    fourBlocks();
    auto& t = build();
    seconds(2.1f);
    drop(*s1, anchor(0, 0) + Vec3{0.6f, 0, 0});
    seconds(2.2f);
    EXPECT_EQ(t.settled_index, 0);
    drop(*s1, anchor(0, 0) + Vec3{0, 0.4f, 0});
    seconds(3.2f);
    EXPECT_EQ(t.settled_index, 1);
}

TEST_F(TutorialBoard, EqualMatchesChooseTheLowerGroup) {
    fourBlocks();
    auto& t = build();
    seconds(1.1f);
    s1->setPosition(anchor(2, 0));  // one match in group 2
    s2->setPosition(anchor(1, 1));  // one match in group 1
    EXPECT_EQ(t.GetBestGroup(), 1);
    l->setPosition(anchor(2, 2));
    EXPECT_EQ(t.GetBestGroup(), 2);
}

TEST_F(TutorialBoard, WithAllFourInPlaceThePointerStops) {
    fourBlocks();
    auto& t = build();
    seconds(2.1f);
    s1->setPosition(anchor(0, 0));
    s2->setPosition(anchor(0, 1));
    l->setPosition(anchor(0, 2));
    drop(*r, anchor(0, 3));
    seconds(2.2f);
    EXPECT_EQ(t.settled_index, 4);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(shown(t.hint->children()[static_cast<std::size_t>(k)]));
    const Vec3 at = t.node().position();
    seconds(4);
    EXPECT_EQ(t.node().position(), at);
    EXPECT_FALSE(shown(t.pointer()));
}

TEST_F(TutorialBoard, ARebuiltBoardIsFoundAgain) {
    fourBlocks();
    auto& t = build();
    seconds(2.1f);
    // The hint swaps the board: every block is replaced.
    for (Node* b : {s1, s2, l, r}) rt().remove(*b);
    frames(1);
    fourBlocks();
    seconds(0.1f);
    EXPECT_TRUE(t.guiding());
    EXPECT_EQ(t.t.size(), 4u);
    EXPECT_EQ(t.t[0], s1);
}

}  // namespace
